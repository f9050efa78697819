/*
 * Shows the hero's spells as rows of icons, one row per school, with the active spell above. Build
 * places clickable areas that carry slot codes but no pictures, and Draw paints the icons over the
 * same places from whatever the hero's slots hold at that moment. SlotX and SlotY give both their
 * positions, so an icon and its area stay together when the layout moves. A single sprite is moved
 * and given a new texture for each icon.
 */
#include "ui/SpellBookWindow.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "characters/Character.h"
#include "data/SpellTemplate.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/GameUiServices.h"

namespace
{
// Used for the click areas and for the sprite alike, so what is seen and what can be clicked have
// the same size.
constexpr float kIconSize = 48.0f;
constexpr float kActiveX = 230.0f;
constexpr float kActiveY = 143.0f;
// The skills of the three schools, in school order.
constexpr int32_t kFirstSchoolSkill = 12;
} // namespace

SpellBookWindow::SpellBookWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                 AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    // Made without a material and at the origin, because RenderSpellIcons binds a texture and
    // gives a position for each use.
    iconSprite = std::make_unique<UiImage>(device, nullptr, 0, 0, kIconSize, kIconSize, 0.0f, 0.0f, 1.0f,
                                           1.0f, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    Build(device);
}

// Slots are 58 units apart and icons 48 wide, which leaves a gap of 10: slot 0 starts at 87, slot
// 5 at 377.
float SpellBookWindow::SlotX(int slot)
{
    return 87.0f + 58.0f * static_cast<float>(slot);
}

// Rows are 100 units apart, at 257, 357 and 457; the space between them holds the next school's
// heading.
float SpellBookWindow::SlotY(int school)
{
    return 257.0f + 100.0f * static_cast<float>(school);
}

void SpellBookWindow::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonArt = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    Material* art = FromId<Material>(buttonArt);
    AddFrame(device, 0, "MENUS/spelltop.png", "MENUS/spellcenter.png", "MENUS/spellbottom.png", 0.01f);
    crossTexture = LoadTexture(device, "MENUS/cross.png", "MENUS/crossa.png");

    AddCloseButton(device, art, 453, 582, UiIds::kSpellBook);
    const TextureRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    // The slot code packs school and slot into one number: school 2, slot 3 gives kSpells + 2003.
    // The stride of 1000 is far longer than a row, so codes of different schools cannot meet.
    for (int school = 0; school < kSpellSphereCount; ++school)
        for (int slot = 0; slot < kSpellRowLength; ++slot)
            buttons
                .AddToFront(new UiButton(device, nullptr, SlotX(slot), SlotY(school), kIconSize, kIconSize,
                                         whole, whole, kAnchorTopLeft,
                                         SlotCodes::kSpells + 1000 * school + slot, kVirtualScreenWidth,
                                         kVirtualScreenHeight))
                ->inclusiveEdges = true;
    buttons.AddToFront(new UiButton(device, nullptr, kActiveX, kActiveY, kIconSize, kIconSize, whole, whole,
                                    kAnchorTopLeft, SlotCodes::kActiveSpell, kVirtualScreenWidth,
                                    kVirtualScreenHeight));

    const auto text = [&](const std::string& words, float x, float y, float scale, bool highlighted)
    {
        return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), words, x, y, scale, highlighted,
                                              TextLabel::kAlignCentre, kVirtualScreenWidth,
                                              kVirtualScreenHeight));
    };
    text("Active Spell", 253, 100, 0.8f, false);
    // This order must agree with the first index of spellSlots and with skills 12, 13 and 14,
    // since one school number is used for all three.
    const char* schools[] = {"Attack Magic", "Defense Magic", "Charm Magic"};
    for (int school = 0; school < kSpellSphereCount; ++school)
    {
        // The heading stands 37 units above its own row of slots.
        const float y = 220.0f + 100.0f * static_cast<float>(school);
        text(schools[school], 160, y, 0.8f, true);
        // Kept because Draw rewrites the level every frame; the heading beside it never changes.
        schoolValues[static_cast<size_t>(school)] = text("0", 381, y - 2, 0.9f, false);
    }
    text("Hold CTRL and Left Click to\npermanently remove a spell", 253, 510, 0.8f, false);
}

bool SpellBookWindow::IsMouseOver()
{
    return CursorInLeftHalf();
}

void SpellBookWindow::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    if (!open || device == nullptr)
        return;
    RenderFrame(device);
    if (hero)
    {
        // School 0 reads skill 12 and school 2 reads skill 14.
        for (int school = 0; school < kSpellSphereCount; ++school)
            schoolValues[static_cast<size_t>(school)]->SetText(
                device, std::to_string(hero->GetSkill(kFirstSchoolSkill + school)));
        // Must stay inside the hero check, as the icon drawing uses the hero without testing for
        // one.
        RenderSpellIcons(device);
    }
    RenderTexts(device);
}

void SpellBookWindow::RenderSpellIcons(GraphicsDevice* device)
{
    // The texture has to be bound first: the sprite has none of its own and would otherwise be
    // drawn with the one bound before.
    const auto draw = [&](ResourceId texture, float x, float y)
    {
        BindWidgetTexture(device, FromId<Material>(texture));
        iconSprite->RenderAt(device, x, y, kVirtualScreenWidth, kVirtualScreenHeight);
    };
    // Starts again each time, so the count covers one pass over the slots and does not add up over
    // frames.
    crossesDrawn = 0;
    for (int school = 0; school < kSpellSphereCount; ++school)
        for (int slot = 0; slot < kSpellRowLength; ++slot)
        {
            const SpellTemplate* spell = hero->spells.spellSlots[school][slot];
            // An empty slot draws nothing, though its click area from Build is still there.
            if (!spell)
                continue;
            draw(spell->icon, SlotX(slot), SlotY(school));
            // Tested anew each frame, so the cross disappears as soon as the hero meets the
            // requirements. It is drawn after the icon in order to cover it.
            if (!spell->MeetsRequirements(*hero))
            {
                draw(crossTexture, SlotX(slot), SlotY(school));
                ++crossesDrawn;
            }
        }
    // The active spell may be null, and then its place stays empty. Its icon gets no cross and
    // does not enter the count.
    if (const SpellTemplate* active = hero->spells.activeSpell)
        draw(active->icon, kActiveX, kActiveY);
}
