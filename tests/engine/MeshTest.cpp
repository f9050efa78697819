#include "engine/mesh/Mesh.h"

#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Position, normal and one pair of texture coordinates: what the static mesh builds.
constexpr uint32_t kStaticFormat = Fvf::kXyz | Fvf::kNormal | Fvf::kTex1;
// Position, normal, texture set 0 and a three-component set 1 for tangents.
constexpr uint32_t kTangentFormat = Fvf::kXyz | Fvf::kNormal | Fvf::kTex2 | Fvf::TexCoordSize3(1);

uint32_t Random(uint32_t below)
{
    return static_cast<uint32_t>(GameRand()) % below;
}

// A mesh of random faces over vertices whose positions tell them apart; some vertices are
// left unused and some are shared between attributes.
Mesh MakeRandomMesh(unsigned seed, uint32_t vertexCount, uint32_t faceCount, uint32_t attributeCount)
{
    GameSrand(seed);
    Mesh mesh;
    EXPECT_TRUE(mesh.Create(faceCount, vertexCount, kStaticFormat));
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        mesh.SetPosition(v, {float(v), float(Random(100)), float(Random(100))});
        const float uv[2] = {float(Random(64)) / 64.0f, float(v)};
        std::memcpy(mesh.GetVertices().data() + v * mesh.GetStride() + mesh.GetLayout().texCoord[0], uv, 8);
    }
    const uint32_t used = vertexCount - vertexCount / 5; // the last fifth stays unused
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        for (int k = 0; k < 3; ++k)
            mesh.GetIndices()[f * 3 + k] = static_cast<uint16_t>(Random(used));
        mesh.GetAttributes()[f] = Random(attributeCount) * 3; // ids need not be dense
    }
    return mesh;
}

// The faces as (attribute, original vertices) in a comparable order.
using FaceKey = std::array<uint32_t, 4>;
std::vector<FaceKey> FaceKeys(const Mesh& mesh, const std::vector<uint32_t>* remap)
{
    std::vector<FaceKey> keys;
    for (uint32_t f = 0; f < mesh.GetFaceCount(); ++f)
    {
        FaceKey key{mesh.GetAttributes()[f]};
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t v = mesh.GetIndices()[f * 3 + k];
            key[k + 1] = remap ? (*remap)[v] : v;
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A flat grid of cells x cells quads in y = 0, faces row by row.
Mesh MakeGrid(uint32_t cells)
{
    const uint32_t side = cells + 1;
    Mesh mesh;
    EXPECT_TRUE(mesh.Create(cells * cells * 2, side * side, kStaticFormat));
    for (uint32_t z = 0; z < side; ++z)
        for (uint32_t x = 0; x < side; ++x)
            mesh.SetPosition(z * side + x, {float(x), 0, float(z)});
    uint32_t i = 0;
    for (uint32_t z = 0; z < cells; ++z)
        for (uint32_t x = 0; x < cells; ++x)
        {
            const auto v = static_cast<uint16_t>(z * side + x);
            const uint16_t quad[6] = {v,
                                      uint16_t(v + side),
                                      uint16_t(v + 1),
                                      uint16_t(v + 1),
                                      uint16_t(v + side),
                                      uint16_t(v + side + 1)};
            for (const uint16_t q : quad)
                mesh.GetIndices()[i++] = q;
        }
    return mesh;
}
} // namespace

TEST(MeshTest, OptimizeKeepsEveryFaceAndGroupsAttributes)
{
    for (const unsigned seed : {1u, 7u, 1234u, 31337u})
    {
        SCOPED_TRACE(seed);
        Mesh mesh = MakeRandomMesh(seed, 400, 600, 5);
        const Mesh before = mesh;
        std::vector<uint32_t> remap;
        ASSERT_TRUE(mesh.Optimize(&remap));
        ASSERT_EQ(remap.size(), mesh.GetVertexCount());
        ASSERT_EQ(mesh.GetFaceCount(), before.GetFaceCount());

        // Every face keeps its attribute and three vertices through the remap, and each new
        // vertex is a whole copy of the old one it names.
        EXPECT_EQ(FaceKeys(mesh, &remap), FaceKeys(before, nullptr));
        const uint32_t stride = mesh.GetStride();
        for (uint32_t j = 0; j < mesh.GetVertexCount(); ++j)
            ASSERT_EQ(std::memcmp(mesh.GetVertices().data() + j * stride,
                                  before.GetVertices().data() + remap[j] * stride, stride),
                      0);

        // Unused vertices are gone: every vertex is used, and no old unused one came back.
        std::vector<bool> used(mesh.GetVertexCount(), false);
        for (const uint16_t i : mesh.GetIndices())
            used[i] = true;
        EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool b) { return b; }));
        std::set<uint32_t> usedBefore(before.GetIndices().begin(), before.GetIndices().end());
        for (const uint32_t old : remap)
            ASSERT_TRUE(usedBefore.count(old));

        // The table covers the faces exactly, attributes ascending, each a contiguous face
        // range over its own vertex range; ranges tile the vertices.
        const auto& table = mesh.GetAttributeTable();
        ASSERT_FALSE(table.empty());
        uint32_t faceStart = 0, vertexStart = 0;
        for (size_t t = 0; t < table.size(); ++t)
        {
            const Mesh::AttributeRange& r = table[t];
            if (t > 0)
            {
                EXPECT_LT(table[t - 1].attributeId, r.attributeId);
            }
            EXPECT_EQ(r.faceStart, faceStart);
            EXPECT_EQ(r.vertexStart, vertexStart);
            EXPECT_GT(r.faceCount, 0u);
            for (uint32_t f = r.faceStart; f < r.faceStart + r.faceCount; ++f)
            {
                ASSERT_EQ(mesh.GetAttributes()[f], r.attributeId);
                for (int k = 0; k < 3; ++k)
                {
                    const uint16_t i = mesh.GetIndices()[f * 3 + k];
                    ASSERT_GE(i, r.vertexStart);
                    ASSERT_LT(i, r.vertexStart + r.vertexCount);
                }
            }
            faceStart += r.faceCount;
            vertexStart += r.vertexCount;
        }
        EXPECT_EQ(faceStart, mesh.GetFaceCount());
        EXPECT_EQ(vertexStart, mesh.GetVertexCount());
    }
}

TEST(MeshTest, OptimizeLowersCacheMissesOfGrid)
{
    Mesh grid = MakeGrid(32);
    // The same grid with its faces shuffled, the way an exporter may leave them.
    Mesh shuffled = grid;
    GameSrand(99);
    auto indices = shuffled.GetIndices();
    for (uint32_t f = shuffled.GetFaceCount() - 1; f > 0; --f)
    {
        const uint32_t g = static_cast<uint32_t>(GameRand()) % (f + 1);
        for (int k = 0; k < 3; ++k)
            std::swap(indices[f * 3 + k], indices[g * 3 + k]);
    }
    for (Mesh* mesh : {&grid, &shuffled})
        for (const uint32_t cacheSize : {16u, 24u})
        {
            SCOPED_TRACE(cacheSize);
            Mesh optimised = *mesh;
            const float before = AverageCacheMissRatio(mesh->GetIndices(), cacheSize);
            ASSERT_TRUE(optimised.Optimize(nullptr));
            const float after = AverageCacheMissRatio(optimised.GetIndices(), cacheSize);
            EXPECT_LT(after, before);
            EXPECT_LT(after, 0.8f);
        }
}

TEST(MeshTest, SixtyFiveThousandVerticesIsTheLimit)
{
    Mesh mesh;
    EXPECT_FALSE(mesh.Create(1, Mesh::kMaxVertices + 1, kStaticFormat));
    EXPECT_FALSE(mesh.Create(1, 3, 0));                            // no position
    EXPECT_FALSE(mesh.Create(1, 3, Fvf::kXyzRhw | Fvf::kDiffuse)); // screen-space
    EXPECT_FALSE(mesh.Create(1, 3, kStaticFormat | 0x8000));       // unknown bit
    EXPECT_EQ(mesh.GetVertexCount(), 0u);

    // Every vertex used by attribute 0, three of them shared with attribute 1: the copies
    // would need indices past 65535, so the mesh is refused and left as it was.
    const uint32_t faces = Mesh::kMaxVertices / 3 + 2;
    ASSERT_TRUE(mesh.Create(faces, Mesh::kMaxVertices, kStaticFormat));
    auto indices = mesh.GetIndices();
    for (uint32_t i = 0; i < (faces - 1) * 3; ++i)
        indices[i] = static_cast<uint16_t>(i % Mesh::kMaxVertices);
    indices[(faces - 1) * 3 + 1] = 1;
    indices[(faces - 1) * 3 + 2] = 2;
    mesh.GetAttributes()[faces - 1] = 1;
    const Mesh before = mesh;
    std::vector<uint32_t> remap{42};
    EXPECT_FALSE(mesh.Optimize(&remap));
    EXPECT_EQ(remap, std::vector<uint32_t>{42});
    EXPECT_TRUE(
        std::equal(before.GetIndices().begin(), before.GetIndices().end(), mesh.GetIndices().begin()));
    EXPECT_EQ(mesh.GetVertexCount(), Mesh::kMaxVertices);
    EXPECT_TRUE(mesh.GetAttributeTable().empty());

    // A mesh without faces keeps no vertex.
    Mesh empty;
    ASSERT_TRUE(empty.Create(0, 10, kStaticFormat));
    ASSERT_TRUE(empty.Optimize(&remap));
    EXPECT_EQ(empty.GetVertexCount(), 0u);
    EXPECT_TRUE(remap.empty());
    EXPECT_TRUE(empty.GetAttributeTable().empty());

    // Without the sharing it fits exactly.
    mesh.GetAttributes()[faces - 1] = 0;
    ASSERT_TRUE(mesh.Optimize(&remap));
    EXPECT_EQ(mesh.GetVertexCount(), Mesh::kMaxVertices);
}

TEST(MeshTest, IndexPastTheVerticesIsRefused)
{
    Mesh mesh = MakeRandomMesh(5, 30, 20, 2);
    mesh.GetIndices()[7] = 30;
    const Mesh before = mesh;
    EXPECT_FALSE(mesh.Optimize(nullptr));
    EXPECT_EQ(mesh.GetVertexCount(), 30u);
    EXPECT_TRUE(
        std::equal(before.GetIndices().begin(), before.GetIndices().end(), mesh.GetIndices().begin()));
    EXPECT_TRUE(mesh.GenerateAdjacency(0.0f).empty());
    EXPECT_FALSE(mesh.ComputeTangents(0, 1));
}

TEST(MeshTest, AdjacencyFindsFacesAcrossSharedEdges)
{
    // Two quads side by side in y = 0, each with its own four vertices; the right one is
    // nudged by 0.05 so only a tolerant search joins them.
    for (const float nudge : {0.0f, 0.05f})
        for (const float epsilon : {0.0f, 0.1f})
        {
            SCOPED_TRACE(nudge);
            SCOPED_TRACE(epsilon);
            Mesh mesh;
            ASSERT_TRUE(mesh.Create(4, 8, kStaticFormat));
            const Vec3 p[8] = {{0, 0, 0},         {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                               {1 + nudge, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1 + nudge, 0, 1}};
            for (uint32_t v = 0; v < 8; ++v)
                mesh.SetPosition(v, p[v]);
            const uint16_t indices[12] = {0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6};
            std::copy(std::begin(indices), std::end(indices), mesh.GetIndices().begin());
            const std::vector<uint32_t> adjacency = mesh.GenerateAdjacency(epsilon);
            ASSERT_EQ(adjacency.size(), 12u);
            const bool joined = nudge <= epsilon;
            // Face 0's edge (3, 1) and face 1's edge (1, 3) are the diagonal of the left quad.
            EXPECT_EQ(adjacency[1], 1u);
            EXPECT_EQ(adjacency[3], 0u);
            // Face 1's edge (2, 1) meets face 2's edge (4, 7) across the middle.
            EXPECT_EQ(adjacency[5], joined ? 2u : Mesh::kNoNeighbour);
            EXPECT_EQ(adjacency[6], joined ? 1u : Mesh::kNoNeighbour);
            EXPECT_EQ(adjacency[0], Mesh::kNoNeighbour);
            for (uint32_t e = 0; e < 12; ++e)
                if (adjacency[e] != Mesh::kNoNeighbour)
                {
                    const uint32_t g = adjacency[e];
                    EXPECT_NE(std::find(adjacency.begin() + g * 3, adjacency.begin() + g * 3 + 3, e / 3),
                              adjacency.begin() + g * 3 + 3);
                }
        }
}

TEST(MeshTest, CloneCarriesSharedPartsAndZeroesTheRest)
{
    Mesh mesh = MakeRandomMesh(3, 20, 10, 2);
    ASSERT_TRUE(mesh.Optimize(nullptr));
    const float normal[3] = {0, 1, 0};
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        std::memcpy(mesh.GetVertices().data() + v * 32 + 12, normal, 12);

    Mesh wide;
    ASSERT_TRUE(mesh.CloneToFormat(kTangentFormat, wide));
    EXPECT_EQ(wide.GetStride(), 44u);
    EXPECT_EQ(wide.GetVertexCount(), mesh.GetVertexCount());
    EXPECT_TRUE(std::equal(mesh.GetIndices().begin(), mesh.GetIndices().end(), wide.GetIndices().begin()));
    EXPECT_EQ(wide.GetAttributeTable().size(), mesh.GetAttributeTable().size());
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
    {
        SCOPED_TRACE(v);
        // Position, normal and the first texture set are the first 32 bytes of both.
        ASSERT_EQ(std::memcmp(wide.GetVertices().data() + v * 44, mesh.GetVertices().data() + v * 32, 32), 0);
        const float zero[3] = {};
        ASSERT_EQ(std::memcmp(wide.GetVertices().data() + v * 44 + 32, zero, 12), 0);
    }

    // Down to position, colour and texture: the colour the source lacks is 0.
    Mesh narrow;
    ASSERT_TRUE(wide.CloneToFormat(Fvf::kXyz | Fvf::kDiffuse | Fvf::kTex1, narrow));
    EXPECT_EQ(narrow.GetStride(), 24u);
    for (uint32_t v = 0; v < narrow.GetVertexCount(); ++v)
    {
        const uint8_t* n = narrow.GetVertices().data() + v * 24;
        const uint8_t* w = wide.GetVertices().data() + v * 44;
        ASSERT_EQ(std::memcmp(n, w, 12), 0);
        uint32_t colour;
        std::memcpy(&colour, n + 12, 4);
        ASSERT_EQ(colour, 0u);
        ASSERT_EQ(std::memcmp(n + 16, w + 24, 8), 0);
    }
    EXPECT_FALSE(mesh.CloneToFormat(0, narrow));
    EXPECT_EQ(narrow.GetStride(), 24u); // a failed clone leaves the target alone
}

TEST(MeshTest, TangentsOfFlatTexturedQuad)
{
    struct Case
    {
        const char* name;
        Vec3 corners[4];
        float uv[4][2];
        Vec3 normal;
        Vec3 tangent;
    };
    const Case cases[] = {
        // u grows with x; the file's v is stored negated, which must not matter.
        {"u along x",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
         {{0, 0}, {1, 0}, {1, -1}, {0, -1}},
         {0, 1, 0},
         {1, 0, 0}},
        {"u along -z",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
         {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {0, 1, 0},
         {0, 0, -1}},
        {"upright, u along y",
         {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {0, 0, -1},
         {0, 1, 0}},
        // Tiled four times: steps past a whole texture are not folded back.
        {"tiled",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         {0, 1, 0},
         {1, 0, 0}},
        // A tilted normal: the tangent is made perpendicular to it.
        {"tilted normal",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {0.6f, 0.8f, 0},
         {0.8f, -0.6f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        ASSERT_TRUE(mesh.Create(2, 4, kTangentFormat));
        for (uint32_t v = 0; v < 4; ++v)
        {
            uint8_t* p = mesh.GetVertices().data() + v * 44;
            mesh.SetPosition(v, c.corners[v]);
            std::memcpy(p + 12, &c.normal, 12);
            std::memcpy(p + 24, c.uv[v], 8);
        }
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        std::copy(std::begin(indices), std::end(indices), mesh.GetIndices().begin());
        ASSERT_TRUE(mesh.ComputeTangents(0, 1));
        for (uint32_t v = 0; v < 4; ++v)
        {
            SCOPED_TRACE(v);
            float t[3];
            std::memcpy(t, mesh.GetVertices().data() + v * 44 + 32, 12);
            EXPECT_NEAR(t[0], c.tangent.x, 1e-5f);
            EXPECT_NEAR(t[1], c.tangent.y, 1e-5f);
            EXPECT_NEAR(t[2], c.tangent.z, 1e-5f);
        }
    }

    Mesh mesh;
    ASSERT_TRUE(mesh.Create(1, 3, kTangentFormat));
    EXPECT_FALSE(mesh.ComputeTangents(1, 0)); // set 0 has only two components
    EXPECT_FALSE(mesh.ComputeTangents(0, 2)); // no set 2
    ASSERT_TRUE(mesh.Create(1, 3, kStaticFormat));
    EXPECT_FALSE(mesh.ComputeTangents(0, 1));
}
