// Collision queries against a model-sized triangle soup, and the load-time optimisation of
// the same geometry. The queries are one linear pass over every triangle with a box test
// each (the owner's tree is what makes large meshes fast), so these figures are the cost
// of asking a whole 20,000-triangle mesh at once.
#include "engine/mesh/Mesh.h"
#include "engine/mesh/CollisionMesh.h"

#include "app/Geometry.h"
#include "platform/core/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Builds one wavy 100 x 100 grid in two forms: a CollisionMesh shared by the four query
// benchmarks, and a shuffled Mesh for the optimisation and adjacency ones. Height and Vertex give
// both forms the same surface and vertex numbering. Each benchmark prepares its geometry and
// queries before its loop, so that the figures leave out that setup.
constexpr uint32_t kCells = 100; // 100 x 100 quads: 20,000 triangles
constexpr uint32_t kSide = kCells + 1;
constexpr int kQueries = 1024;

// The two waves add up to at most 2.0 + 0.3, so the surface stays between -2.3 and 2.3.
// MakeQueries relies on this range.
float Height(uint32_t x, uint32_t z)
{
    return 2.0f * std::sin(0.21f * float(x)) * std::cos(0.17f * float(z)) +
           0.3f * std::sin(1.3f * float(x + z));
}

// Row by row along x: Vertex(2, 1) is 1 * 101 + 2 = 103.
uint32_t Vertex(uint32_t x, uint32_t z)
{
    return z * kSide + x;
}

const CollisionMesh& Terrain()
{
    // Built on the first call and then shared by the query benchmarks.
    static const CollisionMesh mesh = []
    {
        CollisionMesh m;
        // z outside and x inside, so that vertices are added in the order Vertex numbers them; the
        // triangles below depend on it.
        for (uint32_t z = 0; z < kSide; ++z)
            for (uint32_t x = 0; x < kSide; ++x)
                m.SetVertex({float(x), Height(x, z), float(z)}, -1);
        // Wound so that the fronts face up.
        for (uint32_t z = 0; z < kCells; ++z)
            for (uint32_t x = 0; x < kCells; ++x)
            {
                m.AddDefaultTriangle(Vertex(x, z), Vertex(x + 1, z), Vertex(x, z + 1), -1);
                m.AddDefaultTriangle(Vertex(x + 1, z), Vertex(x + 1, z + 1), Vertex(x, z + 1), -1);
            }
        m.ComputeBounds();
        m.ComputeNormals();
        return m;
    }();
    return mesh;
}

struct Query
{
    Vec3 start, end, boxMin, boxMax;
};

// Seeded segments: short drops onto the ground, or long slanted sight lines across it.
std::vector<Query> MakeQueries(bool longLines, float radius)
{
    // Reseeding on every call gives the ray and sphere benchmarks the same segments, and the drops
    // and long lines the same start points.
    GameSrand(2024);
    std::vector<Query> queries;
    for (int i = 0; i < kQueries; ++i)
    {
        // From 0 to 98.99, inside the grid's 0 to 100.
        const float x = float(GameRand() % 9900) / 100.0f;
        const float z = float(GameRand() % 9900) / 100.0f;
        Query q;
        q.start = {x, 6.0f, z};
        // Heights 6 and -3 lie on either side of the surface, so each segment crosses it. A long
        // line mirrors its start in both axes: from (10, 20) it ends at (89, 79).
        q.end = longLines ? Vec3{99.0f - x, -3.0f, 99.0f - z} : Vec3{x, -3.0f, z};
        q.boxMin = q.boxMax = q.start;
        GrowBox(q.boxMin, q.boxMax, q.end);
        // The box must hold the whole swept sphere, not just its centre line. A drop at x = 10
        // with radius 0.5 spans 9.5 to 10.5; a ray passes 0.
        q.boxMin -= Vec3{radius, radius, radius};
        q.boxMax += Vec3{radius, radius, radius};
        queries.push_back(q);
    }
    return queries;
}

void Raycast(benchmark::State& state, bool longLines)
{
    const CollisionMesh& mesh = Terrain();
    const std::vector<Query> queries = MakeQueries(longLines, 0.0f);
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        // Wraps round after 1024 queries, however many iterations the library chooses.
        const Query& q = queries[i++ % queries.size()];
        Vec3 point, normal;
        // Reset for each query, so that no earlier hit distance carries over.
        float best = CollisionMesh::kNoHit;
        hits += mesh.Raycast(q.start, q.end, q.boxMin, q.boxMax, point, normal, best);
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

void SweepSphere(benchmark::State& state, bool longLines)
{
    const CollisionMesh& mesh = Terrain();
    // The same radius goes to the boxes and the sweep; with smaller boxes, triangles touched only
    // by the sphere's side could be rejected.
    const float radius = 0.5f;
    const std::vector<Query> queries = MakeQueries(longLines, radius);
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const Query& q = queries[i++ % queries.size()];
        Vec3 centre, contact, normal;
        float best = CollisionMesh::kNoHit;
        hits += mesh.SweepSphere(q.start, q.end, q.boxMin, q.boxMax, radius, centre, contact, normal, best);
        benchmark::DoNotOptimize(centre);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

void BM_RaycastDrop(benchmark::State& state)
{
    Raycast(state, false);
}
void BM_RaycastAcross(benchmark::State& state)
{
    Raycast(state, true);
}
void BM_SweepSphereDrop(benchmark::State& state)
{
    SweepSphere(state, false);
}
void BM_SweepSphereAcross(benchmark::State& state)
{
    SweepSphere(state, true);
}

// The terrain as a static mesh would hand it over: faces shuffled, four materials.
Mesh MakeDrawMesh()
{
    Mesh mesh;
    mesh.Create(kCells * kCells * 2, kSide * kSide, Fvf::kXyz | Fvf::kNormal | Fvf::kTex1);
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t x = 0; x < kSide; ++x)
            mesh.SetPosition(Vertex(x, z), {float(x), Height(x, z), float(z)});
    auto indices = mesh.GetIndices();
    auto attributes = mesh.GetAttributes();
    uint32_t f = 0;
    for (uint32_t z = 0; z < kCells; ++z)
        for (uint32_t x = 0; x < kCells; ++x)
        {
            const uint32_t quad[6] = {Vertex(x, z),     Vertex(x + 1, z),     Vertex(x, z + 1),
                                      Vertex(x + 1, z), Vertex(x + 1, z + 1), Vertex(x, z + 1)};
            // The highest index is 101 * 101 - 1 = 10,200, which fits in 16 bits.
            for (int k = 0; k < 6; ++k)
                indices[f * 3 + k] = static_cast<uint16_t>(quad[k]);
            // Integer division splits the grid into four quarters numbered 0 to 3: the quad at
            // (70, 20) gets 1 + 2 * 0 = 1.
            attributes[f] = attributes[f + 1] = (x / 50) + 2 * (z / 50);
            f += 2;
        }
    GameSrand(7);
    // A Fisher-Yates shuffle from the last face down; b falls in 0 to a, so a face may stay in
    // place.
    for (uint32_t a = mesh.GetFaceCount() - 1; a > 0; --a)
    {
        const uint32_t b = static_cast<uint32_t>(GameRand() * (kGameRandMax + 1) + GameRand()) % (a + 1);
        // Corners move in order and the attribute follows, so each face keeps its winding and its
        // material.
        for (int k = 0; k < 3; ++k)
            std::swap(indices[a * 3 + k], indices[b * 3 + k]);
        std::swap(attributes[a], attributes[b]);
    }
    return mesh;
}

void BM_Optimize(benchmark::State& state)
{
    const Mesh source = MakeDrawMesh();
    Mesh mesh;
    std::vector<uint32_t> remap;
    for (auto _ : state)
    {
        // The copy is untimed, and restores the shuffled order so that no iteration optimises an
        // already optimised mesh.
        state.PauseTiming();
        mesh = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh.Optimize(&remap));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * source.GetFaceCount());
    // The source still has its shuffled faces, while mesh holds the last iteration's result.
    state.counters["acmr16_before"] = AverageCacheMissRatio(source.GetIndices(), 16);
    state.counters["acmr16_after"] = AverageCacheMissRatio(mesh.GetIndices(), 16);
    state.counters["acmr24_after"] = AverageCacheMissRatio(mesh.GetIndices(), 24);
    state.counters["vertices_after"] = mesh.GetVertexCount();
}

void BM_GenerateAdjacency(benchmark::State& state)
{
    // Nothing changes this mesh, so the loop needs no fresh copy as BM_Optimize does.
    const Mesh source = MakeDrawMesh();
    for (auto _ : state)
        benchmark::DoNotOptimize(source.GenerateAdjacency(0.1f));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * source.GetFaceCount());
}
} // namespace

BENCHMARK(BM_RaycastDrop);
BENCHMARK(BM_RaycastAcross);
BENCHMARK(BM_SweepSphereDrop);
BENCHMARK(BM_SweepSphereAcross);
BENCHMARK(BM_Optimize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateAdjacency)->Unit(benchmark::kMillisecond);
