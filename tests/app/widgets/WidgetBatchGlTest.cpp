// Name plates drawn for real, once plate by plate and once in the batched layers the interface draws them
// in: the two pictures must be the same to the last pixel, overlaps and odd positions included.
#include "app/widgets/WidgetBatch.h"

#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/OverlayPass.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "support/GlTestDevice.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A name with its backdrop. The unique pointers make a plate movable but not copyable, and keep
// both widgets at a fixed address when the vector grows.
struct Plate
{
    std::unique_ptr<TextLabel> label;
    std::unique_ptr<UiImage> backdrop;
};

class WidgetBatchGlTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_GL_DEVICE(gl);
        // Glyph cells of stripes and a backdrop that is not one colour, so a quad a texel out shows.
        folder.Write("font.png", PngFileBytes(MakeImage(256, 256, true,
                                                        [](uint32_t x, uint32_t y)
                                                        {
                                                            const uint32_t a = (x + y) % 5 == 0 ? 0x40 : 0xE0;
                                                            // Red and green vary from texel to texel and alpha
                                                            // drops on every fifth diagonal, so a shifted glyph
                                                            // changes both colour and blending.
                                                            return a << 24 | (x * 37 % 256) << 16 |
                                                                   (y * 11 % 256) << 8 | 0x80;
                                                        })));
        folder.Write("shadow.png", PngFileBytes(MakeImage(32, 32, true,
                                                          [](uint32_t x, uint32_t y)
                                                          { return (0x60u + x * 4) << 24 | y * 8; })));
        fontTexture = FromId<Material>(cache->AddTexture(gl.device, "font.png", "", false, false));
        shadow = FromId<Material>(cache->AddTexture(gl.device, "shadow.png", "", false, false));
        // Ends the setup if either texture failed to load, before a plate can be built on a null
        // material.
        ASSERT_TRUE(fontTexture && shadow);
        // Widths cycle through 7 to 11, so glyphs advance unevenly and a misplaced one is not
        // hidden by a regular grid.
        for (uint32_t i = 0; i < font.glyphWidths.size(); ++i)
            font.glyphWidths[i] = 7 + static_cast<int>(i % 5);
        font.spacing = -4.0f;
        font.extraWidth = 4;
        font.lineHeight = 24.0f;
    }

    // Releases the cache while the device and settings it was given still exist. The Material
    // pointers came from it and must not be used afterwards.
    void TearDown() override { cache.reset(); }

    Plate MakePlate(const char* text, float x, float y, bool highlighted)
    {
        Plate plate;
        plate.label =
            std::make_unique<TextLabel>(gl.device, fontTexture, &font, text, x, y, 0.75f, highlighted,
                                        TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
        // The label is centred on x, so its lower bound is an offset from x, and the sum is the
        // left edge of the text. The label therefore has to be built before the backdrop that is
        // sized from it.
        const float left = x + plate.label->GetBoundsMin().x;
        // Starts 3 units before the text and is 6 larger in each direction, which leaves a margin
        // of 3 on all sides.
        plate.backdrop = std::make_unique<UiImage>(
            gl.device, shadow, left - 3.0f, y - 3.0f, plate.label->GetTextWidth() + 6.0f,
            plate.label->GetTextHeight() + 6.0f, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth,
            kVirtualScreenHeight);
        return plate;
    }

    // Draws the same plates in one of two ways within identical frame setup and returns the
    // pixels, so that only the grouping of the draws can make a difference.
    std::vector<uint32_t> Draw(const std::vector<Plate>& plates, bool batched)
    {
        BeginClearedFrame(gl.device, gl.width, gl.height);
        SetOverlayTransforms(gl.device);
        SetOverlayStates(gl.device);
        if (!batched)
            for (const Plate& plate : plates)
            {
                // The reference order: each backdrop goes under its own text but over the plates
                // drawn before it.
                plate.backdrop->Render(gl.device);
                plate.label->Render(gl.device);
            }
        else
        {
            // A plate is layered by the union of its two boxes, because the backdrop and the text
            // of different plates could otherwise still cross within one layer.
            std::vector<WidgetBox> boxes;
            for (const Plate& plate : plates)
                boxes.push_back(Union(BoxOf(*plate.backdrop), BoxOf(*plate.label)));
            const std::vector<uint32_t> layers = OverlapLayers(boxes);
            // Ascending layers keep later plates on top of earlier ones they overlap. The number
            // of plates bounds the number of layers, and a layer that holds no plate just leaves
            // both batches empty.
            for (uint32_t layer = 0; layer < plates.size(); ++layer)
            {
                WidgetBatch backdrops;
                WidgetBatch texts;
                for (size_t i = 0; i < plates.size(); ++i)
                    if (layers[i] == layer)
                    {
                        backdrops.AddImage(*plates[i].backdrop);
                        texts.AddLabel(*plates[i].label);
                    }
                // Plates in one layer do not overlap, so drawing its backdrops together and then
                // its texts gives the same picture as alternating them. The texture is bound here
                // because a batch gathers widgets without being told which texture they use.
                BindWidgetTexture(gl.device, shadow);
                backdrops.Draw(gl.device);
                BindWidgetTexture(gl.device, fontTexture);
                texts.Draw(gl.device);
            }
        }
        EndOverlayStates(gl.device);
        gl.device->EndScene();
        return gl.PresentAndRead();
    }

    // Declaration order matters: settings are built from the hardware and folder, and the cache
    // from the settings and folder, so each must follow what it uses.
    GlTestDevice gl{512, 384};
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    Material* fontTexture = nullptr;
    Material* shadow = nullptr;
    BitmapFont font;
};

TEST_F(WidgetBatchGlTest, PlatesInLayersDrawTheSamePictureAsPlateByPlate)
{
    std::vector<Plate> plates;
    // A crowd where later plates cover earlier ones, one standing alone, two lines, a highlighted name and
    // positions between pixels.
    plates.push_back(MakePlate("Broadsword", 200.0f, 200.0f, false));
    // The fractional positions make rounding count: a batch that placed vertices even slightly
    // differently from single drawing could pick other texels.
    plates.push_back(MakePlate("Iron-Bound Chest", 230.3f, 210.6f, true));
    plates.push_back(MakePlate("Ring Mail", 700.5f, 90.25f, false));
    plates.push_back(MakePlate("Spring of\nWellness", 260.7f, 204.1f, false));
    plates.push_back(MakePlate("3 gold", 180.1f, 215.9f, false));
    plates.push_back(MakePlate("Ember Blade", 699.9f, 500.4f, true));
    // Both pictures come from the same widget objects, so a difference cannot stem from how the
    // plates were built.
    const std::vector<uint32_t> oneByOne = Draw(plates, false);
    const std::vector<uint32_t> layered = Draw(plates, true);
    // The loop below indexes both pictures by the size of the first, so unequal sizes must stop
    // the test.
    ASSERT_EQ(oneByOne.size(), layered.size());
    size_t differing = 0;
    size_t drawn = 0;
    for (size_t i = 0; i < oneByOne.size(); ++i)
    {
        differing += oneByOne[i] != layered[i];
        // Counts pixels that are not opaque black, the background of the frame.
        drawn += oneByOne[i] != 0xFF000000u;
    }
    EXPECT_EQ(differing, 0u);
    // Two blank pictures would also be equal; this makes sure that there was something to compare.
    EXPECT_GT(drawn, 1000u) << "the plates drew nothing to compare";
}
} // namespace
