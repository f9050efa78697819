#pragma once

#include "tools/formats/SceneFile.h"

#include <functional>
#include <vector>

namespace content
{
// A scene's one mesh built face by face: every quad adds corners of its own (point, normal, coordinates) to
// the triangles of its material. A scene lit by its painter carries a colour per corner, baked group by
// group as the faces come in; without one the corners stay white.
struct SceneGeometry
{
    explicit SceneGeometry(int materials) : triangles(static_cast<std::size_t>(materials)) {}

    void AddQuad(const formats::Vec3f (&corners)[4], const formats::Vec3f& normal,
                 const formats::Vec2f (&uv)[4], int material);
    // The colour of every corner added since the last bake, from its point and normal, components 0..1.
    void Bake(const std::function<formats::Vec3f(const formats::Vec3f&, const formats::Vec3f&)>& light);
    // The mesh record: corners are points here, every corner with its coordinates and normal.
    formats::SceneFile::Mesh Mesh() const;

    std::vector<formats::Vec3f> points;
    std::vector<formats::Vec3f> normals;
    std::vector<formats::Vec2f> uvs;
    std::vector<formats::Colour16> colours;
    std::vector<std::vector<formats::Triangle>> triangles;

  private:
    std::int32_t AddCorner(const formats::Vec3f& point, const formats::Vec3f& normal,
                           const formats::Vec2f& uv);
};
} // namespace content
