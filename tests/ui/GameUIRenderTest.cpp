// The owner's drawing: the effect icons and their times, the location and summon labels, the name plates
// kept on the screen and never drawn from behind the eye, the target panel and the map by view mode, and
// what gives way when both halves of the screen are covered.
#include "InterfaceFixture.h"

#include "app/TimeText.h"
#include "app/widgets/UiButton.h"
#include "characters/CharacterTables.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "platform/core/VirtualKeys.h"

namespace
{
// The tests set the interface's flags themselves and draw without an update, then read the labels
// and icons that the drawing filled in, or the calls that the device logged.
class GameUIRenderTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        MakeLevel();
        hero.placement.position = {12.0f, 0.0f, -12.0f};
    }

    // The camera over (12, 0, -12), as the game's follows the hero.
    void Draw(int32_t viewMode = 3)
    {
        ui->viewportMode = viewMode;
        ui->Render(f.device, game, view, projection);
    }

    // The side flags as the update leaves them for the drawing.
    void Sides(bool left, bool right)
    {
        ui->leftPanelsOpen = left;
        ui->rightPanelsOpen = right;
    }

    static std::unique_ptr<ItemEffect> Timed(int32_t type, int32_t seconds)
    {
        return std::make_unique<ItemEffect>(type, true, Activations::kUsage, seconds, 1.0f, 0.0f);
    }

    // Borrowed pointers in the order of the interface's list, so callers fetch them afresh after
    // each drawing.
    std::vector<UiButton*> Icons() const
    {
        std::vector<UiButton*> shown;
        for (auto* node = ui->buttons.Head(); node; node = node->next)
            shown.push_back(node->element);
        return shown;
    }

    // The world uses a viewport that starts at 0 0 and the map a smaller one placed elsewhere,
    // such as 20 388 248 248. Any viewport with another origin therefore means that the map was
    // drawn.
    bool MapDrawn() const
    {
        for (const std::string& line : f.device->GetLog())
            if (line.rfind("SetViewport", 0) == 0 && line.rfind("SetViewport 0 0 ", 0) != 0)
                return true;
        return false;
    }

    // The eye is 50 up and 28 back from the hero, looking forward along z and down. A point such
    // as (12, 80, -70) is higher and further back, and so lies behind it.
    Matrix view = MatrixLookAtLH({12.0f, 50.0f, -40.0f}, {12.0f, 0.0f, -12.0f}, {0.0f, 1.0f, 0.0f});
    Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
};

TEST_F(GameUIRenderTest, TimesReadAsHoursMinutesAndSeconds)
{
    const struct
    {
        // 3725 is 3600 + 2 * 60 + 5, hence 1:02:05. Fractions are cut off and not rounded, so 59.9
        // stays at 59 seconds, and a negative time reads as zero.
        float seconds;
        const char* text;
    } cases[] = {{3725.0f, "1:02:05"},
                 {0.0f, "0:00:00"},
                 {59.9f, "0:00:59"},
                 {36000.0f, "10:00:00"},
                 {-4.0f, "0:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST_F(GameUIRenderTest, EffectIconsStandInTheirRowsWithTheTimeLeftAndGoWhenBothHalvesAreCovered)
{
    hero.effectState.effects[Activations::kUsage].push_back(Timed(EffectTypes::kHp, 3725));
    // Effects that never end show no icon.
    hero.effectState.effects[Activations::kPassive].push_back(std::make_unique<ItemEffect>(
        EffectTypes::kStrength, true, Activations::kPassive, kDurationAlways, 1.0f, 0.0f));
    Character foe(services);
    // More effects than the row shows, to prove that it stops at nine.
    for (int i = 0; i < 12; ++i)
        foe.effectState.effects[Activations::kUsage].push_back(Timed(EffectTypes::kFlee, 10));
    ui->SetHovered(&foe, nullptr);

    const struct
    {
        const char* name;
        bool left, right;
        // The left edge of the first icon in each row. A left panel moves the hero's row by 512 to
        // 532 and the foe's by 256 to 568, into the free half; a right panel leaves the hero's row
        // at 20 and moves the foe's to 56.
        float heroX, foeX;
    } cases[] = {
        {"nothing open", false, false, 20.0f, 312.0f},
        {"a left panel", true, false, 532.0f, 568.0f},
        {"a right panel", false, true, 20.0f, 56.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sides(c.left, c.right);
        Draw();
        const std::vector<UiButton*> icons = Icons();
        // Nine of the foe's twelve, and the hero's one.
        ASSERT_EQ(icons.size(), 10u);
        // The hero's icon comes before the foe's in the list.
        const UiButton& heroIcon = *icons.front();
        EXPECT_EQ(heroIcon.GetTooltip(), "\bLife Bonus\b\n1:02:05 remaining");
        EXPECT_EQ(heroIcon.id, UiIds::kEffectIcon);
        // 12 units in from the icon's left edge, so the point is well inside it.
        ui->mouse.cursorX = static_cast<int>(c.heroX) + 12;
        ui->mouse.cursorY = 192;
        std::string text;
        EXPECT_EQ(ui->HoveredTooltip(text), UiIds::kEffectIcon);
        EXPECT_EQ(text, heroIcon.GetTooltip());
        // Icons stand 28 apart, so 8 steps lead to the ninth and last: with nothing open, 312 +
        // 224 + 12 = 548.
        ui->mouse.cursorX = static_cast<int>(c.foeX) + 28 * 8 + 12;
        ui->mouse.cursorY = 28;
        EXPECT_EQ(ui->HoveredTooltip(text), UiIds::kEffectIcon);
    }
    Sides(true, true);
    Draw();
    EXPECT_TRUE(Icons().empty());
    std::string untouched = "untouched";
    // With no icon under the pointer the answer is -1 and the caller's string must be left as it
    // was.
    EXPECT_EQ(ui->HoveredTooltip(untouched), -1);
    EXPECT_EQ(untouched, "untouched");
}

TEST_F(GameUIRenderTest, TheLocationAndSummonLabelsFollowTheLevelAndTheMinions)
{
    const struct
    {
        const char* name;
        int32_t depth;
        bool revival;
        const char* text;
    } cases[] = {
        {"town", 0, false, "The Town of Grove"}, {"depth 3", 3, false, "Level 3"}, {"revival", 3, true, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        level->depth = c.depth;
        // The open dialog blanks the label even though the depth is the same as in the case
        // before.
        ui->WindowAt(WindowSlot::RevivalDialog).SetOpen(c.revival);
        Draw();
        EXPECT_EQ(ui->locationLabel->GetText(), c.text);
    }
    ui->WindowAt(WindowSlot::RevivalDialog).SetOpen(false);
    // The pet is the only minion so far, and it does not count as a summon.
    EXPECT_EQ(ui->summonLabel->GetText(), "");
    Character first(services), second(services);
    // Three minions read as 2/6, because the pet among them is left out.
    hero.party.minions = {&pet, &first, &second};
    Sides(true, false);
    Draw();
    EXPECT_EQ(ui->summonLabel->GetText(), "Summoned : \b2/6\b");
    EXPECT_FLOAT_EQ(ui->summonLabel->GetX(), 522.0f);
    // The two summons are locals and leave the hero's list before they are destroyed.
    hero.party.minions = {&pet};
}

TEST_F(GameUIRenderTest, APlateNearAnEdgeIsPushedOnToTheScreenAndOneBehindTheEyeIsNotDrawn)
{
    TextLabel label(f.device, FromId<Material>(ui->fontTexture), FromId<BitmapFont>(ui->font), "A long name",
                    0, 0, 1.0f, false, TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    // Half the plate's width: half the text plus a margin of 6 on each side.
    const float hw = label.GetTextWidth() / 2 + 6.0f;
    const struct
    {
        Vec2 at;
        // The x is the plate's middle and the y its top. At 1020 the right half would cross 1024,
        // so the middle moves to 1024 - hw. At the bottom the whole height, text plus 12, is taken
        // off 768.
        Vec2 placed;
    } cases[] = {
        {{1020.0f, 300.0f}, {1024.0f - hw, 300.0f}},
        {{2.0f, -40.0f}, {hw, 0.0f}},
        {{500.0f, 760.0f}, {500.0f, 768.0f - 2 * (label.GetTextHeight() / 2 + 6.0f)}},
    };
    for (const auto& c : cases)
    {
        ui->PlacePlate(f.device, label, nullptr, c.at, 0);
        EXPECT_NEAR(label.GetX(), c.placed.x, 0.01f);
        EXPECT_NEAR(label.GetY(), c.placed.y, 0.01f);
    }

    auto source = MakeTemplate("sword", ItemType::Sword, 10);
    Item* seen = level->AddItem(Item::CreateFromTemplate(services, *source), {12.0f, 0.0f, -12.0f});
    Item* behind = level->AddItem(Item::CreateFromTemplate(services, *source), {12.0f, 0.0f, -20.0f});
    // Above and behind the eye.
    behind->position = {12.0f, 80.0f, -70.0f};
    ui->revealItems = true;
    ui->labelsShown = true;
    Vec2 at;
    // A point behind the eye has to be refused here, since dividing by its negative depth could
    // still give coordinates on the screen.
    EXPECT_FALSE(ui->ProjectToScreen(behind->position, view, projection, at));
    Draw();
    // An item has no label until its plate is drawn, so the pointer tells whether that happened.
    EXPECT_NE(seen->nameLabel, nullptr);
    EXPECT_EQ(behind->nameLabel, nullptr);
}

TEST_F(GameUIRenderTest, TheTargetPanelStandsWhereTheWorldIsDrawnAndShowsTheLifeLeft)
{
    Character foe(services);
    foe.SetName("Ghoul");
    foe.stats.level = 4;
    foe.stats.maxLife = 20;
    foe.stats.life = 5.0f;
    // The first entry shows as piercing and the fifth as fire. A negative value is worded as a
    // weakness without its sign, and zeros get no line.
    foe.stats.resistances = {10, 0, 0, 0, -20, 0, 0, 0};
    ui->SetHovered(&foe, nullptr);
    const struct
    {
        int32_t mode;
        // The panel is centred at 512 when the whole screen shows the world. Mode 1 moves it 256
        // to the left and mode 2 as far to the right, to the middles of the two halves, 256 and
        // 768.
        float barX, labelX;
    } cases[] = {{1, 56.0f, 256.0f}, {2, 568.0f, 768.0f}, {3, 312.0f, 512.0f}, {0, 312.0f, 512.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Draw(c.mode);
        EXPECT_FLOAT_EQ(ui->targetBarFrame->GetX(), c.barX);
        EXPECT_FLOAT_EQ(ui->targetNameLabel->GetX(), c.labelX);
    }
    // 5 of 20 life is a quarter of the bar, which is 400 wide when full.
    EXPECT_FLOAT_EQ(ui->targetBarFill->GetWidth(), 100.0f);
    EXPECT_EQ(ui->targetNameLabel->GetText(), "Ghoul");
    EXPECT_EQ(ui->targetLevelLabel->GetText(), "level 4");
    EXPECT_EQ(ui->targetInfoLabel->GetText(),
              "10% Piercing Resistance\n\b20% Fire Weakness\b\n\bUndead Weakness\b\n");

    // Without a maximum there is nothing to divide by, and the bar has to come out empty.
    foe.stats.maxLife = 0;
    Draw();
    EXPECT_FLOAT_EQ(ui->targetBarFill->GetWidth(), 0.0f);
    // Over both halves no panel is drawn.
    foe.SetName("Hidden");
    // The name was changed just before, so the old one still in the label shows that the panel was
    // not even filled in.
    Sides(true, true);
    Draw();
    EXPECT_EQ(ui->targetNameLabel->GetText(), "Ghoul");
}

TEST_F(GameUIRenderTest, TheMapZoomsInFourStepsAndMovesAsideForALeftPanel)
{
    // From hidden: zoom 0, 1, 2, 3, then hidden again at 0.
    for (const int32_t zoom : {0, 1, 2, 3})
    {
        Press('M');
        EXPECT_TRUE(ui->mapShown);
        EXPECT_EQ(ui->mapZoom, zoom);
    }
    Press('M');
    EXPECT_FALSE(ui->mapShown);
    EXPECT_EQ(ui->mapZoom, 0);

    ui->mapShown = true;
    const struct
    {
        const char* name;
        bool left, right;
        const char* viewport;
        // The backdrop begins 4 units to the left of the map's viewport, and both move by 512 when
        // a left panel is open.
        float backdropX;
    } cases[] = {
        {"nothing open", false, false, "SetViewport 20 388 248 248", 16.0f},
        {"a left panel", true, false, "SetViewport 532 388 248 248", 528.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sides(c.left, c.right);
        // Emptied so that the lines counted below come from this one drawing.
        f.device->ClearLog();
        Draw();
        EXPECT_GE(CountLogLines(f.device->GetLog(), c.viewport), 1u);
        EXPECT_GE(CountLogLines(f.device->GetLog(), "SetViewport 0 0 1024 768"), 1u);
        EXPECT_FLOAT_EQ(ui->mapBackgroundImage->GetX(), c.backdropX);
    }
    // Both halves covered, the help overlay or the question popup: no map.
    Sides(true, true);
    f.device->ClearLog();
    Draw();
    EXPECT_FALSE(MapDrawn());
    // Uncovers both halves again, so that the help overlay alone must keep the map away.
    Sides(false, false);
    ui->WindowAt(WindowSlot::HelpOverlay).SetOpen(true);
    f.device->ClearLog();
    Draw();
    EXPECT_FALSE(MapDrawn());
}
} // namespace
