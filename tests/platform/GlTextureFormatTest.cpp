/*
 * Draws small quads through the GL graphics device, presents the frame and compares pixels read
 * back with colours worked out from the texture bytes. Most tests go through the same path: create
 * a managed texture, write it through a lock, bind it to stage 0, clear, draw, read. The two
 * helpers below fix the stage state and the quad geometry, so a wrong pixel points at upload,
 * sampling or filtering. Solid-coloured levels make the result independent of the exact sampling
 * position, except in the magnification check. One test creates its device by hand because it has
 * to change the context information first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/GlTestDevice.h"

namespace
{

// Seven packed floats, 28 bytes, in the order the vertex format reads them. The third coordinate w
// matters only when the format asks for three-component coordinates, as the cube test does.
// Elsewhere it is carried but skipped by the stride.
struct ScreenVertex
{
    float x, y, z, rhw;
    float u, v, w;
};

// Makes stage 0 output the texel itself, with no vertex colour mixed in, so a pixel can be
// compared directly with the texture's contents. Depth testing goes off because most tests here
// clear only the colour target.
void SelectTexture(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
}

// Covers size by size pixels from the top left corner while u and v run from 0 to 1, so size
// against the texture's width sets the texels per pixel and with it the mip level. An 8 texel
// texture on a quad of size 4 gives two texels per pixel, which is level 1.
void DrawTexturedQuad(GraphicsDevice* device, uint32_t size)
{
    const float s = static_cast<float>(size);
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, 0},
                                  {s, 0, 0.5f, 1, 1, 0, 0},
                                  {0, s, 0.5f, 1, 0, 1, 0},
                                  {s, s, 0.5f, 1, 1, 1, 0}};
    // This format declares two-float coordinates, so the stride passed below must be the full
    // vertex size to step over w.
    device->SetVertexFormat(Fvf::kXyzRhw | Fvf::kTex1);
    device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex));
}

} // namespace

TEST(GlTextureFormats, EveryUploadFormatSamplesAsItsTexelsSay)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    SelectTexture(gl.device);
    struct Row
    {
        PixelFormat format;
        std::vector<uint8_t> block; // one 4x4 level: bytes of the first texel, repeated
        uint32_t expected;
    };
    // Bytes are listed in memory order, lowest first. For A1R5G5B5, E0 83 reads as 0x83E0: alpha
    // bit 1, red 0, green 31, blue 0, which expands to 0xFF00FF00. The X8R8G8B8 row stores 0 in
    // its unused byte and still expects an opaque result, so that byte must not leak into alpha.
    const Row rows[] = {
        {PixelFormat::A8R8G8B8, {0x40, 0x80, 0xC0, 0xFF}, 0xFFC08040u},
        {PixelFormat::X8R8G8B8, {0x40, 0x80, 0xC0, 0x00}, 0xFFC08040u},
        {PixelFormat::R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {PixelFormat::A1R5G5B5, {0xE0, 0x83}, 0xFF00FF00u},
        {PixelFormat::A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FFu},
        {PixelFormat::L8, {0x80}, 0xFF808080u},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(PixelFormatName(row.format));
        DeviceTexture* texture = nullptr;
        ASSERT_EQ(gl.device->CreateTexture(4, 4, 1, 0, row.format, MemoryPool::Managed, &texture), kResultOk);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), kResultOk);
        auto* bytes = static_cast<uint8_t*>(locked.bits);
        // Rows are stepped by the returned pitch, which may be larger than the texels need. The
        // block size doubles as bytes per texel: 1 for L8, 2 for the 16-bit formats, 4 for the
        // 32-bit ones.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(bytes + y * locked.pitch + x * row.block.size(), row.block.data(),
                            row.block.size());
        texture->UnlockRect(0);
        gl.device->SetTexture(0, texture);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        DrawTexturedQuad(gl.device, 8);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        // All sixteen texels are equal, so neither the filter nor the sample position can change
        // the answer. The tolerance of 2 leaves room for rounding when narrow channels are widened
        // to 8 bits.
        EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 4, 4), row.expected, 2)) << ColorText(gl.Pixel(pixels, 4, 4));
        texture->Release();
    }
}

// Fills and draws the same texture twice. The second fill comes after the first draw has used the
// texture, so a stale GL copy would show up as red where blue is expected.
TEST(GlTextureFormats, BlockCompressedLevelsUploadAndRelockInPlace)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    SelectTexture(gl.device);
    for (const PixelFormat format : {PixelFormat::Dxt1, PixelFormat::Dxt3})
    {
        SCOPED_TRACE(PixelFormatName(format));
        DeviceTexture* texture = nullptr;
        ASSERT_EQ(gl.device->CreateTexture(8, 8, 1, 0, format, MemoryPool::Managed, &texture), kResultOk);
        // Rewrites the whole 8x8 level with one colour. The lambda has to return void because
        // ASSERT_EQ leaves the enclosing function with a plain return, which here is the lambda
        // and not the test.
        auto fill = [&](uint16_t color565)
        {
            LockedRect locked;
            ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), kResultOk);
            auto* bytes = static_cast<uint8_t*>(locked.bits);
            // A 4x4 block takes 8 bytes in DXT1. DXT3 puts 8 bytes of explicit alpha in front of
            // the same colour layout, making 16.
            const size_t blockBytes = format == PixelFormat::Dxt1 ? 8 : 16;
            // An 8x8 level is two blocks by two, and the pitch counts bytes per row of blocks, not
            // per row of texels.
            for (int row = 0; row < 2; ++row)
                for (int b = 0; b < 2; ++b)
                {
                    uint8_t* block = bytes + row * locked.pitch + b * blockBytes;
                    std::memset(block, 0, blockBytes);
                    // Four alpha bits per texel, all set, give full opacity. Moving the pointer on
                    // by 8 lets the colour writes below serve both formats.
                    if (format == PixelFormat::Dxt3)
                        std::memset(block, 0xFF, 8), block += 8; // explicit alpha: opaque
                    // Both end colours the same and every index 0: one solid colour.
                    std::memcpy(block, &color565, 2);
                    std::memcpy(block + 2, &color565, 2);
                }
            texture->UnlockRect(0);
        };
        fill(0xF800); // red
        gl.device->SetTexture(0, texture);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        DrawTexturedQuad(gl.device, 8);
        std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFFFF0000u);
        // The texture is not bound again, so unlocking alone has to carry the new blocks to the
        // next draw. No clear is needed either, since the quad covers the whole 8x8 target.
        fill(0x001F); // blue, after the first upload
        DrawTexturedQuad(gl.device, 8);
        pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFF0000FFu);
        texture->Release();
    }
}

// Gives each face its own colour, then looks up one direction per face. The component with the
// largest magnitude, together with its sign, picks the face.
TEST(GlTextureFormats, CubeFacesAreChosenByTheLookupDirection)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    SelectTexture(gl.device);
    DeviceCubeTexture* cube = nullptr;
    ASSERT_EQ(gl.device->CreateCubeTexture(2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &cube),
              kResultOk);
    const uint32_t faceColors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                    0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    for (uint32_t face = 0; face < 6; ++face)
    {
        LockedRect locked;
        ASSERT_EQ(cube->LockRect(static_cast<CubeFace>(face), 0, locked, nullptr, 0), kResultOk);
        for (int i = 0; i < 4; ++i)
            static_cast<uint32_t*>(locked.bits)[i] = faceColors[face];
        cube->UnlockRect(static_cast<CubeFace>(face), 0);
    }
    gl.device->SetTexture(0, cube);
    // Listed in face order: +X, -X, +Y, -Y, +Z, -Z. The 0.1 components stay well below the major
    // one, so (0.1, -1, 0.1) can land only on the fourth face, 0xFFFFFF00.
    const float directions[6][3] = {{1, 0.1f, 0.1f},  {-1, 0.1f, 0.1f}, {0.1f, 1, 0.1f},
                                    {0.1f, -1, 0.1f}, {0.1f, 0.1f, 1},  {0.1f, 0.1f, -1}};
    for (uint32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, 0},
                                {8, 0, 0.5f, 1, 0, 0, 0},
                                {0, 8, 0.5f, 1, 0, 0, 0},
                                {8, 8, 0.5f, 1, 0, 0, 0}};
        // All four corners get the same direction, so interpolation leaves it constant and every
        // pixel of the quad looks up the same point.
        for (ScreenVertex& v : quad)
        {
            v.u = directions[face][0];
            v.v = directions[face][1];
            v.w = directions[face][2];
        }
        // Widens coordinate set 0 to three floats, so w is read as the third component.
        // DrawTexturedQuad cannot be used here, since it sets a two-component format and its own
        // coordinates.
        gl.device->SetVertexFormat(Fvf::kXyzRhw | Fvf::kTex1 | Fvf::TexCoordSize3(0));
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 4, 4), faceColors[face]);
    }
    cube->Release();
}

// Nothing is drawn: a four-sample target is cleared and presented, and the colour has to come
// through the resolve unchanged. Checking two opposite corners shows that the resolve reaches
// across the full 16x16 area.
TEST(GlTextureFormats, MultisampledBackBufferResolvesOnPresent)
{
    GlTestDevice gl(16, 16, PixelFormat::D24S8, MultiSampleType::Samples4);
    REQUIRE_GL_DEVICE(gl);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF336699u, 1.0f, 0);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 0, 0), 0xFF336699u);
    EXPECT_EQ(gl.Pixel(pixels, 15, 15), 0xFF336699u);
}

TEST(GlTextureFormats, FiltersAndMipFiltersFollowTheStageStates)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    SelectTexture(gl.device);
    DeviceTexture* texture = nullptr;
    // A level count of 0 asks for the full chain, 4x4, 2x2 and 1x1. Those three levels match the
    // three entries of levelColors, which the fill loop indexes by level, so a larger texture
    // would need more colours.
    ASSERT_EQ(gl.device->CreateTexture(4, 4, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    const uint32_t levelColors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
    {
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), kResultOk);
        const uint32_t side = 4u >> level;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4,
                            &levelColors[level], 4);
        texture->UnlockRect(level);
    }
    gl.device->SetTexture(0, texture);
    struct Row
    {
        TextureFilter mip;
        uint32_t expected;
    };
    // The whole texture on one pixel: only a mip filter reaches the 1x1 level.
    const Row rows[] = {{TextureFilter::None, 0xFFFF0000u}, {TextureFilter::Point, 0xFF0000FFu}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.mip));
        gl.device->SetTextureStageState(0, TextureStageState::MipFilter, static_cast<uint32_t>(row.mip));
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        // Four texels fall on one pixel in each direction, and log2(4) = 2 selects the blue 1x1
        // level. With the mip filter off, sampling stays on level 0 and gives red.
        DrawTexturedQuad(gl.device, 1);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 0, 0), row.expected) << ColorText(gl.Pixel(pixels, 0, 0));
    }
    texture->Release();

    // Magnified, linear filtering blends neighbouring texels where point filtering does not.
    DeviceTexture* pair = nullptr;
    // A fatal failure inside a called function does not stop its caller. The wrapper ends the test
    // in that case, before pair is used.
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFF000000u, 0xFFFFFFFFu, pair));
    gl.device->SetTexture(0, pair);
    // Clamping keeps the outer edges from blending with the texel on the opposite side, as
    // wrapping would do under linear filtering.
    gl.device->SetTextureStageState(0, TextureStageState::AddressU,
                                    static_cast<uint32_t>(TextureAddress::Clamp));
    for (const TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
    {
        gl.device->SetTextureStageState(0, TextureStageState::MagFilter, static_cast<uint32_t>(filter));
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        DrawTexturedQuad(gl.device, 8);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        // Pixel centres sit on whole coordinates, so pixel 3 samples u = 3/8: a quarter of
        // the way from the black texel's centre to the white one's.
        const uint32_t nearMiddle = gl.Pixel(pixels, 3, 4) & 0xFFu;
        // With two texels across, u = 3/8 lies at 0.75 texels, 0.25 beyond the black centre at
        // 0.5. Linear filtering gives 0.25 * 255 = 63.75, hence 64 within 2. Point filtering takes
        // texel 0, which is black.
        if (filter == TextureFilter::Point)
            EXPECT_EQ(nearMiddle, 0u);
        else
            EXPECT_NEAR(static_cast<int>(nearMiddle), 64, 2);
    }
    pair->Release();
}

// Takes the decoding path on any machine by telling the device that the context has no compressed
// formats, whatever the driver reports.
TEST(GlTextureFormats, BlockLevelsDecodeInSoftwareWhenTheDriverLacksThem)
{
    std::unique_ptr<Window> window = Window::Create("no blocks", 8, 8, WindowFlag::kHidden);
    ASSERT_TRUE(window) << "no display: GL tests run under a virtual X server (xvfb-run); "
                        << Window::LastError();
    GlGraphicsSystem system;
    GlContextInfo info = system.GetContextInfo();
    // The flag has to be cleared before GlDevice::Create, which receives this changed local copy.
    // The window and the system are locals declared ahead of the device, so they outlive it until
    // the release at the end.
    info.compressedBlocks = false;
    PresentParameters params;
    params.backBufferWidth = 8;
    params.backBufferHeight = 8;
    params.deviceWindow = window.get();
    DeviceCreationParameters creation;
    creation.focusWindow = window.get();
    std::string error;
    GlDevice* device = GlDevice::Create(&system, info, creation, params, nullptr, error);
    ASSERT_NE(device, nullptr) << error;
    SelectTexture(device);
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, PixelFormat::Dxt1, MemoryPool::Managed, &texture), kResultOk);
    LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    // Both end colours are 0x07E0, low byte first, and the zero index bytes select the first one
    // for every texel. A 4x4 level is exactly one block, so no pitch is involved.
    const uint8_t green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(locked.bits, green, sizeof green);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    DrawTexturedQuad(device, 8);
    // Requested ahead of Present, because the frame read back below is the one being presented.
    device->KeepNextFrontBuffer();
    device->Present();
    std::vector<uint32_t> pixels;
    uint32_t w = 0;
    uint32_t h = 0;
    device->GetFrontBufferData(pixels, w, h);
    // Pixels are stored row by row, so (4, 4) is found with the width the read returned.
    EXPECT_EQ(pixels[4 * w + 4], 0xFF00FF00u);
    texture->Release();
    // The texture goes first, then the device is expected to report that no references remain.
    EXPECT_EQ(device->Release(), 0u);
}

// The expected answers depend on the renderer the test runs on, so they are computed from its name
// and its reported block support instead of being fixed. The drawing part then has to give the
// same colours on either path.
TEST(GlTextureFormats, ASoftwareRasteriserGetsBlockLevelsDecodedOnceAtUpload)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    const bool software = IsSoftwareRasteriser(gl.device->GetRenderer());
    const bool blocks = gl.system->GetContextInfo().compressedBlocks;
    for (const PixelFormat format : {PixelFormat::Dxt1, PixelFormat::Dxt2, PixelFormat::Dxt3})
    {
        SCOPED_TRACE(PixelFormatName(format));
        // Blocks go to the driver only if it supports them and is not a software rasteriser. With
        // block support on a software rasteriser, the expected value is therefore false.
        EXPECT_EQ(gl.device->SendsBlocks(format), blocks && !software);
    }
    // The no-blocks path has no decoder for these two: they stay as they are.
    EXPECT_EQ(gl.device->SendsBlocks(PixelFormat::Dxt5), blocks);
    EXPECT_EQ(gl.device->SendsBlocks(PixelFormat::Dxt4), blocks);
    EXPECT_FALSE(gl.device->SendsBlocks(PixelFormat::A8R8G8B8));

    // Every level arrives, decoded or not: a quad half the texture's size samples the second one.
    SelectTexture(gl.device);
    // Without a mip filter both quads would sample level 0, and the second level would go
    // unchecked.
    gl.device->SetTextureStageState(0, TextureStageState::MipFilter,
                                    static_cast<uint32_t>(TextureFilter::Point));
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(8, 8, 2, 0, PixelFormat::Dxt1, MemoryPool::Managed, &texture),
              kResultOk);
    const uint16_t colours[2] = {0xF800, 0x07E0}; // red, green
    for (uint32_t level = 0; level < 2; ++level)
    {
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), kResultOk);
        // Level 0 is 8x8, two blocks across. Level 1 is 4x4, a single block.
        const uint32_t blocksAcross = level == 0 ? 2 : 1;
        for (uint32_t row = 0; row < blocksAcross; ++row)
            for (uint32_t b = 0; b < blocksAcross; ++b)
            {
                uint8_t* block = static_cast<uint8_t*>(locked.bits) + row * locked.pitch + b * 8;
                std::memset(block, 0, 8);
                std::memcpy(block, &colours[level], 2);
                std::memcpy(block + 2, &colours[level], 2);
            }
        texture->UnlockRect(level);
    }
    gl.device->SetTexture(0, texture);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    // Eight texels on eight pixels is a ratio of 1, so level 0 and its red are sampled.
    DrawTexturedQuad(gl.device, 8);
    std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFFFF0000u);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    // Eight texels on four pixels is a ratio of 2, and log2(2) = 1 selects the green level. The
    // quad now covers just the top left 4x4 pixels, which is why the check moves to (2, 2).
    DrawTexturedQuad(gl.device, 4);
    pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 2, 2), 0xFF00FF00u);
    texture->Release();
}
