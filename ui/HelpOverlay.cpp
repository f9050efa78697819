/*
 * Builds the help screen from two fixed tables and shows it over the game. The constructor sets up
 * a half-transparent black quad and calls Build, which loads the button sheet and fills the
 * window's lists with the close button, the labels and the pointer lines. Draw paints the quad
 * first, puts the device states back for blended widgets, and then lets Render draw those lists.
 * The quad depends on the back buffer, so RestoreDeviceObjects fills it again after a device
 * reset.
 */
#include "ui/HelpOverlay.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "app/widgets/QuadVertexBuffer.h"
#include "platform/device/GraphicsDevice.h"

#include <string>

namespace
{
constexpr float kCloseX = 512.0f;
constexpr float kCloseY = 75.0f;
constexpr float kCloseWidth = 256.0f;
constexpr float kCloseHeight = 48.0f;
constexpr float kDarkening = 0.5f;
constexpr float kBoxLeft = 256.0f;
constexpr float kBoxTop = 256.0f;
constexpr float kBoxRight = 768.0f;
constexpr float kBoxBottom = 512.0f;
constexpr float kLineWidth = 5.0f;

struct HelpLabel
{
    // Null stands for the hints block, which is put together at run time and so cannot sit in a
    // constexpr table; Build swaps in HelpHints().
    const char* text;
    float x, y;
    bool highlighted;
    int alignment;
};
// Made in this order; the first two are the title and the hints.
constexpr HelpLabel kLabels[] = {
    {"Help Menu", 512, 10, true, TextLabel::kAlignCentre},
    {nullptr, 218, 102, false, TextLabel::kAlignLeft},
    {"Pet's Health", 97, 398, true, TextLabel::kAlignLeft},
    {"Drop Items Here\nTo Feed To Pet", 102, 461, true, TextLabel::kAlignCentre},
    {"Health Bar", 222, 575, true, TextLabel::kAlignLeft},
    {"Mana Bar", 684, 575, true, TextLabel::kAlignLeft},
    {"Your Gold", 872, 575, true, TextLabel::kAlignLeft},
    {"Stamina Bar", 350, 487, true, TextLabel::kAlignLeft},
    {"Experience Bar", 538, 487, true, TextLabel::kAlignLeft},
    {"Toggle Run", 380, 440, true, TextLabel::kAlignLeft},
    {"Toggle Show Loot", 518, 440, true, TextLabel::kAlignLeft},
    {"Quick Item Slots", 564, 610, true, TextLabel::kAlignLeft},
    {"Sub-Menu Buttons", 264, 610, true, TextLabel::kAlignLeft},
};

// From the labels down to the parts of the heads-up bar they name: top-left corner and height.
struct PointerLine
{
    float x, y, height;
};
// Each line hangs down from its top corner: the first starts at y 158 and ends at 158 + 234 = 392,
// six units above the "Pet's Health" label at 398.
constexpr PointerLine kLines[] = {{112, 158, 234}, {42, 112, 347},  {237, 605, 142}, {768, 605, 142},
                                  {927, 605, 49},  {600, 640, 92},  {420, 640, 50},  {462, 515, 185},
                                  {552, 515, 166}, {492, 468, 190}, {532, 468, 190}};
} // namespace

const std::string& HelpHints()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and later calls cost nothing.
    static const std::string hints = []
    {
        const char* lines[][3] = {
            {"", "Left Click", " to Move, Attack, and Interact with items"},
            {"", "Right Click", " to cast spells (when learned)"},
            {"Hold ", "<CTRL>", " to Run"},
            {"Hold ", "<ALT>", " to highlight items on the ground"},
            {"Hold ", "<SHIFT>", " to remain stationary while attacking"},
            {"Hold ", "<SHIFT>", " while clicking on items to have your pet take them"},
            {"Hold ", "<SHIFT>", " while clicking merchants to sell directly from pet's inventory"},
            {"", "<TAB>", " toggles the AutoMap"},
            {"Press ", "V", " for the Save Menu"},
            {"Press ", "H", " to toggle this Help Menu"},
            {"Press ", "<ESC>", " to pause or view the Save Menu"},
        };
        std::string text;
        for (const auto& line : lines)
        {
            // The break goes in front of each line but the first, so the block neither starts nor
            // ends with an empty row.
            if (!text.empty())
                text += '\n';
            // The middle column sits between two \b marks, which switch the highlight on and off
            // again. The leading std::string is needed because two plain char pointers cannot be
            // added.
            text += std::string(line[0]) + "\b" + line[1] + "\b" + line[2];
        }
        return text;
    }();
    return hints;
}

HelpOverlay::HelpOverlay(GraphicsDevice* device, RefManager* resources, Settings* settings,
                         AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue),
      fadeQuad(std::make_unique<QuadVertexBuffer>(device, *settings))
{
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, kDarkening);
    Build(device);
}

HelpOverlay::~HelpOverlay() = default;

void HelpOverlay::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    Material* art = FromId<Material>(buttonsTexture);
    AddCaptionedButton(device, art, kCloseX, kCloseY, kCloseWidth, kCloseHeight,
                       TexelRect(art, 0, 49, 256, 97), TexelRect(art, 0, 0, 256, 48), kCloseHelp,
                       "Close Help");
    for (const HelpLabel& label : kLabels)
        texts.AddToFront(new TextLabel(device, FontTexture(), Font(), label.text ? label.text : HelpHints(),
                                       label.x, label.y, 1.0f, label.highlighted, label.alignment,
                                       kVirtualScreenWidth, kVirtualScreenHeight));
    // One patch of the button sheet, 20 by 14 texels, serves all the pointer lines; each image
    // stretches it to 5 units wide and to its own height.
    const TextureRect piece = TexelRect(art, 56, 105, 76, 119);
    for (const PointerLine& line : kLines)
        sprites.AddToFront(new UiImage(device, art, line.x, line.y, kLineWidth, line.height, piece.u0,
                                       piece.v0, piece.u1, piece.v1, kAnchorTopLeft, kVirtualScreenWidth,
                                       kVirtualScreenHeight));
}

bool HelpOverlay::IsMouseOver()
{
    return CursorInside(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
}

void HelpOverlay::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    // A closed window draws nothing, so the darkening disappears together with the labels.
    if (!open || device == nullptr)
        return;
    fadeQuad->Draw(device);
    // The darkening left the states of a plain quad; the windows' drawing wants its own back.
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    // With depth writing and testing off, the widgets cover the scene whatever depth it left, and
    // leave no depth values of their own.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
    Render(device);
}

void HelpOverlay::RestoreDeviceObjects(GraphicsDevice* device)
{
    fadeQuad->Fill(device, *settings);
}
