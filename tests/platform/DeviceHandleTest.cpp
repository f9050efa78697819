#include "platform/device/DeviceHandle.h"

#include "tests/support/NullDevice.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

// Every live resource holds a device reference, so the device's count shows what a
// handle still holds.
uint32_t DeviceReferences(GraphicsDevice* device)
{
    device->AddRef();
    return device->Release();
}

TEST(DeviceHandleTest, ReleasesOnDestructionDropAndReceiveAndFollowsMoves)
{
    NullDevice* device = NullDevice::CreateStandalone();
    ASSERT_EQ(DeviceReferences(device), 1u);
    {
        DeviceHandle<VertexBuffer> buffer;
        ASSERT_EQ(device->CreateVertexBuffer(64, 0, Fvf::kXyz, MemoryPool::Managed, buffer.Receive()),
                  kResultOk);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(DeviceReferences(device), 2u);

        DeviceHandle<VertexBuffer> moved = std::move(buffer);
        EXPECT_FALSE(buffer);
        EXPECT_TRUE(moved);
        EXPECT_EQ(DeviceReferences(device), 2u);

        // An invalidate drops the object; a restore makes it again in the same handle.
        moved.Drop();
        EXPECT_FALSE(moved);
        EXPECT_EQ(DeviceReferences(device), 1u);
        ASSERT_EQ(device->CreateVertexBuffer(64, 0, Fvf::kXyz, MemoryPool::Default, moved.Receive()),
                  kResultOk);
        EXPECT_EQ(DeviceReferences(device), 2u);

        // Receiving into a full handle gives the old object back first.
        ASSERT_EQ(device->CreateVertexBuffer(32, 0, Fvf::kXyz, MemoryPool::Default, moved.Receive()),
                  kResultOk);
        EXPECT_EQ(DeviceReferences(device), 2u);

        DeviceHandle<DeviceTexture> texture;
        ASSERT_EQ(
            device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, texture.Receive()),
            kResultOk);
        EXPECT_EQ(DeviceReferences(device), 3u);
        // Assigning over a full handle gives its object back.
        texture = DeviceHandle<DeviceTexture>();
        EXPECT_EQ(DeviceReferences(device), 2u);
    }
    EXPECT_EQ(DeviceReferences(device), 1u);
    EXPECT_EQ(device->Release(), 0u);
}

} // namespace
