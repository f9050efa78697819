/*
 * Renders a cube texture through a real GL device and reads the frame back, to show that each
 * direction reaches the face it should. A six-colour DDS file is written and loaded, then drawn as
 * six strips side by side, one per face. This is repeated for an uncompressed and a
 * block-compressed format on the same device.
 */
#include "app/CubeTexture.h"

#include "platform/core/Paths.h"
#include "platform/image/SurfaceCodec.h"
#include "support/GlTestDevice.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

namespace
{
// The member order must match kDirectionFvf: a position already in screen space, then one
// three-part texture coordinate used as the lookup direction.
struct DirectionVertex
{
    float x, y, z, rhw;
    float u, v, w;
};
constexpr uint32_t kDirectionFvf = Fvf::kXyzRhw | Fvf::kTex1 | Fvf::TexCoordSize3(0);
} // namespace

// Six strips across the frame, each looking straight at one face of the cube.
TEST(CubeTextureGlTest, EachFaceSamplesItsOwnColour)
{
    // Listed in the same face order as directions: +X, -X, +Y, -Y, +Z, -Z. The channels are all 0
    // or 255, values that DXT1 end colours can hold exactly.
    const std::vector<uint32_t> faceColors = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00,
                                              0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    GlTestDevice gl(60, 8);
    REQUIRE_GL_DEVICE(gl);
    TempFolder folder;
    SetProgramDirectoryForTesting(folder.Path());
    for (uint32_t format : {surface::kA8R8G8B8, surface::kDxt1})
    {
        SCOPED_TRACE(format);
        CubeTexture cube;
        ASSERT_EQ(cube.Load(gl.device, folder.Write("SKY.DDS", DdsFileBytes(format, 4, 4, faceColors, true))),
                  kResultOk);
        gl.device->SetTexture(0, cube.GetCubeTexture());
        // Passes the texel straight to the output, so the pixel that is read back is the face
        // colour with nothing mixed in.
        gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                        static_cast<uint32_t>(TextureOp::SelectArg1));
        gl.device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
        gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
        gl.device->SetRenderState(RenderState::ZEnable, 0);
        gl.device->SetVertexFormat(kDirectionFvf);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        gl.device->BeginScene();
        for (int face = 0; face < 6; ++face)
        {
            const float x0 = float(face * 10), x1 = x0 + 10;
            const float* d = directions[face];
            // The four corners share one direction, so the whole strip samples a single point of
            // the face and the drawn area should have one colour.
            const DirectionVertex strip[4] = {{x0, 0, 0.5f, 1, d[0], d[1], d[2]},
                                              {x1, 0, 0.5f, 1, d[0], d[1], d[2]},
                                              {x0, 8, 0.5f, 1, d[0], d[1], d[2]},
                                              {x1, 8, 0.5f, 1, d[0], d[1], d[2]}};
            ASSERT_EQ(
                gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, strip, sizeof(DirectionVertex)),
                kResultOk);
        }
        gl.device->EndScene();
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        for (uint32_t face = 0; face < 6; ++face)
        {
            // Samples the middle of the strip, away from its edges; face 2 covers columns 20 to 29
            // and is read at column 25.
            const uint32_t seen = gl.Pixel(pixels, face * 10 + 5, 4);
            EXPECT_TRUE(ColorsNear(seen, faceColors[face], 2)) << "face " << face << ": " << ColorText(seen);
        }
        // Unbinds the texture while cube still exists, since cube is destroyed at the end of this
        // pass.
        gl.device->SetTexture(0, nullptr);
    }
    SetProgramDirectoryForTesting("");
}
