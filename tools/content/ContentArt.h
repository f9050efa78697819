#pragma once

#include "tools/formats/MeshRecords.h"
#include "tools/formats/PngWriter.h"
#include "tools/formats/StaticMeshFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace content
{
// Helpers the modules share to make pictures and shapes from code. Noise is a hash of the
// lattice point and a seed, so every run gives the same pictures.

// 0..1 for a lattice point.
float LatticeNoise(int x, int y, std::uint32_t seed);
// Smooth value noise, 0..1, repeating every `period` lattice steps (so textures tile).
float TileNoise(float x, float y, int period, std::uint32_t seed);
// A few octaves of TileNoise, 0..1.
float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed);

std::uint8_t ToByte(float value01);
void SetPixel(formats::RgbaImage& image, int x, int y, float r, float g, float b, float a = 1);
// A picture painted pixel by pixel, rows from the top.
formats::RgbaImage Picture(int width, int height,
                           const std::function<void(formats::RgbaImage&, int, int)>& paint);
inline formats::RgbaImage Picture(int size, const std::function<void(formats::RgbaImage&, int, int)>& paint)
{
    return Picture(size, size, paint);
}
// 1 at the centre of a square picture falling to 0 at its rim, for pixel (x, y).
float Radial(int x, int y, int size);

// How far inside a rounded rectangle of the given corner radius a pixel lies, in pixels; negative outside.
float InsideRoundedRect(int x, int y, int width, int height, int radius);
// Whether the point lies inside the polygon (even-odd rule).
bool InsidePolygon(float x, float y, const std::vector<std::pair<float, float>>& corners);
// The windows' stone panel: a bevelled border lit from the top left and a thin gold line inside it,
// keyed on opaque magenta outside its rounded corners.
formats::RgbaImage StoneFrame(int width, int height, std::uint32_t seed);

class ContentTree;
// A band of a picture's rows, from `top`, as a picture of its own.
formats::RgbaImage Rows(const formats::RgbaImage& picture, int top, int height);
// A window's side panel of 640 rows cut as the windows draw it: "MENUS/<stem>top.png" and
// "MENUS/<stem>center.png" of 256 rows each, then "MENUS/<stem>bottom.png" of the last 128.
void WriteSidePanel(ContentTree& tree, const formats::RgbaImage& panel, const std::string& stem);

// One face of a box: four corners (clockwise seen from outside), one normal.
struct Quad
{
    formats::Vec3f corners[4];
    formats::Vec3f normal;
};
// The six faces of an axis-aligned box from its minimum to its maximum corner.
std::vector<Quad> BoxQuads(const formats::Vec3f& minimum, const formats::Vec3f& maximum);
// A marker record of a scene or collision file: its name, its place, its data text when one is given, and
// turned by `yawDegrees` about the vertical (not turned at all for 0).
formats::MarkerRecord MarkerAt(const char* name, const formats::Vec3f& position, const char* data = nullptr,
                               float yawDegrees = 0);
// Texture coordinates of a quad's corners, in corner order.
extern const formats::Vec2f kQuadUv[4];
// A static mesh object of the faces, two triangles each, in one face group of slot 0, one
// normal per face and coordinates stored so that pictures stand upright.
formats::StaticMeshFile::Object QuadsObject(const std::vector<Quad>& quads);
// The same with each face's own texture coordinates, in corner order, as the picture is seen.
formats::StaticMeshFile::Object QuadsObject(const std::vector<Quad>& quads,
                                            const std::vector<std::array<formats::Vec2f, 4>>& coords);

// Gives a mesh one material that shows one picture (the picture's name at texture slot 0, its
// colour); the material is returned for any further settings.
template <typename MeshFile>
formats::MaterialRecord& PaintWithPicture(MeshFile& mesh, const std::string& picture,
                                          std::string materialName)
{
    mesh.textures = {{picture, 0}};
    formats::MaterialRecord material;
    material.name = std::move(materialName);
    material.textures[formats::MaterialRecord::Colour] = 0;
    mesh.materials = {material};
    return mesh.materials.front();
}
} // namespace content
