#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The triangle soup that line-of-sight rays and moving spheres are tested against.
//
// Contract:
// - The mesh owns every list. Builders fill vertices and triangles, then call, in this
//   order, WeldVertices (when the geometry wants it), ComputeBounds and ComputeNormals;
//   the queries read the boxes and normals those two leave behind.
// - Every query takes the caller's best distance in and out. Callers start it at
//   kNoHit (99999) and may carry it through several meshes: a hit is taken only when it
//   is nearer than what the caller already holds, and the outputs are written only when
//   a hit is taken. A query returns true whenever the best distance is no longer kNoHit,
//   also when the hit came from an earlier mesh.
// - Queries are one-sided: a segment that starts behind a triangle passes through it.
//   The front of triangle A, B, C is the side of normalize((C - B) x (B - A)).
// - A triangle whose corner names no vertex gets an empty box and a zero normal, so no
//   query ever reaches it; the list queries skip indices past the triangle count.
// - Queries are a linear pass with one box test per triangle and allocate nothing; large
//   meshes are asked through the list variants with what the owner's tree selected.
class CollisionMesh
{
  public:
    static constexpr float kNoHit = 99999.0f;

    CollisionMesh() = default;

    // Index -1 appends; an index inside the list overwrites; any other index changes nothing.
    void SetVertex(const Vec3& position, int index);
    void SetVertexColor(const Vec3& colour, int index);
    // Index -1 appends; an index below the triangle count overwrites the corners (and the
    // surface id when it has one); any other index changes nothing. Boxes and normals are
    // left for ComputeBounds and ComputeNormals.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t surfaceId, int index);
    void AddDefaultTriangle(uint32_t a, uint32_t b, uint32_t c, int index) { AddTriangle(a, b, c, 1, index); }

    // No range check: the tree builders ask only for what exists.
    Vec3& GetVertex(size_t i) { return m_vertices[i]; }
    const Vec3& GetVertex(size_t i) const { return m_vertices[i]; }
    const Vec3& GetTriangleBoxMin(size_t i) const { return m_triangleBoxMin[i]; }
    const Vec3& GetTriangleBoxMax(size_t i) const { return m_triangleBoxMax[i]; }

    size_t GetVertexCount() const { return m_vertices.size(); }
    size_t GetVertexColorCount() const { return m_colours.size(); }
    size_t GetTriangleCount() const { return m_cornerA.size(); }
    const Vec3& GetBoxMin() const { return m_boxMin; }
    const Vec3& GetBoxMax() const { return m_boxMax; }
    const Vec3& GetNormal(size_t i) const { return m_normals[i]; }
    void GetTriangle(size_t i, uint32_t& a, uint32_t& b, uint32_t& c) const;
    uint32_t GetSurfaceId(size_t i) const { return i < m_surfaceIds.size() ? m_surfaceIds[i] : 0; }

    // Merges vertices with exactly equal positions; the last vertex fills each freed slot.
    void WeldVertices();
    void ComputeBounds();
    void ComputeNormals();
    // After triangles were only appended since the last ComputeBounds and ComputeNormals: the mesh's box
    // again and the boxes and normals of the new triangles, the same lists both passes would give.
    void ExtendBoundsAndNormals();
    // p is expected in the triangle's plane; edges count as inside.
    bool PointInTriangle(const Vec3& p, size_t triangle) const;

    bool RaycastFull(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax, Vec3& point,
                     Vec3& normal, uint32_t& surfaceId, Vec3& colour, float& bestDistance) const;
    bool RaycastTriangles(const std::vector<uint32_t>& triangles, const Vec3& start, const Vec3& end,
                          const Vec3& boxMin, const Vec3& boxMax, Vec3& point, Vec3& normal,
                          uint32_t& surfaceId, Vec3& colour, float& bestDistance) const;
    bool Raycast(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax, Vec3& point,
                 Vec3& normal, float& bestDistance) const;

    bool SweepSphereFull(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                         float radius, Vec3& centre, Vec3& contact, Vec3& normal, uint32_t& surfaceId,
                         Vec3& colour, float& bestDistance) const;
    bool SweepSphereTriangles(const std::vector<uint32_t>& triangles, const Vec3& start, const Vec3& end,
                              const Vec3& boxMin, const Vec3& boxMax, float radius, Vec3& centre,
                              Vec3& contact, Vec3& normal, uint32_t& surfaceId, Vec3& colour,
                              float& bestDistance) const;
    bool SweepSphere(const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax, float radius,
                     Vec3& centre, Vec3& contact, Vec3& normal, float& bestDistance) const;

    // Appends the other mesh's vertices through the matrix, its colours beside them (earlier
    // vertices without a colour become white first) and its triangles shifted past this
    // mesh's vertices, with surfaceId (or their own when it is -1). Bounds and normals are
    // left for the caller to recompute. other may be this mesh.
    void AppendTransformed(const CollisionMesh& other, const Matrix& matrix, int surfaceId);

  private:
    struct Hit;
    // How many triangles every per-triangle list can answer for.
    size_t QueryableCount() const;
    bool CornersValid(size_t i) const;
    // The mesh's box, then boxes and normals for the triangles past those the lists hold.
    void AppendBounds();
    void AppendNormals();
    Vec3 TriangleColour(size_t i) const;
    void TestSegment(size_t i, const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                     Hit& hit, float& bestDistance) const;
    void TestSphere(size_t i, const Vec3& start, const Vec3& end, const Vec3& boxMin, const Vec3& boxMax,
                    float radius, bool faceTieWins, float& edgeLimit, Hit& hit, float& bestDistance) const;

    Vec3 m_boxMax;
    Vec3 m_boxMin;
    std::vector<Vec3> m_triangleBoxMax;
    std::vector<Vec3> m_triangleBoxMin;
    std::vector<Vec3> m_vertices;
    std::vector<Vec3> m_colours;
    std::vector<Vec3> m_normals;
    std::vector<uint32_t> m_cornerA;
    std::vector<uint32_t> m_cornerB;
    std::vector<uint32_t> m_cornerC;
    std::vector<uint32_t> m_surfaceIds;
};
