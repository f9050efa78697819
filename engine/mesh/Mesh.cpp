/*
 * Stores a triangle mesh as raw vertex bytes, 16-bit indices and one attribute per face, and
 * reorders, converts and measures it. The layout set by Create gives the byte offsets for all
 * later vertex access, so a mesh has to be created before anything else is called on it. Optimize
 * splits the faces into attribute groups, has each group ordered for the vertex cache and then
 * renumbers the vertices by first use. Adjacency, optimising and tangents check every index before
 * following one. New contents are built in local arrays and moved in at the end, or written only
 * after the checks, so a refused call changes nothing.
 */
#include "engine/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace
{
// Vertex parts lie at byte offsets in a plain byte array, so floats go in and out by memcpy: a
// pointer cast would break the aliasing rules and could be misaligned.
float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void WriteFloat(uint8_t* p, float f)
{
    std::memcpy(p, &f, sizeof f);
}

// An empty list passes, and with no vertices every index fails. At the full 65536 vertices no
// 16-bit index can fail.
bool IndicesValid(std::span<const uint16_t> indices, uint32_t vertexCount)
{
    return std::all_of(indices.begin(), indices.end(), [&](uint16_t i) { return i < vertexCount; });
}

// The cache the face order aims at. Sixteen entries suit the small first-in-first-out caches
// of older cards and lose little on larger ones.
constexpr uint32_t kOrderCacheSize = 16;

// Orders faces (indices into corners, three per face, local vertex ids below vertexCount)
// for the vertex cache; returns the face order. One pass in linear time: the faces round one
// vertex are drawn as a fan, then the fan moves to a vertex of those faces that still has
// faces left and will still be in the cache once they are drawn (the one longest in it),
// else back to the most recent such vertex, else to the lowest vertex with faces left. A
// scoring of every cached vertex's faces after every face took most of a large mesh's load.
std::vector<uint32_t> OrderFacesForCache(const std::vector<uint32_t>& corners, uint32_t vertexCount)
{
    const auto faceCount = static_cast<uint32_t>(corners.size() / 3);
    std::vector<uint32_t> order;
    order.reserve(faceCount);
    if (faceCount == 0)
        return order;

    // The faces of each vertex, in face order, and how many of them are not drawn yet.
    std::vector<uint32_t> firstFace(vertexCount + 1, 0);
    // Counts go in one place late so that the running sum turns them into list bounds: the faces
    // of v are vertexFaces[firstFace[v]] up to firstFace[v + 1]. Corners 0 1 2, 2 1 3 give counts
    // 0 1 2 2 1 and then starts 0 1 3 5 6.
    for (const uint32_t v : corners)
        ++firstFace[v + 1];
    std::partial_sum(firstFace.begin(), firstFace.end(), firstFace.begin());
    std::vector<uint32_t> vertexFaces(corners.size());
    std::vector<uint32_t> live(vertexCount, 0);
    for (uint32_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t v = corners[f * 3 + k];
            // While the lists fill, live[v] is the next free place in v's list; afterwards it is
            // the count of undrawn uses. A face naming a vertex twice is listed and counted twice,
            // and drawing it takes both off again.
            vertexFaces[firstFace[v] + live[v]++] = f;
        }

    // A vertex is in the cache while fewer than kOrderCacheSize vertices entered after it.
    std::vector<uint32_t> entered(vertexCount, 0);
    // With the clock starting at 17 and every entry time at 0, a vertex that was never loaded has
    // age 17, over the 16 allowed, and so counts as absent.
    uint32_t clock = kOrderCacheSize + 1;
    std::vector<bool> drawn(faceCount, false);
    std::vector<uint32_t> recent;
    recent.reserve(corners.size());
    std::vector<uint32_t> touched;
    uint32_t cursor = 0;
    // Signed and 64 bits wide, so -1 can mean "no vertex" beside every 32-bit id.
    int64_t fan = corners[0];
    // A fan vertex always has undrawn faces when it is chosen, and the pass draws all of them. So
    // each pass makes progress and no vertex is a fan twice.
    while (fan >= 0)
    {
        touched.clear();
        for (uint32_t j = firstFace[fan]; j < firstFace[fan + 1]; ++j)
        {
            const uint32_t f = vertexFaces[j];
            // A face stands in the lists of all its corners, so an earlier fan may have drawn it
            // already.
            if (drawn[f])
                continue;
            drawn[f] = true;
            order.push_back(f);
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t v = corners[f * 3 + k];
                recent.push_back(v);
                touched.push_back(v);
                --live[v];
                // Only a miss sets the entry time. A hit leaves it alone, since a
                // first-in-first-out cache does not renew an entry that is used again.
                if (clock - entered[v] > kOrderCacheSize)
                    entered[v] = clock++;
            }
        }
        fan = -1;
        int64_t bestPriority = -1;
        for (const uint32_t v : touched)
        {
            if (live[v] == 0)
                continue;
            const int64_t age = clock - entered[v];
            // Each face left round v can bring in two new vertices, so v must survive 2 * live
            // more entries. Age 5 with 3 faces left gives 11, which fits in 16, so the priority is
            // 5; age 12 gives 18 and priority 0. Zero still beats the starting -1, so a vertex
            // that will drop out is taken when no better one was touched.
            const int64_t priority = age + 2 * int64_t{live[v]} <= kOrderCacheSize ? age : 0;
            if (priority > bestPriority)
            {
                bestPriority = priority;
                fan = v;
            }
        }
        // Reached only when none of the vertices just touched has faces left. Popped entries can
        // be dropped for good: a live count never rises, and a vertex taken as the fan gets all
        // its faces drawn.
        while (fan < 0 && !recent.empty())
        {
            const uint32_t v = recent.back();
            recent.pop_back();
            if (live[v] > 0)
                fan = v;
        }
        // The cursor never moves back, because every vertex it has passed has no faces left or is
        // the fan about to use them up. That keeps all these scans together linear, and finding
        // nothing here means every face is drawn.
        while (fan < 0 && cursor < vertexCount)
        {
            if (live[cursor] > 0)
                fan = cursor;
            ++cursor;
        }
    }
    return order;
}

// Copies what both layouts carry of one vertex; the rest of the target stays as it was.
void CopyVertexParts(const VertexLayout& from, const uint8_t* src, const VertexLayout& to, uint8_t* dst)
{
    // A negative offset marks a part the layout lacks; it is skipped on either side.
    const auto copy = [&](int32_t fromOffset, int32_t toOffset, uint32_t bytes)
    {
        if (fromOffset >= 0 && toOffset >= 0 && bytes > 0)
            std::memcpy(dst + toOffset, src + fromOffset, bytes);
    };
    // Blend weights follow the position directly, so one copy takes both. From three weights to
    // one it copies 12 + 4 = 16 bytes.
    copy(from.position, to.position, 12 + 4 * std::min(from.blendWeights, to.blendWeights));
    copy(from.normal, to.normal, 12);
    copy(from.pointSize, to.pointSize, 4);
    copy(from.diffuse, to.diffuse, 4);
    copy(from.specular, to.specular, 4);
    const uint32_t sets = std::min(from.texCoordSets, to.texCoordSets);
    for (uint32_t s = 0; s < sets; ++s)
        copy(from.texCoord[s], to.texCoord[s], 4 * std::min(from.texCoordFloats[s], to.texCoordFloats[s]));
}

// Grid cell of a point for the adjacency's epsilon search, clamped so huge coordinates
// cannot overflow.
int64_t Cell(float x, float size)
{
    // Floor, not truncation, keeps cells the same width across zero: with size 1, -0.5 falls in
    // cell -1 and 0.5 in cell 0. The clamp comes before the cast because converting a double
    // outside the int64_t range is undefined.
    const double c = std::floor(static_cast<double>(x) / size);
    return static_cast<int64_t>(std::clamp(c, -1e15, 1e15));
}

struct CellKey
{
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

struct CellHash
{
    size_t operator()(const CellKey& k) const
    {
        // Unsigned arithmetic wraps without overflow, also for negative cells. Mixing in shifted
        // copies of the hash so far makes the order of the coordinates count. A collision costs
        // only time, since the map still compares whole keys.
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// Floats that compare equal must give equal bits here, or two equal points would land in different
// buckets and never be compared.
uint32_t FloatKey(float f)
{
    if (f == 0.0f)
        f = 0.0f; // -0 and +0 are the same point
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
} // namespace

bool Mesh::Create(uint32_t faceCount, uint32_t vertexCount, uint32_t vertexFormat)
{
    const VertexLayout layout = DescribeVertexFormat(vertexFormat);
    // Everything is checked before the first member changes. The face limit keeps three corners
    // per face countable in 32 bits, as the edge numbers of the adjacency need.
    if (!layout.valid || layout.pretransformed || vertexCount > kMaxVertices ||
        faceCount > std::numeric_limits<uint32_t>::max() / 3)
        return false;
    m_format = vertexFormat;
    m_layout = layout;
    m_vertexCount = vertexCount;
    m_vertices.assign(static_cast<size_t>(vertexCount) * layout.stride, 0);
    m_indices.assign(static_cast<size_t>(faceCount) * 3, 0);
    m_attributes.assign(faceCount, 0);
    m_attributeTable.clear();
    return true;
}

Vec3 Mesh::GetPosition(uint32_t vertex) const
{
    const uint8_t* p = m_vertices.data() + static_cast<size_t>(vertex) * m_layout.stride + m_layout.position;
    return {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
}

void Mesh::SetPosition(uint32_t vertex, const Vec3& position)
{
    uint8_t* p = m_vertices.data() + static_cast<size_t>(vertex) * m_layout.stride + m_layout.position;
    WriteFloat(p, position.x);
    WriteFloat(p + 4, position.y);
    WriteFloat(p + 8, position.z);
}

// First gives each vertex a representative for its point, so that faces meeting at duplicated
// vertices still count as neighbours, then pairs edges running in opposite directions between the
// same two points.
std::vector<uint32_t> Mesh::GenerateAdjacency(float epsilon) const
{
    if (!IndicesValid(m_indices, m_vertexCount))
        return {};

    // Every vertex is represented by the first vertex at (nearly) the same point.
    std::vector<uint32_t> point(m_vertexCount);
    if (epsilon > 0.0f)
    {
        std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
        for (uint32_t v = 0; v < m_vertexCount; ++v)
        {
            const Vec3 p = GetPosition(v);
            point[v] = v;
            // A vertex with an infinite or NaN coordinate stays a point of its own and never
            // enters the grid, as it has no usable cell.
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
                continue;
            // Cells are epsilon wide, so points within epsilon on each axis are at most one cell
            // apart and the 27 cells round home cover them. With epsilon 0.5, x = 0.9 is in cell 1
            // and 1.2 in cell 2, though they differ by only 0.3.
            const CellKey home{Cell(p.x, epsilon), Cell(p.y, epsilon), Cell(p.z, epsilon)};
            uint32_t found = v;
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz)
                    {
                        const auto it = cells.find({home.x + dx, home.y + dy, home.z + dz});
                        if (it == cells.end())
                            continue;
                        for (const uint32_t u : it->second)
                        {
                            const Vec3 q = GetPosition(u);
                            if (u < found && std::fabs(q.x - p.x) <= epsilon &&
                                std::fabs(q.y - p.y) <= epsilon && std::fabs(q.z - p.z) <= epsilon)
                                found = u;
                        }
                    }
            point[v] = found;
            // Only representatives are filed, so closeness does not chain. With epsilon 1 and x =
            // 0, 0.8, 1.6, the second joins the first but the third stays apart, being 1.6 from
            // the first.
            if (found == v)
                cells[home].push_back(v);
        }
    }
    else
    {
        // Zero, negative and NaN epsilons all come here. The key only picks a bucket: its shifted
        // parts overlap and different points can share one, hence the comparison of positions
        // below.
        std::unordered_map<uint64_t, std::vector<uint32_t>> exact;
        for (uint32_t v = 0; v < m_vertexCount; ++v)
        {
            const Vec3 p = GetPosition(v);
            const uint64_t key = (static_cast<uint64_t>(FloatKey(p.x)) << 32) ^
                                 (static_cast<uint64_t>(FloatKey(p.y)) << 11) ^ FloatKey(p.z);
            auto& bucket = exact[key];
            point[v] = v;
            for (const uint32_t u : bucket)
                if (GetPosition(u) == p)
                {
                    point[v] = u;
                    break;
                }
            if (point[v] == v)
                bucket.push_back(v);
        }
    }

    // Directed edges by their end points; a face's edge pairs with the first unpaired face
    // edge running the other way.
    const size_t edgeCount = m_indices.size();
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(edgeCount);
    // Edge e runs from corner e to the next corner of its face, wrapping at the third: edge 5
    // belongs to face 1 and runs from corner 5 to corner 3. The start point fills the high half of
    // the key.
    const auto edgeKey = [&](uint32_t e, bool reversed)
    {
        const uint32_t face = e / 3;
        const uint32_t a = point[m_indices[e]];
        const uint32_t b = point[m_indices[face * 3 + (e % 3 + 1) % 3]];
        return reversed ? (static_cast<uint64_t>(b) << 32 | a) : (static_cast<uint64_t>(a) << 32 | b);
    };
    for (uint32_t e = 0; e < edgeCount; ++e)
        edges.emplace_back(edgeKey(e, false), e);
    // Equal keys end up sorted by edge number, so the search below, which starts from edge 0,
    // lands on the lowest-numbered candidate.
    std::sort(edges.begin(), edges.end());

    std::vector<uint32_t> adjacency(edgeCount, kNoNeighbour);
    for (uint32_t e = 0; e < edgeCount; ++e)
    {
        if (adjacency[e] != kNoNeighbour)
            continue;
        const uint64_t key = edgeKey(e, true);
        if ((key >> 32) == (key & 0xFFFFFFFFu))
            continue; // a collapsed edge borders nothing
        auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(key, uint32_t{0}));
        for (; it != edges.end() && it->first == key; ++it)
        {
            const uint32_t other = it->second;
            // A face is never its own neighbour, and an edge is paired once. Both sides are
            // written together, so the relation is mutual; where three faces meet at one edge, at
            // least one is left without a neighbour there.
            if (other / 3 != e / 3 && adjacency[other] == kNoNeighbour)
            {
                adjacency[e] = other / 3;
                adjacency[other] = e / 3;
                break;
            }
        }
    }
    return adjacency;
}

bool Mesh::Optimize(std::vector<uint32_t>* vertexRemap)
{
    if (!IndicesValid(m_indices, m_vertexCount))
        return false;
    const uint32_t faceCount = GetFaceCount();

    std::vector<uint32_t> faces(faceCount);
    std::iota(faces.begin(), faces.end(), 0u);
    // Face numbers are sorted, not the faces, so indices and attributes can still be looked up by
    // the old number.
    std::stable_sort(faces.begin(), faces.end(),
                     [&](uint32_t a, uint32_t b) { return m_attributes[a] < m_attributes[b]; });

    // Per attribute: order its faces for the cache, then number its vertices by first use.
    // stamp marks the vertices already numbered for the attribute at hand.
    std::vector<uint32_t> stamp(m_vertexCount, kNoNeighbour);
    std::vector<uint32_t> local(m_vertexCount, 0);
    std::vector<uint32_t> remap;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
    std::vector<AttributeRange> table;
    indices.reserve(m_indices.size());
    attributes.reserve(faceCount);
    std::vector<uint32_t> corners;
    std::vector<uint32_t> localToOld;

    for (uint32_t begin = 0; begin < faceCount;)
    {
        const uint32_t attribute = m_attributes[faces[begin]];
        uint32_t end = begin;
        while (end < faceCount && m_attributes[faces[end]] == attribute)
            ++end;
        // The table grows by one entry per group, so this number is new each time and stamps of
        // earlier groups go stale without clearing the array.
        const auto group = static_cast<uint32_t>(table.size());

        corners.clear();
        localToOld.clear();
        for (uint32_t f = begin; f < end; ++f)
            for (int k = 0; k < 3; ++k)
            {
                // Small local ids let the face ordering size its arrays by the group, not the
                // whole mesh. Old vertices 40 12 33, 33 12 50 become corners 0 1 2, 2 1 3 with
                // localToOld 40 12 33 50.
                const uint32_t v = m_indices[faces[f] * 3 + k];
                if (stamp[v] != group)
                {
                    stamp[v] = group;
                    local[v] = static_cast<uint32_t>(localToOld.size());
                    localToOld.push_back(v);
                }
                corners.push_back(local[v]);
            }
        const std::vector<uint32_t> order =
            OrderFacesForCache(corners, static_cast<uint32_t>(localToOld.size()));

        AttributeRange range;
        range.attributeId = attribute;
        range.faceStart = begin;
        range.faceCount = end - begin;
        // Vertices are only appended to remap, so each group's range is contiguous and starts
        // where the last one ended. A vertex used by two groups is appended in both.
        range.vertexStart = static_cast<uint32_t>(remap.size());
        // Number the group's vertices in the order the reordered faces first use them.
        std::vector<uint32_t> newIndex(localToOld.size(), kNoNeighbour);
        for (const uint32_t f : order)
        {
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t l = corners[f * 3 + k];
                if (newIndex[l] == kNoNeighbour)
                {
                    // Nothing has been stored in the mesh yet, so it can still be refused here.
                    // 40000 vertices used by two attributes would need 80000.
                    if (remap.size() >= kMaxVertices)
                        return false; // duplicates for shared vertices would overflow 16 bits
                    newIndex[l] = static_cast<uint32_t>(remap.size());
                    remap.push_back(localToOld[l]);
                }
                indices.push_back(static_cast<uint16_t>(newIndex[l]));
            }
            attributes.push_back(attribute);
        }
        range.vertexCount = static_cast<uint32_t>(remap.size()) - range.vertexStart;
        table.push_back(range);
        begin = end;
    }

    const uint32_t stride = m_layout.stride;
    // Whole vertices are copied, so every part of the format moves along. A mesh without faces
    // ends with no vertices.
    std::vector<uint8_t> vertices(remap.size() * stride);
    for (size_t j = 0; j < remap.size(); ++j)
        std::memcpy(vertices.data() + j * stride, m_vertices.data() + static_cast<size_t>(remap[j]) * stride,
                    stride);

    m_vertexCount = static_cast<uint32_t>(remap.size());
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_attributes = std::move(attributes);
    m_attributeTable = std::move(table);
    // Moved out last, since the copying and the new vertex count above still need it.
    if (vertexRemap)
        *vertexRemap = std::move(remap);
    return true;
}

bool Mesh::CloneToFormat(uint32_t vertexFormat, Mesh& out) const
{
    // Built aside and moved at the end: out keeps its contents on failure and may even be this
    // mesh.
    Mesh clone;
    if (!clone.Create(GetFaceCount(), m_vertexCount, vertexFormat))
        return false;
    clone.m_indices = m_indices;
    clone.m_attributes = m_attributes;
    clone.m_attributeTable = m_attributeTable;
    for (uint32_t v = 0; v < m_vertexCount; ++v)
        CopyVertexParts(m_layout, m_vertices.data() + static_cast<size_t>(v) * m_layout.stride,
                        clone.m_layout,
                        clone.m_vertices.data() + static_cast<size_t>(v) * clone.m_layout.stride);
    out = std::move(clone);
    return true;
}

bool Mesh::ComputeTangents(uint32_t texSet, uint32_t tangentSet)
{
    // The two sets must differ, or the tangents would overwrite the coordinates they came from.
    if (texSet >= m_layout.texCoordSets || tangentSet >= m_layout.texCoordSets || texSet == tangentSet ||
        m_layout.texCoordFloats[texSet] < 2 || m_layout.texCoordFloats[tangentSet] < 3 ||
        !IndicesValid(m_indices, m_vertexCount))
        return false;

    const uint32_t stride = m_layout.stride;
    const auto uv = [&](uint32_t v)
    {
        const uint8_t* p = m_vertices.data() + static_cast<size_t>(v) * stride + m_layout.texCoord[texSet];
        return Vec2{ReadFloat(p), ReadFloat(p + 4)};
    };

    std::vector<Vec3> tangents(m_vertexCount);
    for (size_t f = 0; f + 2 < m_indices.size(); f += 3)
    {
        const uint32_t i0 = m_indices[f], i1 = m_indices[f + 1], i2 = m_indices[f + 2];
        const Vec3 p0 = GetPosition(i0);
        const Vec3 e1 = GetPosition(i1) - p0;
        const Vec3 e2 = GetPosition(i2) - p0;
        const Vec2 t0 = uv(i0), t1 = uv(i1), t2 = uv(i2);
        const float du1 = t1.x - t0.x, dv1 = t1.y - t0.y;
        const float du2 = t2.x - t0.x, dv2 = t2.y - t0.y;
        // Twice the signed area of the face in texture space. Written as a negated test, the check
        // below also turns away a NaN.
        const float det = du1 * dv2 - du2 * dv1;
        if (!(std::fabs(det) > 1e-12f))
            continue; // no texture area: the face says nothing about the direction of u
        // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T. Edges (16, 0, 0) with uv
        // step (8, 0) and (0, 16, 0) with (0, 8) give det 64 and T = (2, 0, 0). T keeps its length
        // in the sum, so faces with more stretched textures weigh more.
        const Vec3 tangent = (e1 * dv2 - e2 * dv1) * (1.0f / det);
        tangents[i0] += tangent;
        tangents[i1] += tangent;
        tangents[i2] += tangent;
    }

    for (uint32_t v = 0; v < m_vertexCount; ++v)
    {
        Vec3 t = tangents[v];
        uint8_t* base = m_vertices.data() + static_cast<size_t>(v) * stride;
        if (m_layout.normal >= 0)
        {
            const uint8_t* np = base + m_layout.normal;
            const Vec3 n = Vec3Normalize({ReadFloat(np), ReadFloat(np + 4), ReadFloat(np + 8)});
            // Takes off the part of t along the normal, which works only with n at unit length.
            // For n = (0, 0, 1), (3, 0, 4) becomes (3, 0, 0), and so (1, 0, 0) once normalised.
            t = t - n * Vec3Dot(n, t);
        }
        t = Vec3Normalize(t);
        uint8_t* out = base + m_layout.texCoord[tangentSet];
        WriteFloat(out, t.x);
        WriteFloat(out + 4, t.y);
        WriteFloat(out + 8, t.z);
    }
    return true;
}

// Plays the indices through a ring buffer and counts misses. Faces 0 1 2, 2 1 3 with 16 entries
// miss 4 times over 2 faces, giving 2.0. Indices beyond the last whole face are ignored.
float AverageCacheMissRatio(std::span<const uint16_t> indices, uint32_t cacheSize)
{
    const size_t faces = indices.size() / 3;
    if (faces == 0 || cacheSize == 0)
        return 0.0f;
    // The filler lies outside the 16-bit range, so an empty entry never matches an index.
    std::vector<uint32_t> cache(cacheSize, Mesh::kNoNeighbour);
    size_t next = 0;
    size_t misses = 0;
    for (size_t i = 0; i < faces * 3; ++i)
    {
        if (std::find(cache.begin(), cache.end(), indices[i]) != cache.end())
            continue;
        ++misses;
        cache[next] = indices[i];
        // The slot to overwrite moves on only after a miss, so the oldest entry goes first however
        // often it was hit.
        next = (next + 1) % cacheSize;
    }
    return static_cast<float>(misses) / static_cast<float>(faces);
}
