/*
 * Checks DrawSegment, which picks the triangles of one material out of a shared list, appends
 * their indices to a shared index buffer and later draws that range. BuildIndices comes first and
 * fixes the range, SetMaterial attaches a material, then BeginAndDraw sets the states and draws,
 * and End puts the states back. The tests read the indices straight from the buffer and compare
 * device calls with the text log of a RecordingDevice, so both the order and the exact arguments
 * of the calls matter.
 */
#include "engine/mesh/DrawSegment.h"

#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Supplies a device with small index and vertex buffers already bound, plus the settings and
// material cache a segment is built with.
class DrawSegmentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = RecordingDevice::CreateStandalone();
        // 1024 bytes hold 512 sixteen-bit indices, the limit the failed-lock test runs past.
        ASSERT_TRUE(Succeeded(
            device->CreateIndexBuffer(1024, 0, PixelFormat::Index16, MemoryPool::Managed, &buffer)));
        ASSERT_TRUE(
            Succeeded(device->CreateVertexBuffer(64 * 12, 0, Fvf::kXyz, MemoryPool::Managed, &vertices)));
        device->SetVertexFormat(Fvf::kXyz);
        device->SetStreamSource(0, vertices, 12);
        device->SetIndices(buffer, 0);
    }
    void TearDown() override
    {
        // Unbinds both buffers before giving up the references held here, so the device is not
        // left pointing at them.
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        vertices->Release();
        buffer->Release();
        device->Release();
    }

    // Copies indices out of the buffer; first and count are in indices, hence the factor of two
    // bytes. The caller must keep the range inside the buffer, since nothing is checked here.
    std::vector<std::uint16_t> Indices(std::uint32_t first, std::uint32_t count) const
    {
        std::vector<std::uint16_t> out(count);
        std::memcpy(out.data(), buffer->GetData() + first * 2, count * 2);
        return out;
    }

    // A material the cache owns whose flags say it loaded.
    Material* LoadedMaterial(const std::string& name)
    {
        auto* material = new Material(&cache, false);
        material->name = name;
        // Set by hand so that no picture has to be read from disk.
        material->hasTexture = true;
        cache.AddMaterialReference(material);
        return material;
    }

    // The order of these three members matters: settings is built from hardware and cache takes
    // the address of settings, and members are constructed in the order they are declared and
    // destroyed in reverse.
    HardwareInfo hardware;
    // No folder: the built-in defaults.
    Settings settings{hardware, "/nonexistent/", "/nonexistent/"};
    RefManager cache{&settings, nullptr, "/"};
    RecordingDevice* device = nullptr;
    IndexBuffer* buffer = nullptr;
    VertexBuffer* vertices = nullptr;
};
} // namespace

TEST_F(DrawSegmentTest, TwoSidedSegmentsFollowEachTriangleWithItsBackAndSegmentsShareTheBuffer)
{
    std::vector<SegmentTriangle> triangles;
    // Three corner indices followed by the material number, all stored as floats. The ten
    // triangles cover vertices 0 to 29 without sharing any.
    for (int i = 0; i < 10; ++i)
        triangles.push_back({float(3 * i), float(3 * i + 1), float(3 * i + 2), 2.0f});
    triangles.push_back({40, 41, 42, 1.0f}); // another material: skipped
    triangles.push_back({5, 6, 7, 1.9f});    // truncates to 1

    std::uint32_t indexCount = 0;
    DrawSegment twoSided(cache, settings);
    // Selects material 2, with render class 4 and two sides. Ten matching triangles give twenty
    // with their backs, so the running index count moves from 0 to 60.
    twoSided.BuildIndices(buffer, indexCount, triangles, 2, 4, true);
    EXPECT_EQ(20u, twoSided.triangleCount);
    EXPECT_EQ(60u, indexCount);
    EXPECT_EQ(0u, twoSided.minimumVertex);
    EXPECT_EQ(29u, twoSided.maximumVertex);
    EXPECT_EQ(4, twoSided.renderClass);
    // Each back face follows its front with the corners reversed: 0, 1, 2 and then 2, 1, 0.
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0, 3, 4, 5, 5, 4, 3}), Indices(0, 12));

    DrawSegment second(cache, settings);
    // Continues at index 60, where the first segment stopped, because indexCount is passed on from
    // one build to the next. The 1.9 triangle counts as material 1, so two triangles match and the
    // count ends at 66.
    second.BuildIndices(buffer, indexCount, triangles, 1, 0, false);
    EXPECT_EQ(60u, second.startIndex);
    EXPECT_EQ(2u, second.triangleCount);
    EXPECT_EQ(66u, indexCount);
    EXPECT_EQ(5u, second.minimumVertex);
    EXPECT_EQ(42u, second.maximumVertex);
    EXPECT_EQ((std::vector<std::uint16_t>{40, 41, 42, 5, 6, 7}), Indices(60, 6));

    device->ClearLog();
    second.Draw(device);
    // The numbers are the lowest vertex, the vertex span, the first index and the triangle count.
    // The span is 42 - 5 + 1 = 38, although only six of those vertices are used.
    EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitive TriangleList 5 38 60 2"}), device->TakeLog());
}

TEST_F(DrawSegmentTest, AFailedLockLeavesTheSegmentEmpty)
{
    const std::vector<SegmentTriangle> triangles = {{0, 1, 2, 0}};
    std::uint32_t indexCount = 600; // past the 512 indices the buffer holds
    DrawSegment segment(cache, settings);
    segment.BuildIndices(buffer, indexCount, triangles, 0, 0, false);
    // On failure the running count stays at 600 and the buffer is left unlocked, so a later
    // segment could still be built.
    EXPECT_EQ(0u, segment.triangleCount);
    EXPECT_EQ(600u, indexCount);
    EXPECT_FALSE(buffer->IsLocked());
    device->ClearLog();
    // An empty segment must make no device calls at all, neither states nor a draw.
    segment.BeginAndDraw(device);
    segment.End(device);
    EXPECT_TRUE(device->TakeLog().empty());
}

// Each case lists the exact state calls expected before the draw and after it. A state changed at
// the start is put back at the end, except that the additive case leaves SrcBlend alone: it uses
// 2, the same value the blended cases restore.
TEST_F(DrawSegmentTest, BlendStatesAreSetAndResetPerMaterialKind)
{
    struct Case
    {
        const char* what;
        bool additive;
        bool alphaBlended;
        bool depthWriteWhenBlended;
        std::vector<std::string> begin;
        std::vector<std::string> end;
    };
    const std::vector<Case> cases = {
        {"opaque", false, false, true, {}, {}},
        {"additive",
         true,
         false,
         false,
         {"SetRenderState ZWriteEnable 0", "SetRenderState AlphaBlendEnable 1", "SetRenderState SrcBlend 2",
          "SetRenderState DestBlend 2"},
         {"SetRenderState ZWriteEnable 1", "SetRenderState AlphaBlendEnable 0",
          "SetRenderState DestBlend 1"}},
        {"blended, depth writes kept",
         false,
         true,
         true,
         {"SetRenderState AlphaBlendEnable 1", "SetRenderState SrcBlend 5", "SetRenderState DestBlend 6"},
         {"SetRenderState AlphaBlendEnable 0", "SetRenderState SrcBlend 2", "SetRenderState DestBlend 1"}},
        {"blended without depth writes",
         false,
         true,
         false,
         {"SetRenderState ZWriteEnable 0", "SetRenderState AlphaBlendEnable 1", "SetRenderState SrcBlend 5",
          "SetRenderState DestBlend 6"},
         {"SetRenderState ZWriteEnable 1", "SetRenderState AlphaBlendEnable 0", "SetRenderState SrcBlend 2",
          "SetRenderState DestBlend 1"}},
    };
    const std::vector<SegmentTriangle> triangles = {{0, 1, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = LoadedMaterial(c.what);
        material->additive = c.additive;
        material->alphaBlended = c.alphaBlended;
        material->depthWriteWhenBlended = c.depthWriteWhenBlended;
        DrawSegment segment(cache, settings);
        std::uint32_t indexCount = 0;
        segment.BuildIndices(buffer, indexCount, triangles, 0, 0, false);
        segment.SetMaterial(material);
        device->ClearLog();
        segment.BeginAndDraw(device);
        std::vector<std::string> log = device->TakeLog();
        // Keeps front, back and the iterator range below valid if the segment logged too little.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(0u, log.front().rfind("SetMaterial", 0));
        EXPECT_EQ("DrawIndexedPrimitive TriangleList 0 3 0 1", log.back());
        // What lies between the material call and the draw must equal the list exactly, so an
        // extra or reordered state call fails as well.
        EXPECT_EQ(c.begin, std::vector<std::string>(log.begin() + 1, log.end() - 1));
        segment.End(device);
        EXPECT_EQ(c.end, device->TakeLog());
        segment.ReleaseMaterial();
        EXPECT_EQ(nullptr, segment.GetMaterial());
    }
}

TEST_F(DrawSegmentTest, NormalMapsNeedTheSettingAndTheSpecularPassNeedsBothSpecularSettings)
{
    const std::vector<SegmentTriangle> triangles = {{0, 1, 2, 0}};
    Material* material = LoadedMaterial("normal");
    material->hasNormalMap = true;
    material->hasMainTexture = true;
    DrawSegment segment(cache, settings);
    std::uint32_t indexCount = 0;
    segment.BuildIndices(buffer, indexCount, triangles, 0, 0, false);
    segment.SetMaterial(material);

    // Counts the draws since the last call. TakeLog also empties the log, which is why the later
    // steps need no ClearLog.
    auto draws = [&]
    {
        int n = 0;
        for (const std::string& line : device->TakeLog())
            n += line.rfind("DrawIndexedPrimitive", 0) == 0;
        return n;
    };
    // The material has a normal map throughout, but with the setting off it is drawn in a single
    // pass.
    settings.SetInt(IntSetting::NormalMapping, 0);
    device->ClearLog();
    segment.BeginAndDraw(device);
    EXPECT_EQ(1, draws());

    settings.SetInt(IntSetting::NormalMapping, 1);
    settings.SetInt(IntSetting::Specular, 1);
    settings.SetInt(IntSetting::SpecularMapping, 1);
    segment.BeginAndDraw(device);
    EXPECT_EQ(2, draws());

    // Specular is still 1 here; switching off SpecularMapping alone is enough to drop the second
    // draw.
    settings.SetInt(IntSetting::SpecularMapping, 0);
    segment.BeginAndDraw(device);
    EXPECT_EQ(1, draws());
    segment.ReleaseMaterial();
}
