#pragma once

#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A mesh in system memory for the loaders to reorder before their device buffers are made:
// the static, skinned, morph and scene geometries all build one, optimise it and copy the
// result back into their buffers.
//
// Contract:
// - The mesh owns its vertices (vertex count x stride bytes of the vertex format given at
//   Create), its 16-bit indices (three per face) and one attribute per face. Callers write
//   them through the spans, which stay valid until the next Create, Optimize or
//   ComputeTangents.
// - Vertex counts are limited to kMaxVertices: a 16-bit index must never wrap. Create
//   refuses more, and so does Optimize when the vertices it would duplicate push the mesh
//   past the limit.
// - Every operation that can fail returns false and leaves the mesh exactly as it was:
//   an unknown or pre-transformed format, an index that names no vertex, a texture set the
//   format lacks.
// - Optimize drops the vertices no face uses, sorts the faces by attribute (stable, lowest
//   attribute first), orders each attribute's faces for the post-transform vertex cache
//   and gives each attribute its own contiguous vertex range, duplicating a vertex that
//   faces of several attributes share. It reports the vertex remap: new vertex j is a copy
//   of old vertex remap[j], so callers carry their own per-vertex data (frames, weights,
//   positions) through it. The exact face and vertex order within those guarantees is
//   ours to choose and may change.
// - Optimize works from the indices alone: adjacency is offered to callers that want the
//   faces across each edge, and need not be made before optimising.
// - The attribute table describes the mesh as of the last Optimize (empty before): one
//   entry per attribute that has faces, in ascending attribute order.
class Mesh
{
  public:
    static constexpr uint32_t kMaxVertices = 65536;
    // The adjacency entry of an edge no other face shares.
    static constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

    struct AttributeRange
    {
        uint32_t attributeId = 0;
        uint32_t faceStart = 0;
        uint32_t faceCount = 0;
        uint32_t vertexStart = 0;
        uint32_t vertexCount = 0;
    };

    // Sizes the mesh for the format; contents start zeroed. False (nothing changed) for a
    // malformed or pre-transformed format or more than kMaxVertices vertices.
    bool Create(uint32_t faceCount, uint32_t vertexCount, uint32_t vertexFormat);

    uint32_t GetVertexFormat() const { return m_format; }
    const VertexLayout& GetLayout() const { return m_layout; }
    uint32_t GetStride() const { return m_layout.stride; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetFaceCount() const { return static_cast<uint32_t>(m_attributes.size()); }

    std::span<uint8_t> GetVertices() { return m_vertices; }
    std::span<const uint8_t> GetVertices() const { return m_vertices; }
    std::span<uint16_t> GetIndices() { return m_indices; }
    std::span<const uint16_t> GetIndices() const { return m_indices; }
    std::span<uint32_t> GetAttributes() { return m_attributes; }
    std::span<const uint32_t> GetAttributes() const { return m_attributes; }
    const std::vector<AttributeRange>& GetAttributeTable() const { return m_attributeTable; }

    // No range check; the caller sized the mesh.
    Vec3 GetPosition(uint32_t vertex) const;
    void SetPosition(uint32_t vertex, const Vec3& p);

    // Three entries per face, for its edges (i0, i1), (i1, i2), (i2, i0): the face across
    // that edge or kNoNeighbour. Corners count as the same point when every coordinate
    // differs by at most epsilon. Empty when an index names no vertex.
    std::vector<uint32_t> GenerateAdjacency(float epsilon) const;

    // See the contract above. vertexRemap may be null.
    bool Optimize(std::vector<uint32_t>* vertexRemap);

    // The same faces, attributes and table in another vertex format: every part both formats
    // have is copied (texture sets as far as both have components), every other part is 0.
    bool CloneToFormat(uint32_t vertexFormat, Mesh& out) const;

    // Writes into texture set tangentSet the unit tangent of every vertex: the direction in
    // which texture set texSet's u grows, summed over the faces that use the vertex and made
    // perpendicular to the vertex normal when the format has one. Coordinates are taken as
    // stored, never folded round a texture seam: the mesh renderers draw without texture
    // wrapping, and tiled coordinates (a floor running u from 0 to 8) must keep their
    // direction. tangentSet needs three components. A vertex no face with texture area
    // touches gets (0, 0, 0).
    bool ComputeTangents(uint32_t texSet, uint32_t tangentSet);

  private:
    uint32_t m_format = 0;
    VertexLayout m_layout;
    uint32_t m_vertexCount = 0;
    std::vector<uint8_t> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<uint32_t> m_attributes;
    std::vector<AttributeRange> m_attributeTable;
};

// The average cache miss ratio (misses per face) of an index list drawn through a
// first-in-first-out vertex cache of cacheSize entries.
float AverageCacheMissRatio(std::span<const uint16_t> indices, uint32_t cacheSize);
