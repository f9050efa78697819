/*
 * Checks how overlapping boxes are sorted into layers and how a widget batch turns images and
 * labels into indexed draws. The layer cases work on plain boxes without a device. The batch cases
 * build widgets on the fixture's device, add them to a batch, clear the device log and compare
 * what Draw then writes to it. The log is cleared right before Draw, so that calls made while
 * building the widgets cannot be counted as the batch's.
 */
#include "app/widgets/WidgetBatch.h"

#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"

#include "support/DeviceLog.h"
#include "support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The final false marks the box as covering something; the default WidgetBox{} in the table is the
// empty one, which meets nothing.
WidgetBox Box(float left, float bottom, float right, float top)
{
    return {left, bottom, right, top, false};
}

TEST(OverlapLayersTest, PicturesThatMeetKeepTheirOrderAndALayerHoldsNoneThatMeet)
{
    const struct
    {
        const char* name;
        std::vector<WidgetBox> boxes;
        std::vector<uint32_t> layers;
    } cases[] = {
        {"apart", {Box(0, 0, 10, 10), Box(20, 0, 30, 10), Box(40, 0, 50, 10)}, {0, 0, 0}},
        {"a chain", {Box(0, 0, 10, 10), Box(5, 5, 15, 15), Box(12, 12, 20, 20)}, {0, 1, 2}},
        {"touching edges meet", {Box(0, 0, 10, 10), Box(10, 0, 20, 10)}, {0, 1}},
        {"over the first only", {Box(0, 0, 10, 10), Box(20, 0, 30, 10), Box(5, 5, 8, 8)}, {0, 0, 1}},
        {"above the highest it meets",
         {Box(0, 0, 10, 10), Box(2, 2, 4, 4), Box(50, 0, 60, 10), Box(3, 3, 55, 5)},
         {0, 1, 0, 2}},
        {"nothing to cover", {WidgetBox{}, Box(0, 0, 10, 10), WidgetBox{}}, {0, 0, 0}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A box goes one layer above the highest earlier box it meets. In "above the highest it
        // meets" the fourth box meets boxes in layers 0, 1 and 0, so it lands in 2. In the chain
        // the third box misses the first but meets the second, which is in layer 1, and gets 2 as
        // well.
        EXPECT_EQ(OverlapLayers(c.boxes), c.layers);
    }
}

class WidgetBatchTest : public ::testing::Test
{
  protected:
    WidgetFixture f;
};

TEST_F(WidgetBatchTest, WidgetsGoInOneDrawWhereTheirOwnDrawsPutThem)
{
    UiImage image(f.device, f.art, 100.0f, 50.0f, 40.0f, 20.0f, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft,
                  kVirtualScreenWidth, kVirtualScreenHeight);
    TextLabel label(f.device, f.fontTexture, &f.font, "ab", 300.5f, 200.25f, 1.0f, false,
                    TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    const WidgetBox imageBox = BoxOf(image);
    // The image's top-left corner at (100, 50) of the screen, y up about the centre.
    EXPECT_FLOAT_EQ(imageBox.left, 100.0f - 512.0f);
    EXPECT_FLOAT_EQ(imageBox.top, 384.0f - 50.0f);
    EXPECT_FLOAT_EQ(imageBox.right - imageBox.left, 40.0f);
    const WidgetBox labelBox = BoxOf(label);
    EXPECT_FLOAT_EQ(labelBox.left, 300.5f - 512.0f);
    EXPECT_FLOAT_EQ(labelBox.right - labelBox.left, label.GetTextWidth());

    WidgetBatch batch;
    batch.AddImage(image);
    batch.AddLabel(label);
    f.device->ClearLog();
    batch.Draw(f.device);
    // Four vertices of the image and eight of the two glyphs, in three quads of two triangles.
    EXPECT_EQ(LogLinesStartingWith(f.device->GetLog(), "Draw"),
              std::vector<std::string>{"DrawIndexedPrimitiveUser TriangleList 0 12 6 Index16 24"});
    Matrix view;
    f.device->GetTransform(TransformType::View, view);
    const Matrix identity = MatrixIdentity();
    // The view must be the identity after the draw, byte for byte, so the places of the widgets
    // have to be in the vertices.
    EXPECT_EQ(std::memcmp(&view, &identity, sizeof view), 0);
}

TEST_F(WidgetBatchTest, WidgetsWithoutVerticesAddNothingAndAFullDrawStartsTheNext)
{
    TextLabel empty(f.device, f.fontTexture, &f.font, "", 0.0f, 0.0f, 1.0f, false, TextLabel::kAlignLeft,
                    kVirtualScreenWidth, kVirtualScreenHeight);
    // Buffers are refused just while this image is built, which leaves it without vertices; the
    // image made further down is built normally.
    f.device->refuseBuffers = true;
    UiImage unmade(f.device, f.art, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft,
                   kVirtualScreenWidth, kVirtualScreenHeight);
    f.device->refuseBuffers = false;
    WidgetBatch batch;
    batch.AddLabel(empty);
    batch.AddImage(unmade);
    EXPECT_TRUE(batch.Empty());
    EXPECT_TRUE(BoxOf(unmade).empty);
    f.device->ClearLog();
    batch.Draw(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());

    // 16-bit indices reach 65536 vertices: the 16385th quad goes into a second draw.
    UiImage image(f.device, f.art, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft,
                  kVirtualScreenWidth, kVirtualScreenHeight);
    // 16384 quads fill the first draw with 65536 vertices and 32768 triangles; the last quad
    // leaves 4 vertices and 2 triangles for the second.
    for (int i = 0; i < 16385; ++i)
        batch.AddImage(image);
    f.device->ClearLog();
    batch.Draw(f.device);
    EXPECT_EQ(LogLinesStartingWith(f.device->GetLog(), "Draw"),
              (std::vector<std::string>{"DrawIndexedPrimitiveUser TriangleList 0 65536 32768 Index16 24",
                                        "DrawIndexedPrimitiveUser TriangleList 0 4 2 Index16 24"}));
    batch.Clear();
    EXPECT_TRUE(batch.Empty());
}
} // namespace
