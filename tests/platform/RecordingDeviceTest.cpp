#include <gtest/gtest.h>

#include "tests/support/RecordingDevice.h"
#include "support/DeviceLog.h"

namespace
{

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
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF336699u, 1.0f, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::SrcBlend,
                           static_cast<uint32_t>(Blend::SrcAlpha)); // redundant, still logged
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device->SetTexture(0, texture);
    device->SetVertexFormat(0x144);
    device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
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
    EXPECT_TRUE(device->GetLog().empty());

    texture->Release();
    DeviceTexture* next = nullptr;
    device->CreateTexture(2, 2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &next);
    EXPECT_EQ(device->ResourceTag(next), "#3") << "a new resource at a reused address gets a new tag";
    next->Release();
    vb->Release();
    EXPECT_EQ(device->Release(), 0u);
}
