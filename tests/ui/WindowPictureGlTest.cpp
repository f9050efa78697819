// The pause menu, a tall confirm dialog, the death notice and the whole interface with a tip and the
// pointer drawn for real on the GL device with the sample font and menu art, in the overlay pass the game
// draws its interface in. Each picture is left beside the test program ("ui_pause_menu.png",
// "ui_confirm_dialog.png", "ui_info_popup.png", "ui_tip_pointer.png") to be looked at; the checks find the
// pop-ups, the buttons and the glyphs where the layout puts them.
#include "ui/ConfirmDialog.h"
#include "ui/GameUI.h"
#include "ui/InfoPopup.h"
#include "ui/PauseMenu.h"
#include "ui/TipWindow.h"

#include "PictureChecks.h"
#include "WindowFixture.h"
#include "app/AppStateQueue.h"
#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/OverlayPass.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "support/GlTestDevice.h"
#include "support/TempFolder.h"
#include "support/TestLevel.h"
#include "support/TextureFixtures.h"
#include "tests/support/RecordingRunningGame.h"
#include "tools/content/Modules.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint32_t kBackground = 0xFF102030u;

// The interface owner with the game it answers, made and drawn as a window is.
struct InterfaceOnScreen
{
    InterfaceOnScreen(GraphicsDevice* device, RefManager* cache, Settings* settings, AppStateQueue* queue)
        : ui(device, cache, settings, nullptr, nullptr, queue)
    {
    }
    void Render(GraphicsDevice* device) { ui.Render(device, client, MatrixIdentity(), MatrixIdentity()); }

    GameUI ui;
    RecordingRunningGame client;
};

class WindowPictureGl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(folder.Path());
        content::BuildFontContent(tree);
        content::BuildMenuContent(tree);
        content::BuildSoundContent(tree);
        ASSERT_TRUE(tree.Ok());
        settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
    }

    // The window made on the GL device with the interface's font set-up, prepared by the test, then drawn
    // in the overlay pass the game draws its interface in and left beside the test as `name`.
    template <class Window, class Prepare>
    std::vector<uint32_t> Picture(GlTestDevice& gl, const std::string& name, Prepare prepare)
    {
        GraphicsDevice* device = gl.device;
        std::vector<uint32_t> pixels;
        RefManager cache(&settings, nullptr, folder.Path());
        const ResourceId font = LoadInterfaceFont(cache);
        {
            Window window(device, &cache, &settings, &stateQueue);
            prepare(window);
            SetOverlayTransforms(device);
            SetOverlayStates(device);
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget, kBackground, 1.0f, 0);
            window.Render(device);
            device->EndScene();
            pixels = gl.PresentAndRead();
        }
        cache.ReleaseFont(font);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        if (pixels.size() != static_cast<size_t>(kWidth * kHeight))
            return {};
        const Image picture =
            MakeImage(kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); });
        std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(picture);
        return pixels;
    }

    static bool Gold(Rgb c) { return c.r > 180 && c.g > 140 && c.b < 120; }
    static bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    static bool Bronze(Rgb c) { return c.r > c.g + 20 && c.g > c.b + 10; }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    AppStateQueue stateQueue;
};

TEST_F(WindowPictureGl, PauseMenuShowsItsPopupButtonsAndCaptions)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    const std::vector<uint32_t> pixels = Picture<PauseMenu>(gl, "ui_pause_menu.png",
                                                            [](PauseMenu& menu)
                                                            {
                                                                menu.open = true;
                                                                // The cursor rests on "Resume Game": its
                                                                // hover art and plain caption show.
                                                                menu.mouse.cursorX = 512;
                                                                menu.mouse.cursorY = 424;
                                                                menu.UpdateHover();
                                                            });
    ASSERT_FALSE(pixels.empty());
    SCOPED_TRACE("picture: " + TestPicturePath("ui_pause_menu.png"));

    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 100, 100), kBackground, 2));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 250, 384), kBackground, 2));
    // The panel fills the pop-up between and around the buttons.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 300, 300), kBackground, 8));
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 700, 480), kBackground, 8));
    // Both buttons' ends, beside their captions; the hovered one the brighter.
    const Rgb save = ChannelsOf(gl.Pixel(pixels, 396, 364));
    const Rgb resume = ChannelsOf(gl.Pixel(pixels, 396, 424));
    EXPECT_TRUE(Bronze(save));
    EXPECT_TRUE(Bronze(resume));
    EXPECT_GT(resume.r, save.r);
    // The captions' glyphs: "Save and Exit" from the gold highlight half, "Resume Game" plain white, each
    // centred on its button and none outside the caption's band.
    EXPECT_GT(CountPixels(gl, pixels, 440, 349, 584, 381, Gold), 150);
    EXPECT_EQ(CountPixels(gl, pixels, 384, 341, 430, 387, Gold), 0);
    EXPECT_GT(CountPixels(gl, pixels, 440, 409, 584, 441, White), 150);
    EXPECT_EQ(CountPixels(gl, pixels, 384, 401, 430, 447, White), 0);
    EXPECT_EQ(CountPixels(gl, pixels, 440, 409, 584, 441, Gold), 0);
}

TEST_F(WindowPictureGl, TallConfirmDialogCentresItsMessage)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    bool tall = false;
    const std::vector<uint32_t> pixels = Picture<ConfirmDialog>(
        gl, "ui_confirm_dialog.png",
        [&](ConfirmDialog& dialog)
        {
            dialog.Show(gl.device, "Advance to the\nnext fame rank\nfor \b5000\b gold?\nThe offer\nstands.",
                        "Yes", 26, "No", 27, 1.0f);
            tall = dialog.tall;
        });
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(tall);
    SCOPED_TRACE("picture: " + TestPicturePath("ui_confirm_dialog.png"));

    // The tall pop-up spans y 128 to 640.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 140), kBackground, 8));
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 630), kBackground, 8));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 512, 100), kBackground, 2));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 512, 670), kBackground, 2));
    // Five lines, 24 apart and 32 high: 128 units centred on 384.
    EXPECT_GT(CountPixels(gl, pixels, 400, 320, 624, 448, White), 400);
    EXPECT_EQ(CountPixels(gl, pixels, 300, 290, 724, 318, White), 0);
    EXPECT_EQ(CountPixels(gl, pixels, 300, 452, 724, 560, White), 0);
    EXPECT_GT(CountPixels(gl, pixels, 400, 368, 624, 400, Gold), 20);
    // The buttons moved down with the tall layout, their captions in gold.
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(pixels, 360, 588))));
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(pixels, 664, 588))));
    EXPECT_GT(CountPixels(gl, pixels, 400, 573, 448, 605, Gold), 30);
    EXPECT_GT(CountPixels(gl, pixels, 580, 573, 620, 605, Gold), 20);
    EXPECT_FALSE(Bronze(ChannelsOf(gl.Pixel(pixels, 360, 460))));
}
TEST_F(WindowPictureGl, TheDeathNoticeShowsItsMessageAndItsOneButton)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    const std::vector<uint32_t> pixels = Picture<InfoPopup>(
        gl, "ui_info_popup.png",
        [&](InfoPopup& popup) { popup.Show(gl.device, "You have perished!", "OK", UiIds::kDeathNotice); });
    ASSERT_FALSE(pixels.empty());
    SCOPED_TRACE("picture: " + TestPicturePath("ui_info_popup.png"));

    // The small frame spans y 256 to 512.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 270), kBackground, 8));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 512, 240), kBackground, 2));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 512, 530), kBackground, 2));
    // The message on its line at 300, in plain glyphs, and nothing of it below.
    EXPECT_GT(CountPixels(gl, pixels, 400, 284, 624, 316, White), 200);
    EXPECT_EQ(CountPixels(gl, pixels, 300, 330, 724, 430, White), 0);
    // One button in the middle with its caption in gold; none where the confirm dialog has its two.
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(pixels, 450, 460))));
    EXPECT_GT(CountPixels(gl, pixels, 490, 445, 534, 477, Gold), 30);
    EXPECT_FALSE(Bronze(ChannelsOf(gl.Pixel(pixels, 360, 460))));
    EXPECT_FALSE(Bronze(ChannelsOf(gl.Pixel(pixels, 664, 460))));
}

TEST_F(WindowPictureGl, TheInterfaceDrawsATipWithItsTickedBoxAndThePointerOverIt)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    settings.SetInt(IntSetting::ShowTips, 1);
    settings.SetInt(IntSetting::CustomCursor, 1);
    const std::vector<uint32_t> pixels = Picture<InterfaceOnScreen>(
        gl, "ui_tip_pointer.png",
        [&](InterfaceOnScreen& screen)
        {
            screen.ui.ShowTip(gl.device, "Click on the ground to walk there.");
            // Two floating texts over the world: one fresh, one far faded.
            for (const auto& [x, alpha] : {std::pair{0.5f, 255.0f}, std::pair{-0.5f, 60.0f}})
            {
                auto* text = new WorldText;
                text->position = {x, 0.5f, 1.0f};
                text->alpha = alpha;
                text->label = std::make_unique<TextLabel>(gl.device, FromId<Material>(screen.ui.fontTexture),
                                                          FromId<BitmapFont>(screen.ui.font), "Blocked!",
                                                          0.0f, 0.0f, 1.0f, false, TextLabel::kAlignCentre,
                                                          kVirtualScreenWidth, kVirtualScreenHeight);
                screen.ui.floatingTexts.AddToFront(text);
            }
            screen.ui.mouse.cursorX = 800;
            screen.ui.mouse.cursorY = 100;
            screen.ui.Update(gl.device, screen.client, nullptr, nullptr, 3, 0.0f);
        });
    ASSERT_FALSE(pixels.empty());
    SCOPED_TRACE("picture: " + TestPicturePath("ui_tip_pointer.png"));

    // The short frame, the tip on its line, "Done" in gold at 420 and the caption beside the box.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 270), kBackground, 8));
    EXPECT_GT(CountPixels(gl, pixels, 300, 284, 724, 316, White), 200);
    EXPECT_GT(CountPixels(gl, pixels, 470, 405, 554, 437, Gold), 30);
    EXPECT_GT(CountPixels(gl, pixels, 500, 430, 650, 462, White), 100);
    // The ticked box: its gold tick inside the box's frame.
    EXPECT_GT(CountPixels(gl, pixels, 673, 443, 707, 477, Gold), 20);
    // The world's point (0.5, 0.5) lands at (768, 192), (-0.5, 0.5) at (256, 192); the faded one is dim.
    EXPECT_GT(CountPixels(gl, pixels, 700, 192, 836, 224, White), 100);
    EXPECT_EQ(CountPixels(gl, pixels, 188, 192, 324, 224, White), 0);
    EXPECT_GT(
        CountPixels(gl, pixels, 188, 192, 324, 224, [](Rgb c) { return c.r > 50 && c.g > 50 && c.b > 60; }),
        50);
    // The pointer's tip at the cursor, its body below and to the right, nothing above or left of it.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 803, 112), kBackground, 8));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 795, 95), kBackground, 2));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 840, 104), kBackground, 2));
}

TEST_F(WindowPictureGl, TheTargetPanelShowsTheLifeLeftAndTheMapItsSquare)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    GameServices services;
    services.device = gl.device;
    services.settings = &settings;
    std::unique_ptr<Level> level =
        test_level::Dungeon(services, folder.Path(), {"#####", "#...#", "#...#", "#####"});
    Character hero(services);
    hero.identity.headIndex = 0;
    hero.placement.position = {12.0f, 0.0f, -12.0f};
    Character foe(services);
    foe.SetName("Ghoul");
    foe.stats.maxLife = 20;
    foe.stats.life = 10.0f;
    foe.party.alignment = Alignment::Evil;
    const std::vector<uint32_t> pixels = Picture<InterfaceOnScreen>(gl, "ui_target_map.png",
                                                                    [&](InterfaceOnScreen& screen)
                                                                    {
                                                                        screen.client.level = level.get();
                                                                        screen.ui.SetPlayer(&hero);
                                                                        screen.ui.SetHovered(&foe, nullptr);
                                                                        screen.ui.mapShown = true;
                                                                    });
    ASSERT_FALSE(pixels.empty());
    SCOPED_TRACE("picture: " + TestPicturePath("ui_target_map.png"));

    const auto red = [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; };
    // Half the life left: the red fill over the bar's first half, the dark back over its second.
    EXPECT_GT(CountPixels(gl, pixels, 320, 52, 500, 76, red), 3000);
    EXPECT_EQ(CountPixels(gl, pixels, 530, 52, 700, 76, red), 0);
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 600, 64), kBackground, 8));
    // The name over the bar, in plain glyphs.
    EXPECT_GT(CountPixels(gl, pixels, 450, 48, 574, 80, White), 30);
    // The map's square at the lower left: its bronze border, and nothing of it beside.
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(pixels, 17, 500))));
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(pixels, 270, 600))));
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 290, 500), kBackground, 2));
}

TEST_F(WindowPictureGl, TheHelpDarkensEverythingToHalfUnderItsLinesAndTheQuestsStandOnTheirPanel)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    GameServices services;
    Character hero(services);
    hero.identity.headIndex = 0;
    auto quest = std::make_unique<Quest>();
    quest->title = "Ava's Quest";
    hero.journey.quests.push_back(std::move(quest));
    const std::vector<uint32_t> help = Picture<InterfaceOnScreen>(
        gl, "ui_help_overlay.png",
        [&](InterfaceOnScreen& screen) { screen.ui.WindowAt(WindowSlot::HelpOverlay).SetOpen(true); });
    ASSERT_FALSE(help.empty());
    {
        SCOPED_TRACE("picture: " + TestPicturePath("ui_help_overlay.png"));
        // Half of the background where nothing of the help is drawn.
        const Rgb dim = ChannelsOf(gl.Pixel(help, 60, 700));
        const Rgb back = ChannelsOf(kBackground);
        EXPECT_NEAR(dim.r, back.r / 2, 2);
        EXPECT_NEAR(dim.g, back.g / 2, 2);
        EXPECT_NEAR(dim.b, back.b / 2, 2);
        // A pointer line in gold, Close Help's bronze and its caption.
        EXPECT_TRUE(Gold(ChannelsOf(gl.Pixel(help, 44, 300))));
        EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(help, 400, 75))));
        EXPECT_GT(CountPixels(gl, help, 440, 60, 584, 92, Gold), 40);
    }

    const std::vector<uint32_t> quests = Picture<InterfaceOnScreen>(gl, "ui_quest_window.png",
                                                                    [&](InterfaceOnScreen& screen)
                                                                    {
                                                                        screen.ui.SetPlayer(&hero);
                                                                        screen.ui.ToggleQuests();
                                                                        // The rows come with a drawing.
                                                                        screen.Render(gl.device);
                                                                    });
    ASSERT_FALSE(quests.empty());
    SCOPED_TRACE("picture: " + TestPicturePath("ui_quest_window.png"));
    // The stone over the right half and nothing over the left.
    EXPECT_FALSE(ColorsNear(gl.Pixel(quests, 540, 300), kBackground, 8));
    EXPECT_TRUE(ColorsNear(gl.Pixel(quests, 400, 300), kBackground, 2));
    // The title and the row's quest in plain glyphs, the row's cancel button in bronze.
    EXPECT_GT(CountPixels(gl, quests, 690, 100, 850, 126, White), 60);
    EXPECT_GT(CountPixels(gl, quests, 635, 168, 760, 188, White), 40);
    EXPECT_TRUE(Bronze(ChannelsOf(gl.Pixel(quests, 855, 176))));
}
} // namespace
