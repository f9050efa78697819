#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/mesh/Mesh.h"

class GraphicsDevice;
class IndexBuffer;
class Material;
class RefManager;
class Settings;

// One triangle of a loader's triangle list: vertex numbers and the material number, all
// stored as floats the way the model files keep them, truncated back to integers.
struct SegmentTriangle
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float material = 0.0f;
};

// The triangles of one material inside a mesh's shared 16-bit index buffer, with the
// material and the render states drawing it needs. The owning geometry (morph or skinned)
// creates it while loading, may rewrite its range when it optimises, and calls
// ReleaseMaterial before deleting it. The segment holds one reference to its material.
//
// Without a material, or with one that did not load, a segment draws with whatever
// material and textures the device has and changes no blend or texture state.
class DrawSegment
{
  public:
    DrawSegment(RefManager& cache, const Settings& settings);
    DrawSegment(const DrawSegment&) = delete;
    DrawSegment& operator=(const DrawSegment&) = delete;

    // Takes a reference to a non-null material; a material held before is not given back
    // (the owner releases it first).
    void SetMaterial(Material* newMaterial);
    void ReleaseMaterial();
    Material* GetMaterial() const { return material; }

    // Appends the triangles of materialIndex to the index buffer at indexCount (advanced
    // past them), each followed by its reversed copy when two-sided. A failed lock leaves
    // the segment empty and the count where it was.
    void BuildIndices(IndexBuffer* indexBuffer, std::uint32_t& indexCount,
                      std::span<const SegmentTriangle> triangles, int materialIndexIn, int renderClassIn,
                      bool twoSided);

    void Draw(GraphicsDevice* device) const;
    void BeginAndDraw(GraphicsDevice* device) const;
    void End(GraphicsDevice* device) const;

    bool enabled = true;
    std::uint32_t startIndex = 0;
    std::uint32_t triangleCount = 0;
    int materialIndex = 0;
    int renderClass = 0;
    std::uint32_t minimumVertex = 0;
    std::uint32_t maximumVertex = 0;

  private:
    bool HasLoadedMaterial() const;
    bool NormalMapped() const;
    void DrawRange(GraphicsDevice* device) const;

    RefManager& cache;
    const Settings& settings;
    Material* material = nullptr;
};

// Points each segment at its material's index and vertex range in an optimised mesh's
// attribute table (ranges of materials without a segment are skipped).
void PlaceSegments(const std::vector<std::unique_ptr<DrawSegment>>& segments, const Mesh& mesh);
