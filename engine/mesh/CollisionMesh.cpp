/*
 * Holds a triangle mesh as parallel lists and finds the nearest hit of a segment or a moving
 * sphere on it. Edits change only vertices, colours, corners and surface ids; the boxes and
 * normals the queries need must then be brought up to date by ComputeBounds and ComputeNormals, or
 * by ExtendBoundsAndNormals after appending. Each query rejects by the mesh box, then by triangle
 * box, then runs the exact test. The best distance belongs to the caller and only shrinks, so one
 * search can run over several meshes.
 */
#include "engine/mesh/CollisionMesh.h"

#include "app/Geometry.h"

#include <algorithm>
#include <cfloat>

// Where a taken hit is written; the segment query has no centre.
struct CollisionMesh::Hit
{
    Vec3* point = nullptr;
    Vec3* centre = nullptr;
    Vec3* normal = nullptr;
    uint32_t* surfaceId = nullptr;
    Vec3* colour = nullptr;
};

namespace
{
constexpr float kEdgeSlack = 1e-5f;

// Index -1 appends and an index inside the list overwrites; any other index is ignored.
template <class T> void SetOrAppend(std::vector<T>& list, const T& value, int index)
{
    if (index == -1)
        list.push_back(value);
    else if (index >= 0 && static_cast<size_t>(index) < list.size())
        list[static_cast<size_t>(index)] = value;
}

void ReplaceCorner(std::vector<uint32_t>& corners, uint32_t from, uint32_t to)
{
    for (uint32_t& c : corners)
        if (c == from)
            c = to;
}
} // namespace

void CollisionMesh::SetVertex(const Vec3& position, int index)
{
    // A moved vertex leaves the stored boxes and normals of its triangles as they were until they
    // are computed again.
    SetOrAppend(m_vertices, position, index);
}

void CollisionMesh::SetVertexColor(const Vec3& colour, int index)
{
    SetOrAppend(m_colours, colour, index);
}

// The corners are not checked here, so triangles may be added before their vertices; CornersValid
// sorts out bad ones when boxes and normals are built.
void CollisionMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t surfaceId, int index)
{
    if (index == -1)
    {
        m_surfaceIds.push_back(surfaceId);
        m_cornerA.push_back(a);
        m_cornerB.push_back(b);
        m_cornerC.push_back(c);
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= m_cornerA.size())
        return;
    const size_t i = static_cast<size_t>(index);
    m_cornerA[i] = a;
    m_cornerB[i] = b;
    m_cornerC[i] = c;
    if (i < m_surfaceIds.size())
        m_surfaceIds[i] = surfaceId;
}

void CollisionMesh::GetTriangle(size_t i, uint32_t& a, uint32_t& b, uint32_t& c) const
{
    // Does no range check: i must be below the triangle count.
    a = m_cornerA[i];
    b = m_cornerB[i];
    c = m_cornerC[i];
}

// Merges equal vertices and closes each gap with the last vertex. For P, Q, P, R the corners
// naming 2 go to 0, R moves from 3 into slot 2, and corners naming 3 become 2. Triangles keep
// their positions, but vertex numbers held elsewhere become stale. Each merge scans all the
// corners, so the cost grows quickly with mesh size.
void CollisionMesh::WeldVertices()
{
    for (size_t i = 0; i < m_vertices.size(); ++i)
    {
        size_t j = i + 1;
        while (j < m_vertices.size())
        {
            if (!(m_vertices[j] == m_vertices[i]))
            {
                ++j;
                continue;
            }
            const auto from = static_cast<uint32_t>(j);
            const auto to = static_cast<uint32_t>(i);
            // Must come before the renaming of the last vertex below. The other way round, corners
            // of the moved vertex would already read j and be sent on to i with the duplicates.
            ReplaceCorner(m_cornerA, from, to);
            ReplaceCorner(m_cornerB, from, to);
            ReplaceCorner(m_cornerC, from, to);
            const auto last = static_cast<uint32_t>(m_vertices.size() - 1);
            m_vertices[j] = m_vertices[last];
            m_vertices.pop_back();
            // When the duplicate was itself the last vertex, nothing moved into its slot and no
            // corner needs renaming.
            if (last != from)
            {
                ReplaceCorner(m_cornerA, last, from);
                ReplaceCorner(m_cornerB, last, from);
                ReplaceCorner(m_cornerC, last, from);
            }
            // Slot j now holds the moved vertex, which may equal vertex i as well.
        }
    }
}

bool CollisionMesh::CornersValid(size_t i) const
{
    const size_t n = m_vertices.size();
    return i < m_cornerA.size() && i < m_cornerB.size() && i < m_cornerC.size() && m_cornerA[i] < n &&
           m_cornerB[i] < n && m_cornerC[i] < n;
}

// Rebuilds every triangle box, which is needed after existing vertices or triangles change. A mesh
// without vertices returns early and keeps the boxes it had.
void CollisionMesh::ComputeBounds()
{
    if (m_vertices.empty())
        return;
    m_triangleBoxMin.clear();
    m_triangleBoxMax.clear();
    m_triangleBoxMin.reserve(GetTriangleCount());
    m_triangleBoxMax.reserve(GetTriangleCount());
    AppendBounds();
}

// Needs at least one vertex. The mesh box is built anew from all vertices, used or not, while
// triangle boxes are added only from the end of the list on; existing ones are not refreshed.
void CollisionMesh::AppendBounds()
{
    m_boxMin = m_vertices[0];
    m_boxMax = m_vertices[0];
    for (const Vec3& v : m_vertices)
        GrowBox(m_boxMin, m_boxMax, v);
    const size_t count = GetTriangleCount();
    for (size_t i = m_triangleBoxMin.size(); i < count; ++i)
    {
        if (!CornersValid(i))
        {
            // A box no query box can overlap keeps the broken triangle out of every query.
            m_triangleBoxMin.push_back({FLT_MAX, FLT_MAX, FLT_MAX});
            m_triangleBoxMax.push_back({-FLT_MAX, -FLT_MAX, -FLT_MAX});
            continue;
        }
        Vec3 lo = m_vertices[m_cornerA[i]];
        Vec3 hi = lo;
        GrowBox(lo, hi, m_vertices[m_cornerB[i]]);
        GrowBox(lo, hi, m_vertices[m_cornerC[i]]);
        m_triangleBoxMin.push_back(lo);
        m_triangleBoxMax.push_back(hi);
    }
}

void CollisionMesh::ComputeNormals()
{
    m_normals.clear();
    m_normals.reserve(GetTriangleCount());
    AppendNormals();
}

void CollisionMesh::AppendNormals()
{
    const size_t count = GetTriangleCount();
    for (size_t i = m_normals.size(); i < count; ++i)
    {
        if (!CornersValid(i))
        {
            // A zero normal fills the slot, so that normal i still belongs to triangle i.
            m_normals.push_back({});
            continue;
        }
        const Vec3& a = m_vertices[m_cornerA[i]];
        const Vec3& b = m_vertices[m_cornerB[i]];
        const Vec3& c = m_vertices[m_cornerC[i]];
        // The corner order sets the facing: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, -1).
        // PointInTriangle depends on this sign, since its d comes out positive only for this order
        // of the cross product.
        m_normals.push_back(Vec3Normalize(Vec3Cross(c - b, b - a)));
    }
}

// Covers what AppendTransformed or AddTriangle put at the end without redoing the rest. Triangles
// overwritten in place keep their old box and normal, so those need the full computation.
void CollisionMesh::ExtendBoundsAndNormals()
{
    // Lists longer than the triangles (corners overwritten by a shorter mesh) start over.
    const size_t count = GetTriangleCount();
    if (m_triangleBoxMin.size() > count || m_triangleBoxMax.size() != m_triangleBoxMin.size())
    {
        m_triangleBoxMin.clear();
        m_triangleBoxMax.clear();
    }
    if (m_normals.size() > count)
        m_normals.clear();
    // AppendBounds reads the first vertex, so an empty mesh must not reach it.
    if (!m_vertices.empty())
        AppendBounds();
    AppendNormals();
}

bool CollisionMesh::PointInTriangle(const Vec3& p, size_t triangle) const
{
    if (triangle >= m_normals.size() || !CornersValid(triangle))
        return false;
    const Vec3& a = m_vertices[m_cornerA[triangle]];
    const Vec3 e1 = m_vertices[m_cornerB[triangle]] - a;
    const Vec3 e2 = m_vertices[m_cornerC[triangle]] - a;
    const Vec3& n = m_normals[triangle];
    // Here d is twice the triangle's area, and u and v are the shares of e1 and e2 multiplied by
    // d, which avoids a division. For corners (0, 0, 0), (2, 0, 0), (0, 2, 0) and the point (0.5,
    // 0.5, 0), d is 4 and u and v are 1: inside, as their sum 2 does not exceed 4. Height above
    // the plane has no effect, so callers pass points already on it.
    const Vec3 m = Vec3Cross(n, e2);
    const float d = Vec3Dot(e1, m);
    const Vec3 w = p - a;
    const float u = Vec3Dot(w, m);
    const float v = Vec3Dot(Vec3Cross(w, e1), n);
    // A crossing on an edge shared by two sloped triangles can round to just outside both,
    // and a ray down that seam would slip through the ground; a sliver of slack, relative
    // to the triangle's size, closes the crack.
    const float slack = d * kEdgeSlack;
    return u >= -slack && u <= d + slack && v >= -slack && u + v <= d + slack;
}

size_t CollisionMesh::QueryableCount() const
{
    // A mesh whose bounds or normals are older than its last triangle answers only for the
    // triangles they cover, instead of reading past the lists.
    return std::min({m_cornerA.size(), m_cornerB.size(), m_cornerC.size(), m_normals.size(),
                     m_triangleBoxMin.size(), m_triangleBoxMax.size()});
}

Vec3 CollisionMesh::TriangleColour(size_t i) const
{
    // Colours may cover only some vertices; a triangle with any corner past them is white.
    const size_t n = m_colours.size();
    if (m_cornerA[i] >= n || m_cornerB[i] >= n || m_cornerC[i] >= n)
        return {1.0f, 1.0f, 1.0f};
    // One flat average for the whole triangle, not a blend at the point that was hit.
    return (m_colours[m_cornerA[i]] + m_colours[m_cornerB[i]] + m_colours[m_cornerC[i]]) * (1.0f / 3.0f);
}

// Expects i below QueryableCount, as the lists are read without a check. The outputs are written
// only when this triangle beats the best distance.
void CollisionMesh::TestSegment(size_t i, const Vec3& start, const Vec3& end, const Vec3& boxMin,
                                const Vec3& boxMax, Hit& hit, float& bestDistance) const
{
    if (!BoxOverlaps(m_triangleBoxMin[i], m_triangleBoxMax[i], boxMin, boxMax))
        return;
    const Vec3& a = m_vertices[m_cornerA[i]];
    const Vec3& n = m_normals[i];
    const int sideStart = ClassifyPointPlane(start, a, n);
    const int sideEnd = ClassifyPointPlane(end, a, n);
    // Ends in the same class cannot give a crossing, and a start in class 1 is refused, so the
    // triangle is hit from one side only.
    if (sideStart == sideEnd || sideStart == 1)
        return;
    Vec3 crossing;
    if (!SegmentPlaneIntersection(start, end, a, n, crossing) || !PointInTriangle(crossing, i))
        return;
    const float distance = Vec3Length(crossing - start);
    // The comparison is strict, so the first triangle tested wins a tie, and it is written so that
    // a distance that is not a number is refused too.
    if (!(distance < bestDistance))
        return;
    bestDistance = distance;
    *hit.point = crossing;
    *hit.normal = n;
    *hit.surfaceId = GetSurfaceId(i);
    *hit.colour = TriangleColour(i);
}

// The caller sets bestDistance to kNoHit before the first mesh and passes it on to the next. The
// box should enclose the segment, because triangles outside it are skipped without a test.
bool CollisionMesh::RaycastFull(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                                Vec3& point, Vec3& normal, uint32_t& surfaceId, Vec3& colour,
                                float& bestDistance) const
{
    const size_t count = QueryableCount();
    if (count > 0 && BoxOverlaps(m_boxMin, m_boxMax, boxMin, boxMax))
    {
        Hit hit{&point, nullptr, &normal, &surfaceId, &colour};
        for (size_t i = 0; i < count; ++i)
            TestSegment(i, start, end, boxMin, boxMax, hit, bestDistance);
    }
    // True means that a hit is held, which may come from an earlier mesh in the same search rather
    // than from this one.
    return bestDistance != kNoHit;
}

bool CollisionMesh::RaycastTriangles(const std::vector<uint32_t>& triangles, const Vec3& start,
                                     const Vec3& end, const Vec3& boxMin, const Vec3& boxMax, Vec3& point,
                                     Vec3& normal, uint32_t& surfaceId, Vec3& colour,
                                     float& bestDistance) const
{
    const size_t count = QueryableCount();
    if (count > 0 && !triangles.empty() && BoxOverlaps(m_boxMin, m_boxMax, boxMin, boxMax))
    {
        Hit hit{&point, nullptr, &normal, &surfaceId, &colour};
        // Numbers past the covered triangles are skipped. A number listed twice does no harm,
        // since the second test finds the same distance and the strict comparison refuses it.
        for (const uint32_t i : triangles)
            if (i < count)
                TestSegment(i, start, end, boxMin, boxMax, hit, bestDistance);
    }
    return bestDistance != kNoHit;
}

bool CollisionMesh::Raycast(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                            Vec3& point, Vec3& normal, float& bestDistance) const
{
    uint32_t surfaceId = 0;
    Vec3 colour;
    return RaycastFull(start, end, boxMin, boxMax, point, normal, surfaceId, colour, bestDistance);
}

// Tries the face first and the edges only when the crossing lies outside the triangle. Distances
// run from the start centre to the contact point, not to the centre's resting place, so face and
// edge hits compare directly.
void CollisionMesh::TestSphere(size_t i, const Vec3& start, const Vec3& end, const Vec3& boxMin,
                               const Vec3& boxMax, float radius, bool faceTieWins, float& edgeLimit, Hit& hit,
                               float& bestDistance) const
{
    if (!BoxOverlaps(m_triangleBoxMin[i], m_triangleBoxMax[i], boxMin, boxMax))
        return;
    const Vec3& a = m_vertices[m_cornerA[i]];
    const Vec3& n = m_normals[i];
    const int sideStart = ClassifyPointPlane(start, a, n);
    const int sideEnd = ClassifyPointPlaneOffset(end, a, n, radius);
    if (sideStart == sideEnd || sideEnd == 0)
        return;
    // The point of the sphere that reaches furthest against the normal at the end of the move.
    // Over ground at height 0, a sphere of radius 1 falling from 3 to 0.5 has it at -0.5; the
    // contact is at 0 and the centre is set back to 1.
    const Vec3 deepest = end - n * radius;
    Vec3 h;
    if (!LinePlaneIntersection(start, deepest, a, n, h))
        return;

    if (PointInTriangle(h, i))
    {
        const float distance = Vec3Length(h - start);
        if (!(distance < bestDistance || (faceTieWins && distance == bestDistance)))
            return;
        bestDistance = distance;
        *hit.point = h;
        *hit.centre = h + n * radius;
        *hit.normal = n;
        *hit.surfaceId = GetSurfaceId(i);
        *hit.colour = TriangleColour(i);
        // A face contact settles this triangle, so its edges are not tried.
        return;
    }

    ClosestPointOnTriangleEdges(a, m_vertices[m_cornerB[i]], m_vertices[m_cornerC[i]], start, h);
    // The edge point found from the start counts only if the sphere at its end position reaches
    // it.
    if (!(Vec3Length(end - h) <= radius))
        return;
    const float distance = Vec3Length(h - start);
    // Equal distances pass here because two triangles sharing an edge can offer the same point;
    // the slope below then decides between them.
    if (!(distance <= bestDistance))
        return;
    const Vec3 d = Vec3Normalize(end - h);
    const float slope = Vec3Dot(d, n);
    // The slope is the cosine between the push direction and the face normal, and the lowest wins:
    // after 0.8 an edge at 0.6 replaces it, one at 0.9 does not. The limit starts at 1, so a push
    // straight along the normal is never taken as an edge hit.
    if (!(slope < edgeLimit) || ClassifyPointPlane(end, a, n) != 0)
        return;
    bestDistance = distance;
    edgeLimit = slope;
    *hit.normal = d;
    *hit.point = h;
    *hit.centre = h + d * radius;
    *hit.surfaceId = GetSurfaceId(i);
    *hit.colour = TriangleColour(i);
}

bool CollisionMesh::SweepSphereFull(const Vec3& start, const Vec3& end, const Vec3& boxMin,
                                    const Vec3& boxMax, float radius, Vec3& centre, Vec3& contact,
                                    Vec3& normal, uint32_t& surfaceId, Vec3& colour,
                                    float& bestDistance) const
{
    // Starts afresh for each mesh, unlike the best distance, so slopes are compared only within
    // one call.
    float edgeLimit = 1.0f;
    const size_t count = QueryableCount();
    if (count > 0 && BoxOverlaps(m_boxMin, m_boxMax, boxMin, boxMax))
    {
        Hit hit{&contact, &centre, &normal, &surfaceId, &colour};
        for (size_t i = 0; i < count; ++i)
            TestSphere(i, start, end, boxMin, boxMax, radius, false, edgeLimit, hit, bestDistance);
    }
    return bestDistance != kNoHit;
}

bool CollisionMesh::SweepSphereTriangles(const std::vector<uint32_t>& triangles, const Vec3& start,
                                         const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                                         float radius, Vec3& centre, Vec3& contact, Vec3& normal,
                                         uint32_t& surfaceId, Vec3& colour, float& bestDistance) const
{
    float edgeLimit = 1.0f;
    const size_t count = QueryableCount();
    if (count > 0 && !triangles.empty() && BoxOverlaps(m_boxMin, m_boxMax, boxMin, boxMax))
    {
        // The list variant lets a face contact at an equal distance replace the one held,
        // so a face met after an edge at the same distance wins.
        Hit hit{&contact, &centre, &normal, &surfaceId, &colour};
        for (const uint32_t i : triangles)
            if (i < count)
                TestSphere(i, start, end, boxMin, boxMax, radius, true, edgeLimit, hit, bestDistance);
    }
    return bestDistance != kNoHit;
}

bool CollisionMesh::SweepSphere(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                                float radius, Vec3& centre, Vec3& contact, Vec3& normal,
                                float& bestDistance) const
{
    // The surface id and colour are required by the full query and thrown away here.
    uint32_t surfaceId = 0;
    Vec3 colour;
    return SweepSphereFull(start, end, boxMin, boxMax, radius, centre, contact, normal, surfaceId, colour,
                           bestDistance);
}

// Leaves the boxes and normals alone: until ExtendBoundsAndNormals or a full computation runs,
// queries do not see the appended triangles.
void CollisionMesh::AppendTransformed(const CollisionMesh& other, const Matrix& matrix, int surfaceId)
{
    // Counts are taken first and elements read by index, so appending a mesh to itself
    // reads only what was there before the call.
    const auto base = static_cast<uint32_t>(m_vertices.size());
    const size_t vertexCount = other.m_vertices.size();
    const size_t colourCount = other.m_colours.size();
    const size_t triangleCount = other.GetTriangleCount();
    m_vertices.reserve(m_vertices.size() + vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        m_vertices.push_back(Vec3TransformCoord(other.m_vertices[i], matrix));
    // Colours are kept by vertex index: vertices before these that had none turn white, so the
    // appended colours stay with their own vertices.
    if (colourCount > 0 && m_colours.size() < base)
        m_colours.resize(base, Vec3{1.0f, 1.0f, 1.0f});
    m_colours.reserve(m_colours.size() + colourCount);
    for (size_t i = 0; i < colourCount; ++i)
        m_colours.push_back(Vec3(other.m_colours[i]));
    for (size_t i = 0; i < triangleCount; ++i)
    {
        // A surfaceId of -1 keeps each triangle's own id; any other value is given to all of them.
        const uint32_t id = surfaceId == -1 ? other.GetSurfaceId(i) : static_cast<uint32_t>(surfaceId);
        // Corners shift by the vertex count from before the call: with 100 vertices present,
        // triangle 0, 1, 2 becomes 100, 101, 102.
        AddTriangle(other.m_cornerA[i] + base, other.m_cornerB[i] + base, other.m_cornerC[i] + base, id, -1);
    }
}
