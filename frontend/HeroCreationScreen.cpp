/*
 * Lets the player put together a hero from a name, a gender, a face and a hairstyle. Clicks change
 * the numbers and go through Refresh, which wraps them into the gender's counts and marks the
 * preview as due; the next RenderScene then has the front end build one hero, however many changes
 * came before it. Accept writes the result into the game's choices and asks for the next menu. The
 * Road fixed at construction lets a derived screen reuse all this with its own title, neighbours
 * and generation rule.
 */
#include "frontend/HeroCreationScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "frontend/HandOver.h"
#include "world/client/Client.h"

#include <algorithm>
#include <limits>

namespace screen = front_end_screen;

namespace
{
constexpr float kCornerX = 700.0f;
constexpr float kRandomFeaturesY = 125.0f;
// The previous arrow ends at 776 + 52 = 828, where the next arrow begins, so titles centred on
// this column sit over the middle of the pair.
constexpr float kLooksX = 828.0f;
constexpr float kHairTitleY = 170.0f;
constexpr float kHairArrowsY = 200.0f;
constexpr float kFaceTitleY = 250.0f;
constexpr float kFaceArrowsY = 280.0f;
constexpr float kPreviousX = 776.0f;
constexpr float kNextX = 828.0f;
constexpr float kArrowSize = 52.0f;

struct ArrowForms
{
    float left;
    float right;
};
// The arrows' columns in their sheet; the plain forms lie in rows 151-202, the lit ones in 203-254.
constexpr ArrowForms kPreviousArrow{1.0f, 53.0f};
constexpr ArrowForms kNextArrow{55.0f, 106.0f};

// A damaged save can carry any generation; the line never wraps round to a new family.
int32_t NextGeneration(int32_t retired)
{
    // Values below -1 count as -1, so the result is never negative: -5 gives 0, 0 gives 1, 3 gives
    // 4. The largest int32_t comes back unchanged, because adding one would overflow.
    return retired < std::numeric_limits<int32_t>::max() ? std::max(retired, -1) + 1 : retired;
}
} // namespace

HeroCreationScreen::HeroCreationScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                       FrontEnd* frontEnd)
    : HeroCreationScreen(resources, settings, stateQueue, frontEnd,
                         Road{"Name", screen::kMainMenu, screen::kPetSelection, false})
{
}

// In the initialiser list road means the parameter; the base is built before the member, which
// could not be read yet.
HeroCreationScreen::HeroCreationScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                       FrontEnd* frontEnd, Road road)
    : NamingScreen(resources, settings, stateQueue, frontEnd, road.back), road(road)
{
}

void HeroCreationScreen::Create(GraphicsDevice* device)
{
    CreateNaming(device, road.nameTitle, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    Material* arrows = FromId<Material>(LoadTexture(device, "MENUS/buttons2.png", "MENUS/buttons2a.png"));
    const auto arrow = [&](const ArrowForms& forms, float x, float y, int id)
    {
        AddButton(new UiButton(device, arrows, 0, clickSample, x, y, kArrowSize, kArrowSize,
                               TexelRect(arrows, forms.left, 151.0f, forms.right, 202.0f),
                               TexelRect(arrows, forms.left, 203.0f, forms.right, 254.0f), kAnchorTopLeft, id,
                               kVirtualScreenWidth, kVirtualScreenHeight));
    };
    const auto title = [&](const char* text, float y)
    {
        AddText(new TextLabel(device, FontTexture(), Font(), text, kLooksX, y, 1.0f, true,
                              TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    AddMenuButton(device, kCornerX, kRandomFeaturesY, kRandomFeatures, "Random Features");
    title("Select Hairstyle", kHairTitleY);
    arrow(kPreviousArrow, kPreviousX, kHairArrowsY, kPreviousHairstyle);
    arrow(kNextArrow, kNextX, kHairArrowsY, kNextHairstyle);
    title("Select Face", kFaceTitleY);
    arrow(kPreviousArrow, kPreviousX, kFaceArrowsY, kPreviousFace);
    arrow(kNextArrow, kNextX, kFaceArrowsY, kNextFace);
}

void HeroCreationScreen::OnEnter()
{
    NamingScreen::OnEnter();
    name.Clear();
    previewDue = true;
}

void HeroCreationScreen::Refresh()
{
    previewDue = true;
    WrapAppearance();
}

// This is no modulo: a value outside the range goes to one end, however far out it lies. Stepping
// back from hairstyle 0 gives -1 and so 12 for a male. A change of gender needs it too, as
// hairstyle 15 of a female lies past the male's 13 and becomes 0.
void HeroCreationScreen::WrapAppearance()
{
    const size_t kind = gender == 0 ? 0 : 1;
    const int32_t faces = kFaceCounts[kind];
    const int32_t hairstyles = kHairstyleCounts[kind];
    if (hairstyle >= hairstyles)
        hairstyle = 0;
    if (face >= faces)
        face = 0;
    if (hairstyle < 0)
        hairstyle = hairstyles - 1;
    if (face < 0)
        face = faces - 1;
}

int HeroCreationScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    if (HandleNamingClick(id))
        return id;
    switch (id)
    {
    case kMale:
    case kFemale:
        // Choosing the gender already set builds no new preview. The subtraction needs kFemale to
        // be kMale + 1, so that gender stays 0 or 1.
        if (gender != id - kMale)
        {
            gender = id - kMale;
            Refresh();
        }
        break;
    case kNextHairstyle:
    case kPreviousHairstyle:
        hairstyle += id == kNextHairstyle ? 1 : -1;
        Refresh();
        break;
    case kNextFace:
    case kPreviousFace:
        face += id == kNextFace ? 1 : -1;
        Refresh();
        break;
    case kRandomFeatures:
    {
        const size_t kind = gender == 0 ? 0 : 1;
        hairstyle = RandomInt(0, kHairstyleCounts[kind] - 1);
        face = RandomInt(0, kFaceCounts[kind] - 1);
        Refresh();
        break;
    }
    default:
        break;
    }
    return id;
}

void HeroCreationScreen::RenderScene(GraphicsDevice*)
{
    LightChoice(gender == 0);
    // Without a front end the flag stays set, and PreviewDue goes on reporting it.
    if (previewDue && frontEnd)
    {
        previewDue = false;
        frontEnd->CreateHeroPreview(nullptr, nullptr, gender, face, hairstyle);
    }
}

void HeroCreationScreen::Accept()
{
    // With an empty name nothing is stored and the screen stays.
    if (name.Text().empty())
        return;
    if (Client* game = GameOf(*this))
    {
        NewGameChoices& choices = game->choices;
        choices.generation = road.descendant ? NextGeneration(game->retiredGeneration) : 0;
        choices.heroName = name.Text();
        choices.appearance = {gender, face, hairstyle};
        game->SetSavePath(FindFreeSavePath());
    }
    // The next menu is requested with or without a game to store the choices in.
    stateQueue->RequestMenu(road.next, 0.0f);
}
