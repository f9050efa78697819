/*
 * Drives an in-memory graphics device through its public calls and checks both that good calls
 * work and that ranges, formats, enums and call orders outside the rules are refused. The fixture
 * tests start from a fresh standalone device, create resources through it, release them and leave
 * the device's last reference to the fixture. Since calls report by result code, a refusal is
 * tested with Succeeded, and out parameters, the viewport and the counters are read afterwards to
 * see what the call left behind. One test does without the fixture: it builds a graphics system
 * from a configuration and creates its own device there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "tests/support/NullDevice.h"

namespace
{

// Owns one device reference for a test.
struct NullDeviceFixture : ::testing::Test
{
    // Googletest constructs a new fixture object for each test, so states, lights and counters set
    // by one test don't reach the next. The destructor gives back this reference, so a test must
    // not release the device more often than it adds references itself.
    NullDevice* device = NullDevice::CreateStandalone();
    ~NullDeviceFixture() override { device->Release(); }
};

using NullDeviceBuffers = NullDeviceFixture;
using NullDeviceTextures = NullDeviceFixture;
using NullDeviceDraws = NullDeviceFixture;
using NullDeviceStates = NullDeviceFixture;

} // namespace

// The 96 bytes hold four 24-byte vertices. A size of 0 asks for everything from the offset to the
// end, which is why {0, 0} succeeds while {96, 0}, with no bytes remaining, fails.
TEST_F(NullDeviceBuffers, LocksInsideTheBufferSucceedAndOutsideFail)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, Usage::kWriteOnly, 0x142, MemoryPool::Managed, &vb), kResultOk);
    struct Case
    {
        uint32_t offset;
        uint32_t size;
        bool ok;
    };
    // In the last row 0xFFFFFFF0 + 0x20 comes to 0x10 in 32 bits. A check that simply compared
    // that sum with 96 would accept it, so this row catches a range test that overflows.
    const Case cases[] = {
        {0, 0, true},               // whole buffer
        {0, 96, true},              // whole buffer, by size
        {24, 48, true},             // middle
        {72, 24, true},             // last vertex exactly
        {72, 25, false},            // one byte past the end
        {97, 0, false},             // offset past the end
        {96, 0, false},             // nothing left to lock
        {0xFFFFFFF0u, 0x20, false}, // wraps around 32 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        // Starts as a non-null dummy so that the null check below proves the failed lock wrote to
        // the pointer. Starting from nullptr would let a lock that ignores it pass.
        uint8_t* data = reinterpret_cast<uint8_t*>(1);
        const HResult result = vb->Lock(c.offset, c.size, &data, 0);
        EXPECT_EQ(Succeeded(result), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(data, vb->GetData() + c.offset);
            // The rows share one buffer, so it has to be unlocked here; otherwise the next good
            // row would fail as a second lock.
            EXPECT_EQ(vb->Unlock(), kResultOk);
        }
        else
        {
            EXPECT_EQ(data, nullptr);
        }
    }
    vb->Release();
}

// Lock and Unlock must come in pairs: an unlock with no lock open fails, and so does a lock while
// one is open. The refused second lock must leave the first one standing, which the successful
// Unlock after it shows.
TEST_F(NullDeviceBuffers, DoubleLockAndStrayUnlockFail)
{
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, PixelFormat::Index16, MemoryPool::Managed, &ib), kResultOk);
    uint8_t* data = nullptr;
    EXPECT_FALSE(Succeeded(ib->Unlock()));
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), kResultOk);
    uint8_t* second = nullptr;
    EXPECT_FALSE(Succeeded(ib->Lock(0, 0, &second, 0)));
    EXPECT_EQ(ib->Unlock(), kResultOk);
    EXPECT_EQ(ib->GetDesc().size, 12u);
    ib->Release();
    // After the Release above, ib still holds the old address. The refused creation, with a colour
    // format where an index format is needed, must therefore overwrite it with null, so that a
    // caller can't go on using a stale pointer.
    EXPECT_FALSE(
        Succeeded(device->CreateIndexBuffer(12, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &ib)));
    EXPECT_EQ(ib, nullptr);
}

// Fills a managed buffer, resets the device to another back buffer size and reads the bytes
// through GetData without a new lock. The largest value written is 15 * 3 = 45, so nothing is cut
// off by the cast to a byte.
TEST_F(NullDeviceBuffers, ContentsSurviveAReset)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, Fvf::kXyz, MemoryPool::Managed, &vb), kResultOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kResultOk);
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i * 3);
    vb->Unlock();
    // Copying the current parameters keeps everything but the back buffer size the same across the
    // reset.
    PresentParameters params = device->GetPresentParameters();
    params.backBufferWidth = 320;
    params.backBufferHeight = 200;
    ASSERT_EQ(device->Reset(params), kResultOk);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(vb->GetData()[i], i * 3);
    // Nobody set a viewport here, so 320 by 200 can only come from Reset fitting it to the new
    // back buffer.
    DeviceViewport viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 320u);
    EXPECT_EQ(viewport.height, 200u);
    vb->Release();
}

// A level count of 0 asks for the full chain. The larger side sets its length: 16, 8, 4, 2, 1
// makes five levels, while the height reaches 1 at level 2 and is held there instead of halving to
// 0.
TEST_F(NullDeviceTextures, FullChainLevelsHalveDownToOne)
{
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    const uint32_t widths[] = {16, 8, 4, 2, 1};
    const uint32_t heights[] = {4, 2, 1, 1, 1};
    for (uint32_t level = 0; level < 5; ++level)
    {
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(level, desc), kResultOk);
        EXPECT_EQ(desc.width, widths[level]);
        EXPECT_EQ(desc.height, heights[level]);
        EXPECT_EQ(desc.format, PixelFormat::A8R8G8B8);
    }
    SurfaceDesc desc;
    // Levels count from 0, so 5 is the first index past the chain.
    EXPECT_FALSE(Succeeded(texture->GetLevelDesc(5, desc)));
    texture->Release();
}

// A rectangle is given as left, top, right, bottom, with right and bottom exclusive. That lets {2,
// 3, 4, 8} end exactly on the lower edge of the 8 by 8 level.
TEST_F(NullDeviceTextures, LockRectanglesAreCheckedAgainstTheLevel)
{
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    LockedRect locked;
    const DeviceRect inside{2, 3, 4, 8};
    ASSERT_EQ(texture->LockRect(0, locked, &inside, 0), kResultOk);
    EXPECT_EQ(locked.pitch, 32);
    const TextureLevel* level = texture->GetLevel(0, 0);
    // The pointer goes to the rectangle's first texel, not to the start of the level: three rows
    // of 32 bytes plus two texels of 4 bytes is offset 104. The pitch stays that of the full
    // level, 8 * 4 = 32, however narrow the rectangle.
    EXPECT_EQ(static_cast<const uint8_t*>(locked.bits), level->bytes.data() + 3 * 32 + 2 * 4);
    EXPECT_FALSE(Succeeded(texture->LockRect(0, locked, nullptr, 0))) << "a level locks once at a time";
    EXPECT_EQ(texture->UnlockRect(0), kResultOk);
    // In order: right edge 9 on a level 8 wide, a negative left edge, zero width, and a bottom
    // above the top. The level was unlocked just before, so these fail for their shape and not
    // because a lock is open.
    const DeviceRect bad[] = {{0, 0, 9, 1}, {-1, 0, 1, 1}, {3, 3, 3, 4}, {0, 5, 1, 4}};
    for (const DeviceRect& rect : bad)
        EXPECT_FALSE(Succeeded(texture->LockRect(0, locked, &rect, 0)));
    // The texture was created with one level, so level 1 doesn't exist.
    EXPECT_FALSE(Succeeded(texture->LockRect(1, locked, nullptr, 0)));
    texture->Release();
}

// In Dxt1 a block covers 4 by 4 texels in 8 bytes, so pitch and offsets are counted in blocks, and
// rectangle edges have to fall on the block grid.
TEST_F(NullDeviceTextures, BlockLevelsLockByWholeBlocks)
{
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, PixelFormat::Dxt1, MemoryPool::Managed, &texture),
              kResultOk);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), kResultOk);
    EXPECT_EQ(locked.pitch, 32); // four 8-byte blocks
    texture->UnlockRect(0);
    // Left 4 is block column 1 and top 8 is block row 2, which gives byte offset 2 * 32 + 1 * 8 =
    // 72.
    const DeviceRect aligned{4, 8, 8, 12};
    ASSERT_EQ(texture->LockRect(0, locked, &aligned, 0), kResultOk);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.bits), texture->GetLevel(0, 0)->bytes.data() + 2 * 32 + 8);
    texture->UnlockRect(0);
    // Left edge 2 falls inside a block, and there is no byte address for half a block.
    const DeviceRect offGrid{2, 0, 8, 4};
    EXPECT_FALSE(Succeeded(texture->LockRect(0, locked, &offGrid, 0)));
    SurfaceDesc desc;
    // The chain is 16, 8, 4, 2, 1, so level 4 is the 1x1 one. Its size is rounded up to one block
    // and not computed as a fraction of 8 bytes.
    texture->GetLevelDesc(4, desc); // 1x1 still takes a whole block
    EXPECT_EQ(desc.size, 8u);
    texture->Release();
}

// Follows a render target through creation, a refused lock and one begin/end pair. The same
// creation is tried in both pools, so the pool alone decides between failure and success.
TEST_F(NullDeviceTextures, RenderTargetsAreNotLockableAndNeedTheDefaultPool)
{
    DeviceTexture* target = nullptr;
    EXPECT_FALSE(Succeeded(device->CreateTexture(64, 64, 1, Usage::kRenderTarget, PixelFormat::X8R8G8B8,
                                                 MemoryPool::Managed, &target)));
    ASSERT_EQ(device->CreateTexture(64, 64, 1, Usage::kRenderTarget, PixelFormat::X8R8G8B8,
                                    MemoryPool::Default, &target),
              kResultOk);
    LockedRect locked;
    EXPECT_FALSE(Succeeded(target->LockRect(0, locked, nullptr, 0)));
    ASSERT_EQ(device->BeginRenderTarget(target, PixelFormat::D16), kResultOk);
    // Beginning a render target moves the viewport to the target's size, and ending it returns to
    // the 640-wide back buffer. Code that sets its own viewport has to do so after these calls.
    DeviceViewport viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 64u);
    EXPECT_FALSE(Succeeded(device->BeginRenderTarget(target, PixelFormat::D16))) << "no nesting";
    ASSERT_EQ(device->EndRenderTarget(), kResultOk);
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 640u);
    // The pair is already closed, so a second end has nothing to finish.
    EXPECT_FALSE(Succeeded(device->EndRenderTarget()));
    target->Release();
}

// Each call breaks one rule: zero width, more levels than the size allows (4 by 4 has three: 4, 2,
// 1), no usable format, and a width over the limit. None of them may leave a texture behind.
TEST_F(NullDeviceTextures, BadSizesAndFormatsAreRefused)
{
    DeviceTexture* texture = nullptr;
    EXPECT_FALSE(
        Succeeded(device->CreateTexture(0, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture)));
    EXPECT_FALSE(
        Succeeded(device->CreateTexture(4, 4, 4, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture)));
    EXPECT_FALSE(
        Succeeded(device->CreateTexture(4, 4, 1, 0, PixelFormat::Unknown, MemoryPool::Managed, &texture)));
    EXPECT_FALSE(Succeeded(
        device->CreateTexture(100000, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture)));
    EXPECT_EQ(texture, nullptr);
}

// Binding a texture doesn't keep it alive, while a live texture does hold a reference on the
// device. Releasing the texture while bound to stage 1 must therefore clear that stage, or the
// device would be left with a dangling pointer.
TEST_F(NullDeviceTextures, AReleasedTextureUnbindsItselfAndTheDeviceCountsItsReferences)
{
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    ASSERT_EQ(device->SetTexture(1, texture), kResultOk);
    EXPECT_EQ(device->GetLiveResourceCount(), 1u);
    EXPECT_EQ(device->AddRef(), 3u); // ours, the texture's, this one
    EXPECT_EQ(device->Release(), 2u);
    texture->Release();
    // A non-null dummy, so that reading null afterwards shows GetTexture really reported an empty
    // stage.
    DeviceBaseTexture* bound = reinterpret_cast<DeviceBaseTexture*>(1);
    device->GetTexture(1, bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(device->GetLiveResourceCount(), 0u);
}

namespace
{

// Takes 12 + 4 + 8 = 24 bytes. The draws pass this size as their stride, and the buffers below are
// sized in multiples of it, so a new field changes both together.
struct Vertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

} // namespace

// Four vertices and six indices are the limits here. Refused draws are mixed with good ones on the
// same buffers, and the draw count at the end confirms that the refused ones weren't counted.
TEST_F(NullDeviceDraws, DrawsMustStayInsideTheirBuffers)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(Vertex), 0, 0x142, MemoryPool::Managed, &vb), kResultOk);
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, PixelFormat::Index16, MemoryPool::Managed, &ib), kResultOk);
    uint8_t* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();

    device->SetVertexFormat(0x142);
    EXPECT_FALSE(Succeeded(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1))) << "no stream yet";
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetIndices(ib, 0);
    // A strip of n triangles reads n + 2 vertices, so two triangles use exactly the four there
    // are. Three would need five, which is refused below.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    // A list reads three vertices per triangle: starting at 1 it touches 1 to 3 and fits, starting
    // at 2 it would touch vertex 4 and fails.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 1, 1), kResultOk);
    EXPECT_FALSE(Succeeded(device->DrawPrimitive(PrimitiveType::TriangleList, 2, 1)));
    EXPECT_FALSE(Succeeded(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 3)));
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kResultOk);
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer ends at 5.
    EXPECT_FALSE(Succeeded(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 3, 2)));
    device->SetIndices(ib, 1); // index 3 + 1 is past the last vertex
    EXPECT_FALSE(Succeeded(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2)));
    device->SetIndices(ib, 0);
    vb->Lock(0, 0, &data, 0);
    EXPECT_FALSE(Succeeded(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1))) << "buffer is locked";
    vb->Unlock();
    device->SetStreamSource(0, vb, 8); // stride shorter than the vertex
    EXPECT_FALSE(Succeeded(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1)));
    // The three are the strip, the list starting at vertex 1 and the first indexed draw.
    EXPECT_EQ(device->GetDrawCount(), 3u);
    vb->Release();
    ib->Release();
}

// The index buffer keeps a lowest and highest index that the draw check can use. This test
// rewrites the buffer in part and in full, to see that those bounds keep up with its contents and
// that they don't cause a good draw to be refused.
TEST_F(NullDeviceDraws, IndexBoundsFollowEveryRelockAndAStrayIndexIsStillRefused)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(Vertex), 0, 0x142, MemoryPool::Managed, &vb), kResultOk);
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, PixelFormat::Index16, MemoryPool::Managed, &ib), kResultOk);
    device->SetVertexFormat(0x142);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetIndices(ib, 0);
    // Takes its position in indices and converts it to bytes, two per index. A failed ASSERT_EQ
    // returns from this lambda only, so the test itself would carry on; for the same reason the
    // lambda must return void.
    auto write = [&](uint32_t first, std::initializer_list<uint16_t> values)
    {
        uint8_t* data = nullptr;
        ASSERT_EQ(ib->Lock(first * 2, static_cast<uint32_t>(values.size() * 2), &data, 0), kResultOk);
        std::memcpy(data, values.begin(), values.size() * 2);
        ib->Unlock();
    };
    write(0, {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(ib->GetHighestIndex(), 3u);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kResultOk);
    // A partial relock writing past the vertices: the triangle holding it is refused, the
    // other still draws (its own indices are looked at once the bounds no longer fit).
    write(4, {9});
    // The buffer now reads 0, 1, 2, 2, 9, 3. Starting at index 3 gives the triangle 2, 9, 3, which
    // leaves the four vertices; starting at 0 gives 0, 1, 2, which doesn't.
    EXPECT_FALSE(Succeeded(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 3, 1)));
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 1), kResultOk);
    // Reading the buffer back changes nothing; writing it whole makes the bounds exact.
    uint8_t* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, LockFlag::kReadOnly), kResultOk);
    ib->Unlock();
    EXPECT_EQ(ib->GetHighestIndex(), 9u);
    // The 9 is gone after this, so the highest index has to fall back to 3. Bounds that could only
    // widen would still say 9.
    write(0, {3, 2, 1, 1, 2, 0});
    EXPECT_EQ(ib->GetLowestIndex(), 0u);
    EXPECT_EQ(ib->GetHighestIndex(), 3u);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kResultOk);
    EXPECT_EQ(device->GetDrawCount(), 3u);
    vb->Release();
    ib->Release();
}

// These draws take vertices and indices straight from the caller's memory, with no buffer to
// measure. The declared count of 3 is the limit instead: index 2 is the last one allowed, and the
// 3 in the bad list is refused.
TEST_F(NullDeviceDraws, IndexedDrawsFromMemoryStayInsideTheDeclaredVertices)
{
    const Vertex vertices[3] = {};
    const uint16_t good[3] = {0, 1, 2};
    const uint16_t bad[3] = {0, 1, 3};
    device->SetVertexFormat(0x142);
    EXPECT_EQ(device->DrawIndexedPrimitiveUser(PrimitiveType::TriangleList, 0, 3, 1, good,
                                               PixelFormat::Index16, vertices, sizeof(Vertex)),
              kResultOk);
    EXPECT_FALSE(Succeeded(device->DrawIndexedPrimitiveUser(PrimitiveType::TriangleList, 0, 3, 1, bad,
                                                            PixelFormat::Index16, vertices, sizeof(Vertex))));
    EXPECT_FALSE(
        Succeeded(device->DrawPrimitiveUser(PrimitiveType::TriangleList, 1, nullptr, sizeof(Vertex))));
    EXPECT_EQ(device->DrawPrimitiveUser(PrimitiveType::TriangleList, 0, vertices, sizeof(Vertex)), kResultOk)
        << "nothing to draw is not an error";
}

// Resetting with unchanged parameters still has to restore the states. Each value set first
// differs from the default expected later, so a reset that did nothing would be noticed.
TEST_F(NullDeviceStates, ResetPutsStatesBackToTheirDefaults)
{
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    device->SetTextureStageState(1, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Add));
    device->SetTransform(TransformType::View, MatrixTranslation(1, 2, 3));
    device->LightEnable(9, true);
    PresentParameters params = device->GetPresentParameters();
    ASSERT_EQ(device->Reset(params), kResultOk);
    uint32_t value = 0;
    device->GetRenderState(RenderState::CullMode, value);
    EXPECT_EQ(value, static_cast<uint32_t>(Cull::CounterClockwise));
    device->GetTextureStageState(1, TextureStageState::ColorOp, value);
    EXPECT_EQ(value, static_cast<uint32_t>(TextureOp::Disable));
    Matrix view;
    device->GetTransform(TransformType::View, view);
    // The translation's x goes into row 3, column 0, so this element was 1 before the reset and is
    // 0 in the restored matrix.
    EXPECT_EQ(view.m[3][0], 0.0f);
    bool enabled = true;
    // Reset forgets the light altogether: asking about light 9 is now an error, not a "disabled"
    // answer.
    EXPECT_FALSE(Succeeded(device->GetLightEnable(9, enabled)));
}

// Enabling a light that was never set creates it with default values: directional, white, shining
// along +z. Index 12 shows that eight is no limit on the index, though there is an upper bound, as
// 1 << 30 is refused.
TEST_F(NullDeviceStates, LightsBeyondEightAndNeverSetLightsGetTheDefaultLight)
{
    ASSERT_EQ(device->LightEnable(12, true), kResultOk);
    DeviceLight light;
    ASSERT_EQ(device->GetLight(12, light), kResultOk);
    EXPECT_EQ(light.type, LightType::Directional);
    EXPECT_EQ(light.diffuse.r, 1.0f);
    EXPECT_EQ(light.direction.z, 1.0f);
    bool enabled = false;
    device->GetLightEnable(12, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(Succeeded(device->LightEnable(1u << 30, true))) << "a garbage index allocates nothing";
    DeviceLight badType;
    badType.type = static_cast<LightType>(7);
    EXPECT_FALSE(Succeeded(device->SetLight(0, badType)));
}

// Values past the end of an enum, the stage index 8 and impossible viewports must all be turned
// away with an error. Scene calls have to alternate, beginning with BeginScene.
TEST_F(NullDeviceStates, BadEnumsAndViewportsAreRefused)
{
    EXPECT_FALSE(Succeeded(device->SetRenderState(RenderState::Count, 1)));
    EXPECT_FALSE(Succeeded(device->SetTextureStageState(8, TextureStageState::ColorOp, 1)));
    EXPECT_FALSE(Succeeded(device->SetTransform(static_cast<TransformType>(5), MatrixIdentity())));
    // These break one rule each on a 640 by 480 back buffer: one pixel too wide, zero width, and a
    // near depth of 0.5 beyond the far depth of 0.2.
    EXPECT_FALSE(Succeeded(device->SetViewport({0, 0, 641, 480, 0.0f, 1.0f})));
    EXPECT_FALSE(Succeeded(device->SetViewport({10, 0, 0, 480, 0.0f, 1.0f})));
    EXPECT_FALSE(Succeeded(device->SetViewport({0, 0, 10, 10, 0.5f, 0.2f})));
    // Touches both far edges exactly, as 10 + 630 = 640 and 20 + 460 = 480.
    EXPECT_EQ(device->SetViewport({10, 20, 630, 460, 0.0f, 1.0f}), kResultOk);
    EXPECT_FALSE(Succeeded(device->EndScene()));
    EXPECT_EQ(device->BeginScene(), kResultOk);
    EXPECT_FALSE(Succeeded(device->BeginScene()));
    EXPECT_EQ(device->EndScene(), kResultOk);
}

// Stage states stay set from one step to the next, so each set-up builds on the ones before it and
// the order of the calls matters.
TEST_F(NullDeviceStates, ValidationAcceptsTheDetectionSetUpsAndRefusesUnknownOperations)
{
    uint32_t passes = 0;
    ASSERT_EQ(device->ValidateDevice(&passes), kResultOk);
    EXPECT_EQ(passes, 1u);
    // Ignores the result on purpose of brevity at the call sites; the verdict on a combination
    // comes from ValidateDevice.
    auto stage = [&](uint32_t s, TextureStageState state, uint32_t value)
    { device->SetTextureStageState(s, state, value); };
    const uint32_t addColor = static_cast<uint32_t>(TextureOp::ModulateAlphaAddColor);
    // The hardware detection's sequence on a fresh device, alpha operations left as they are.
    stage(1, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    stage(1, TextureStageState::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
    EXPECT_EQ(device->ValidateDevice(&passes), kResultOk) << "cube environment maps";
    stage(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    stage(1, TextureStageState::ColorArg1, TextureArg::kCurrent);
    stage(1, TextureStageState::ColorArg2, TextureArg::kTexture);
    stage(1, TextureStageState::ColorOp, addColor);
    device->SetRenderState(RenderState::SpecularEnable, 0);
    stage(2, TextureStageState::ColorArg1, TextureArg::kCurrent);
    stage(2, TextureStageState::ColorArg2, TextureArg::kSpecular);
    stage(2, TextureStageState::ColorOp, addColor);
    EXPECT_EQ(device->ValidateDevice(&passes), kResultOk) << "reflection and specular";
    stage(1, TextureStageState::ColorArg2, TextureArg::kSpecular);
    EXPECT_EQ(device->ValidateDevice(&passes), kResultOk) << "specular";
    stage(1, TextureStageState::TextureTransformFlags,
          TextureTransform::kCount3 | TextureTransform::kProjected);
    stage(1, TextureStageState::TexCoordIndex, TexCoordIndex::kCameraSpacePosition | 2);
    EXPECT_EQ(device->ValidateDevice(&passes), kResultOk) << "projected textures";
    EXPECT_EQ(passes, 1u);

    // One unsupported setting is introduced at a time and put right before the next, so that each
    // error code can be tied to its cause. A failed validation also sets the pass count to 0.
    stage(1, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::BumpEnvMap));
    EXPECT_EQ(device->ValidateDevice(&passes), kDeviceErrorUnsupportedColorOperation);
    EXPECT_EQ(passes, 0u);
    stage(1, TextureStageState::ColorOp, addColor);
    stage(1, TextureStageState::ColorArg1, 0x7);
    EXPECT_EQ(device->ValidateDevice(&passes), kDeviceErrorUnsupportedColorArg);
    stage(1, TextureStageState::ColorArg1, TextureArg::kCurrent);
    // Stages count from 0, so this switches on a fourth one.
    stage(3, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    EXPECT_EQ(device->ValidateDevice(&passes), kDeviceErrorTooManyOperations) << "three blend stages only";
}

// The answers must follow the configuration and not fixed tables: one adapter with two texture
// formats, no render target formats, 32 MB of memory and its own validation callback.
TEST(NullGraphicsSystem, AnswersFormatChecksAndValidationsFromItsConfiguration)
{
    NullAdapterConfig config;
    config.description = "Mobility Test Card";
    config.textureFormats = {PixelFormat::A8R8G8B8, PixelFormat::Dxt3};
    config.renderTargetFormats = {};
    config.videoMemoryBytes = 32u << 20;
    // Takes the place of the device's own validation, so even a fresh device, which passes by
    // default, reports this error below.
    config.validate = [](const DeviceState&, uint32_t*) { return kDeviceErrorUnsupportedColorOperation; };
    NullGraphicsSystem system({config});

    AdapterIdentifier id;
    ASSERT_EQ(system.GetAdapterIdentifier(0, 0, id), kResultOk);
    EXPECT_STREQ(id.description, "Mobility Test Card");
    EXPECT_FALSE(Succeeded(system.GetAdapterIdentifier(1, 0, id)));
    const PixelFormat display = PixelFormat::X8R8G8B8;
    EXPECT_FALSE(Succeeded(system.CheckDeviceFormat(0, DeviceType::Hardware, display, 0,
                                                    ResourceType::Texture, PixelFormat::Dxt1)));
    EXPECT_EQ(system.CheckDeviceFormat(0, DeviceType::Hardware, display, 0, ResourceType::Texture,
                                       PixelFormat::Dxt3),
              kResultOk);
    // The display format itself is refused as a render target, because the configured list is
    // empty.
    EXPECT_FALSE(Succeeded(system.CheckDeviceFormat(0, DeviceType::Hardware, display, Usage::kRenderTarget,
                                                    ResourceType::Texture, display)));
    EXPECT_EQ(
        system.CheckDeviceMultiSampleType(0, DeviceType::Hardware, display, true, MultiSampleType::Samples2),
        kResultOk);
    EXPECT_FALSE(Succeeded(system.CheckDeviceMultiSampleType(0, DeviceType::Hardware, display, true,
                                                             MultiSampleType::Samples8)));
    EXPECT_EQ(system.CheckDepthStencilMatch(0, DeviceType::Hardware, display, display, PixelFormat::D24S8),
              kResultOk);
    EXPECT_FALSE(
        Succeeded(system.CheckDeviceType(0, DeviceType::Hardware, PixelFormat::R5G6B5, display, true)));

    PresentParameters params;
    params.autoDepthStencilFormat = PixelFormat::D16;
    // The device points back to the system it came from, so the system has to outlive it. Here the
    // system is a local of the test and the device is released before the end.
    GraphicsDevice* device = nullptr;
    ASSERT_EQ(system.CreateDevice(0, DeviceType::Hardware, nullptr, CreateFlag::kHardwareVertexProcessing,
                                  params, &device),
              kResultOk);
    EXPECT_EQ(device->GetAvailableTextureMem(), 32u << 20);
    EXPECT_EQ(device->GetGraphicsSystem(), &system);
    uint32_t passes = 0;
    EXPECT_EQ(device->ValidateDevice(&passes), kDeviceErrorUnsupportedColorOperation);
    SurfaceDesc depth;
    ASSERT_EQ(device->GetDepthStencilDesc(depth), kResultOk);
    EXPECT_EQ(depth.format, PixelFormat::D16);
    // No resources were created, so the creator's reference is the last one and the count drops to
    // 0.
    EXPECT_EQ(device->Release(), 0u);
}

// Setting a state to the value it already has must not raise the counter. Counts are compared with
// a reading taken at the start, so changes made while the device was set up don't matter.
TEST_F(NullDeviceStates, OnlySetsThatChangeAStateCountAsChanges)
{
    const uint64_t before = device->GetStateChangeCount();
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::Lighting, 0); // the same value again
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    Matrix moved = MatrixIdentity();
    moved.m[3][0] = 2.0f;
    device->SetTransform(TransformType::World, moved);
    device->SetTransform(TransformType::World, moved);
    DeviceViewport viewport;
    viewport.width = 16;
    viewport.height = 16;
    device->SetViewport(viewport);
    device->LightEnable(0, true);
    device->LightEnable(0, true);
    // One each for the lighting state, the colour operation, the world matrix, the viewport and
    // the light. The three repeated calls add nothing.
    EXPECT_EQ(device->GetStateChangeCount() - before, 5u);

    DeviceTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    const uint64_t textures = device->GetTextureChangeCount();
    device->SetTexture(0, texture);
    device->SetTexture(0, texture);
    device->SetTexture(0, nullptr);
    // Binding and unbinding count, the repeated bind doesn't. Texture changes also go into the
    // general counter, which rises from 5 to 7.
    EXPECT_EQ(device->GetTextureChangeCount() - textures, 2u);
    EXPECT_EQ(device->GetStateChangeCount() - before, 7u);
    texture->Release();
}

// Three strip triangles read 3 + 2 = 5 vertices, the whole array. The refused draw with null
// vertices asks for three more, so a device that counted before checking would report two draws
// and six primitives.
TEST_F(NullDeviceDraws, DrawsThatPassTheChecksCountTheirPrimitives)
{
    const Vertex strip[5] = {};
    device->SetVertexFormat(0x142);
    ASSERT_EQ(device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 3, strip, sizeof(Vertex)), kResultOk);
    EXPECT_FALSE(
        Succeeded(device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 3, nullptr, sizeof(Vertex))));
    EXPECT_EQ(device->GetDrawCount(), 1u);
    EXPECT_EQ(device->GetPrimitiveCount(), 3u);
}
