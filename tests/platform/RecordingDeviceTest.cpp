/*
 * Drives a device that keeps a text log of the calls made on it, and checks the wording of that
 * log, the tags given to resources and the cursor state it stores. Each test creates a standalone
 * device, makes a short run of calls, compares the log with expected lines, then releases its
 * resources before the device. Creating a texture is logged too, so a test that builds a picture
 * first has to clear the log before the calls it wants to compare.
 */
#include <gtest/gtest.h>

#include "support/DeviceLog.h"
#include "tests/support/RecordingDevice.h"

namespace
{

// Seven four-byte fields make 28 bytes. That size shows up in the expected log twice, as the
// stride 28 and as the buffer size 4 * 28 = 112, so a new field here changes both lines.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

} // namespace

TEST(RecordingDevice, LogsAShortDrawSequenceAsCalled)
{
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), Usage::kWriteOnly, 0x144,
                                         MemoryPool::Managed, &vb),
              kResultOk);

    device->BeginScene();
    // The two flags combine to the 3 in the log line; the depth of 1.0f is printed as a plain 1.
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF336699u, 1.0f, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // The log prints the state by name but its value as a number, which is why SrcAlpha appears as
    // 5.
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::SrcBlend,
                           static_cast<uint32_t>(Blend::SrcAlpha)); // redundant, still logged
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device->SetTexture(0, texture);
    device->SetVertexFormat(0x144);
    device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    // A strip of n triangles reads n + 2 vertices, so two triangles from vertex 0 read 0 to 3,
    // exactly the four in the buffer.
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    // Starting at vertex 1 this would read 1 to 4, past the last index of 3. The call is still
    // logged, with its failure code after the arrow.
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2); // one vertex too many
    device->EndScene();
    device->Present();

    EXPECT_TRUE(LogsEqual(device->TakeLog(), {
                                                 "CreateTexture 2x2 1 0x00000000 A8R8G8B8 1 #1",
                                                 "CreateVertexBuffer 112 0x00000008 0x00000144 1 #2",
                                                 "BeginScene",
                                                 "Clear 0 3 0xFF336699 1 0",
                                                 "SetRenderState AlphaBlendEnable 1",
                                                 "SetRenderState SrcBlend 5",
                                                 "SetRenderState SrcBlend 5",
                                                 "SetTextureStageState 0 ColorOp 2",
                                                 "SetTexture 0 #1",
                                                 "SetVertexFormat 0x00000144",
                                                 "SetStreamSource 0 #2 28",
                                                 "DrawPrimitive TriangleStrip 0 2",
                                                 "DrawPrimitive TriangleStrip 1 2 -> 0x8876086C",
                                                 "EndScene",
                                                 "Present",
                                             }));
    // TakeLog hands the lines over and leaves the log empty, so a later comparison starts afresh.
    EXPECT_TRUE(device->GetLog().empty());

    // The first texture goes before the next one is made, so that the allocator may hand out the
    // same address. Tags count creations: #1 was this texture, #2 the buffer, so the next is #3.
    texture->Release();
    DeviceTexture* next = nullptr;
    device->CreateTexture(2, 2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &next);
    EXPECT_EQ(device->ResourceTag(next), "#3") << "a new resource at a reused address gets a new tag";
    next->Release();
    vb->Release();
    // The device is released last; a count of 0 shows that nothing still holds a reference to it.
    EXPECT_EQ(device->Release(), 0u);
}

namespace
{
// A small A8R8G8B8 picture, each texel its own value, for the cursor tests.
DeviceTexture* CursorPicture(GraphicsDevice* device, uint32_t width, uint32_t height,
                             PixelFormat format = PixelFormat::A8R8G8B8)
{
    // The caller owns the returned reference and must release it; null means the texture could not
    // be created.
    DeviceTexture* texture = nullptr;
    if (Failed(device->CreateTexture(width, height, 1, 0, format, MemoryPool::Managed, &texture)))
        return nullptr;
    LockedRect locked;
    if (Succeeded(texture->LockRect(0, locked, nullptr, 0)))
    {
        // Rows are stepped by the locked pitch, which may be larger than width * 4. Texel (3, 1)
        // gets 0xFF000103. Both formats used here have 32-bit texels, so the same write suits
        // either.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] =
                    0xFF000000u | (y << 8) | x;
        texture->UnlockRect(0);
    }
    return texture;
}
} // namespace

TEST(RecordingDevice, CursorCallsAreKeptAndLogged)
{
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    DeviceTexture* picture = CursorPicture(device, 4, 2);
    ASSERT_NE(picture, nullptr);
    // Building the picture has already logged its creation; without this the four expected lines
    // would not match.
    device->ClearLog();
    EXPECT_EQ(device->SetCursorProperties(1, 1, picture), kResultOk);
    device->SetCursorPosition(12, -3, 0);
    // The return value is the visibility before the call: hidden at first, then shown when the
    // second call hides it again.
    EXPECT_FALSE(device->ShowCursor(true));
    EXPECT_TRUE(device->ShowCursor(false));
    const std::vector<std::string> expected = {"SetCursorProperties 1 1", "SetCursorPosition 12 -3 0",
                                               "ShowCursor 1", "ShowCursor 0"};
    EXPECT_EQ(device->GetLog(), expected);
    const BasicDevice::CursorState& cursor = device->GetCursor();
    EXPECT_EQ(cursor.width, 4u);
    EXPECT_EQ(cursor.height, 2u);
    ASSERT_EQ(cursor.pixels.size(), 8u);
    // Pixels are kept row by row without padding, so index 1 * 4 + 3 = 7 is texel (3, 1).
    EXPECT_EQ(cursor.pixels[1 * 4 + 3], 0xFF000103u);
    EXPECT_EQ(cursor.x, 12);
    EXPECT_EQ(cursor.y, -3);
    EXPECT_FALSE(cursor.shown);

    // No picture, a hot spot outside it, a layout without alpha: refused, the old cursor kept.
    DeviceTexture* opaque = CursorPicture(device, 4, 4, PixelFormat::X8R8G8B8);
    EXPECT_NE(device->SetCursorProperties(0, 0, nullptr), kResultOk);
    // The picture is 4 wide, so its columns run from 0 to 3 and a hot spot at x = 4 is just
    // outside.
    EXPECT_NE(device->SetCursorProperties(4, 0, picture), kResultOk);
    EXPECT_NE(device->SetCursorProperties(0, 0, opaque), kResultOk);
    EXPECT_EQ(device->GetCursor().width, 4u);
    // The refused opaque picture is 4 x 4, so a height still at 2 shows that it did not replace
    // the old cursor.
    EXPECT_EQ(device->GetCursor().height, 2u);
    opaque->Release();
    picture->Release();
    device->Release();
}
