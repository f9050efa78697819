/*
 * Checks the help overlay inside the whole interface: what it holds, where it counts as under the
 * cursor, how it opens and shuts, and how it darkens the screen. Keys and clicks go through the
 * interface, as they would in play, while the overlay itself is fetched by its window slot for a
 * look at its lists and its darkening quad. The quad's corners are read straight from its vertex
 * buffer, in screen pixels.
 */
#include "ui/HelpOverlay.h"

#include "InterfaceFixture.h"
#include "app/widgets/QuadVertexBuffer.h"
#include "platform/core/VirtualKeys.h"
#include "support/DeviceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace
{
using HelpOverlayTest = InterfaceTest;

// The corners of the darkening as it stands in its buffer.
std::vector<ScreenVertex> Corners(const QuadVertexBuffer& quad)
{
    // A quad without a buffer gives an empty list instead of a read through null.
    const VertexBuffer* buffer = quad.GetVertexBuffer();
    if (!buffer)
        return {};
    // The buffer holds plain bytes, so its size over the size of one vertex gives the number of
    // corners.
    const auto* first = reinterpret_cast<const ScreenVertex*>(buffer->GetData());
    return {first, first + buffer->GetSize() / sizeof(ScreenVertex)};
}

TEST_F(HelpOverlayTest, ItHoldsTheHintsTheLabelsThePointerLinesAndCloseHelp)
{
    const HelpOverlay& help = ui->Get<WindowSlot::HelpOverlay>();
    int labels = 0, lines = 0;
    for (auto* node = help.texts.Head(); node; node = node->next)
        ++labels;
    for (auto* node = help.sprites.Head(); node; node = node->next)
        ++lines;
    EXPECT_EQ(labels, 13);
    EXPECT_EQ(lines, 11);
    // Ten line breaks part eleven hints. The last hint is the text after the final break, so a
    // break at the very end would fail here too.
    const std::string& hints = HelpHints();
    EXPECT_EQ(std::count(hints.begin(), hints.end(), '\n'), 10);
    EXPECT_EQ(hints.substr(0, hints.find('\n')), "\bLeft Click\b to Move, Attack, and Interact with items");
    EXPECT_EQ(hints.substr(hints.rfind('\n') + 1), "Press \b<ESC>\b to pause or view the Save Menu");
}

TEST_F(HelpOverlayTest, OnlyTheMiddleBoxIsUnderTheCursor)
{
    HelpOverlay& help = ui->Get<WindowSlot::HelpOverlay>();
    help.SetOpen(true);
    // The box spans 256 to 768 across and 256 to 512 down, edges included. The darkening covers
    // the rest of the screen as well, yet 900, 700 is not over the overlay.
    for (const auto& [x, y, over] : {std::tuple{900, 700, false},
                                     {256, 512, true},
                                     {768, 256, true},
                                     {255, 300, false},
                                     {500, 513, false}})
    {
        WindowFixture::PointAt(help, x, y);
        EXPECT_EQ(help.IsMouseOver(), over) << x << "," << y;
    }
    help.SetOpen(false);
    WindowFixture::PointAt(help, 512, 400);
    EXPECT_FALSE(help.IsMouseOver());
}

TEST_F(HelpOverlayTest, HOpensItDarkeningTheWholeScreenByHalfAndCloseHelpOrHShutsIt)
{
    Press('H');
    ASSERT_TRUE(ui->IsOpen(WindowSlot::HelpOverlay));
    HelpOverlay& help = ui->Get<WindowSlot::HelpOverlay>();
    f.device->ClearLog();
    ui->Render(f.device, game, MatrixIdentity(), MatrixIdentity());
    // Half opacity is part of the packed colour, so each corner must carry the same black at 0.5.
    for (const ScreenVertex& corner : Corners(*help.fadeQuad))
        EXPECT_EQ(corner.colour, PackColor(0, 0, 0, 0.5f));
    // The darkening first, then the overlay's own pieces over it.
    EXPECT_GE(CountLogLines(f.device->GetLog(), "DrawPrimitive"), 1u + 11u);

    Press('H');
    EXPECT_FALSE(ui->IsOpen(WindowSlot::HelpOverlay));
    Press('H');
    f.sound.ClearCalls();
    PressAt(512, 75);
    EXPECT_FALSE(ui->IsOpen(WindowSlot::HelpOverlay));
    EXPECT_GE(f.sound.CountCalls("PlaySample"), 1);
    std::string tooltip = "untouched";
    help.SetOpen(true);
    // The button at y 75 lies above the middle box but still answers. It has no tooltip, so the
    // preset text is emptied.
    WindowFixture::PointAt(help, 512, 75);
    EXPECT_EQ(help.HoveredTooltip(tooltip), HelpOverlay::kCloseHelp);
    EXPECT_EQ(tooltip, "");
}

TEST_F(HelpOverlayTest, AfterADeviceResetTheDarkeningCoversTheNewBackBuffer)
{
    // The new size has to be in the settings before the restore, which builds the quad from it.
    f.settings.SetInt(IntSetting::ScreenWidth, 1280);
    f.settings.SetInt(IntSetting::ScreenHeight, 1024);
    ui->RestoreDeviceObjects(f.device);
    // The starting values are ones the corners must push away: left and top begin at 1 and reach 0
    // only if a corner lies there.
    float right = 0, bottom = 0, left = 1, top = 1;
    for (const ScreenVertex& corner : Corners(*ui->Get<WindowSlot::HelpOverlay>().fadeQuad))
    {
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
    }
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(right, 1280.0f);
    EXPECT_EQ(bottom, 1024.0f);
}
} // namespace
