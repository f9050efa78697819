/*
 * Collects quads into parallel per-corner arrays and turns them into one scene mesh. Adding faces
 * leaves them uncoloured until Bake lights them, so each group must be baked before faces meant
 * for another light are added. Mesh copies the result out and leaves the geometry unchanged.
 */
#include "tools/content/SceneArt.h"

#include <algorithm>
#include <cmath>

using namespace formats;

namespace content
{
std::int32_t SceneGeometry::AddCorner(const Vec3f& point, const Vec3f& normal, const Vec2f& uv)
{
    points.push_back(point);
    normals.push_back(normal);
    uvs.push_back(uv);
    return static_cast<std::int32_t>(points.size()) - 1;
}

void SceneGeometry::AddQuad(const Vec3f (&corners)[4], const Vec3f& normal, const Vec2f (&uv)[4],
                            int material)
{
    std::int32_t at[4];
    for (int k = 0; k < 4; ++k)
        at[k] = AddCorner(corners[k], normal, uv[k]);
    // Both triangles start at the first corner and keep the caller's winding. The material must be
    // below the count given to the constructor.
    triangles[static_cast<std::size_t>(material)].push_back({at[0], at[1], at[2]});
    triangles[static_cast<std::size_t>(material)].push_back({at[0], at[2], at[3]});
}

void SceneGeometry::Bake(const std::function<Vec3f(const Vec3f&, const Vec3f&)>& light)
{
    const auto channel = [](float value)
    { return static_cast<std::int16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    // The number of colours marks where the last bake ended: with 8 corners baked and 4 added,
    // only 8 to 11 are lit.
    for (std::size_t i = colours.size(); i < points.size(); ++i)
    {
        const Vec3f c = light(points[i], normals[i]);
        colours.push_back({channel(c.x), channel(c.y), channel(c.z)});
    }
}

SceneFile::Mesh SceneGeometry::Mesh() const
{
    SceneFile::Mesh mesh;
    SceneFile::TexCoords tex;
    SceneFile::Normals encoded;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(points.size()); ++i)
    {
        // No corner is shared, so all three index lists simply count up.
        mesh.cornerPoints.push_back(i);
        tex.channel0.push_back(i);
        encoded.indices.push_back(i);
        tex.coords.push_back(uvs[static_cast<std::size_t>(i)]);
        encoded.normals.push_back(EncodeAngleNormal(normals[static_cast<std::size_t>(i)]));
    }
    mesh.points = points;
    mesh.texCoords = tex;
    mesh.normals = encoded;
    mesh.colours = colours;
    // A material without faces still gets its group, which keeps group and material numbers equal.
    for (std::size_t material = 0; material < triangles.size(); ++material)
        mesh.groups.push_back({static_cast<std::int16_t>(material), 0, triangles[material], {}});
    return mesh;
}
} // namespace content
