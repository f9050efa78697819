/*
 * Computes pictures and box meshes from numbers, keeping no state between calls. Hashed lattice
 * values are blended into tiling noise and summed over octaves, and StoneFrame uses the sum as
 * grain while the signed depth from InsideRoundedRect picks border, gold line or background.
 * Colours stay floats in 0..1 until SetPixel turns them into bytes. For meshes, BoxQuads sets a
 * corner order that kQuadUv and the triangle split in QuadsObject both rely on, so the three must
 * change together.
 */
#include "tools/content/ContentArt.h"

#include "tools/content/ContentTree.h"

#include <algorithm>
#include <cmath>

namespace content
{
float LatticeNoise(int x, int y, std::uint32_t seed)
{
    // Unsigned arithmetic makes the overflow wrap in a defined way, and negative coordinates
    // convert cleanly too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

float TileNoise(float x, float y, int period, std::uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    // The second modulo brings negative points into range: with period 4, -1 gives -1, then 3. The
    // period must be positive.
    const auto wrap = [period](int v) { return ((v % period) + period) % period; };
    const float tx = x - fx, ty = y - fy;
    // Smoothstep weights have zero slope at both ends, which hides the lattice lines; 0.25 becomes
    // 0.156 and 0.5 stays 0.5.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = LatticeNoise(wrap(x0), wrap(y0), seed), b = LatticeNoise(wrap(x0 + 1), wrap(y0), seed);
    const float c = LatticeNoise(wrap(x0), wrap(y0 + 1), seed),
                d = LatticeNoise(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Needs at least one octave, since the sum is divided by the total weight. Four octaves weigh 1 +
// 0.5 + 0.25 + 0.125 = 1.875, and that division brings the result back to 0..1.
float TileFractal(float x, float y, int period, int octaves, std::uint32_t seed)
{
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o)
    {
        sum += TileNoise(x, y, period, seed + static_cast<std::uint32_t>(o)) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so finer octaves still repeat over the
        // same distance as the first.
        period *= 2;
    }
    return sum / total;
}

std::uint8_t ToByte(float value01)
{
    // Clamping first keeps the cast in range; rounding sends 0.5 to 128, where truncation would
    // give 127.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value01, 0.0f, 1.0f) * 255.0f));
}

void SetPixel(formats::RgbaImage& image, int x, int y, float r, float g, float b, float a)
{
    std::uint8_t* p = image.At(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
    p[3] = ToByte(a);
}

float InsideRoundedRect(int x, int y, int width, int height, int radius)
{
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    const auto r = static_cast<float>(radius);
    // The nearest point of the rectangle shrunk by the radius. Clamp needs ordered bounds, so
    // width and height must be at least twice the radius.
    const float cx = std::clamp(px, r, static_cast<float>(width) - r);
    const float cy = std::clamp(py, r, static_cast<float>(height) - r);
    const float edge = std::min({px, py, static_cast<float>(width) - px, static_cast<float>(height) - py});
    // An unchanged coordinate means the pixel is beside a straight edge or in the middle, not in a
    // corner square. In a corner the distance is taken from the arc: with radius 24, pixel (0, 0)
    // gives 24 - 33.2 = -9.2, outside.
    if (px == cx || py == cy)
        return edge;
    return r - std::hypot(px - cx, py - cy);
}

bool InsidePolygon(float x, float y, const std::vector<std::pair<float, float>>& corners)
{
    bool inside = false;
    // j trails i by one, starting at the last corner to close the outline. With no corners the
    // loop never runs and the answer is false.
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++)
    {
        const auto [xi, yi] = corners[i];
        const auto [xj, yj] = corners[j];
        // Counts edges crossed to the right of the point. The first test passes only when the ends
        // differ in height, so the division never meets zero, and a corner level with the point
        // isn't counted twice.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

formats::RgbaImage StoneFrame(int width, int height, std::uint32_t seed)
{
    constexpr int kFrameRadius = 24;
    formats::RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float depth = InsideRoundedRect(x, y, width, height, kFrameRadius);
            if (depth < 0.0f)
            {
                SetPixel(image, x, y, 1, 0, 1);
                continue;
            }
            // Sixteen pixels per lattice step and a period of 64 make the grain repeat after 1024
            // pixels.
            const float grain =
                TileFractal(static_cast<float>(x) / 16, static_cast<float>(y) / 16, 64, 4, seed);
            float r = 0.10f + 0.06f * grain, g = 0.11f + 0.06f * grain, b = 0.16f + 0.08f * grain;
            if (depth < 8.0f)
            {
                // Splits the border along the diagonal from bottom left to top right: at 100 by
                // 200, column 25 is bright above row 150. Red is then 0.405 on the bright side and
                // 0.21 on the dark.
                const float light = y < height - x * height / width ? 1.35f : 0.7f;
                r = 0.30f * light;
                g = 0.27f * light;
                b = 0.22f * light;
            }
            else if (depth >= 11.0f && depth < 13.0f)
            {
                r = 0.75f;
                g = 0.60f;
                b = 0.25f;
            }
            SetPixel(image, x, y, r, g, b);
        }
    return image;
}

// The band must lie wholly within the picture, as the copy checks no bounds.
formats::RgbaImage Rows(const formats::RgbaImage& picture, int top, int height)
{
    formats::RgbaImage band(picture.width, height);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                static_cast<std::ptrdiff_t>(height * rowBytes), band.pixels.begin());
    return band;
}

void WriteSidePanel(ContentTree& tree, const formats::RgbaImage& panel, const std::string& stem)
{
    // A wrong height is recorded as a failure and none of the three pieces is written.
    if (panel.height != 640)
    {
        tree.Fail("The side panel " + stem + " has " + std::to_string(panel.height) + " rows, not 640.");
        return;
    }
    tree.Write("MENUS/" + stem + "top.png", formats::WritePng(Rows(panel, 0, 256), false));
    tree.Write("MENUS/" + stem + "center.png", formats::WritePng(Rows(panel, 256, 256), false));
    tree.Write("MENUS/" + stem + "bottom.png", formats::WritePng(Rows(panel, 512, 128), false));
}

formats::RgbaImage Picture(int width, int height,
                           const std::function<void(formats::RgbaImage&, int, int)>& paint)
{
    formats::RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            paint(image, x, y);
    return image;
}

float Radial(int x, int y, int size)
{
    // Measured from pixel centres, so an even size peaks just under 1: size 64 gives about 0.978
    // at (32, 32). Corners lie beyond the rim and clamp to 0.
    const float half = static_cast<float>(size) * 0.5f;
    const float dx = (static_cast<float>(x) + 0.5f - half) / half;
    const float dy = (static_cast<float>(y) + 0.5f - half) / half;
    return std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
}

formats::MarkerRecord MarkerAt(const char* name, const formats::Vec3f& position, const char* data,
                               float yawDegrees)
{
    formats::MarkerRecord record;
    record.name = name;
    record.position = position;
    if (data)
        record.data = data;
    // With no yaw the record keeps its default rotation. A yaw of 90 gives roughly 0, 0, -1, then
    // 0, 1, 0, then 1, 0, 0.
    if (yawDegrees != 0)
    {
        const float a = yawDegrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
        record.rotation = {c, 0, -s, 0, 1, 0, s, 0, c};
    }
    return record;
}

// v is 1 at the bottom corners and 0 at the top, so it grows downward like picture rows.
const formats::Vec2f kQuadUv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

// Faces come in the order -z, +z, -x, +x, +y, -y; coordinates given per face to QuadsObject must
// follow it.
std::vector<Quad> BoxQuads(const formats::Vec3f& lo, const formats::Vec3f& hi)
{
    using formats::Vec3f;
    // Corners run bottom-left, top-left, top-right, bottom-right as seen from outside,
    // which is clockwise for the front faces.
    return {
        {{{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}}, {0, 0, -1}},
        {{{hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}, {0, 0, 1}},
        {{{lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}}, {-1, 0, 0}},
        {{{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}, {1, 0, 0}},
        {{{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}}, {0, 1, 0}},
        {{{lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}}, {0, -1, 0}},
    };
}

formats::StaticMeshFile::Object QuadsObject(const std::vector<Quad>& quads)
{
    return QuadsObject(quads, std::vector<std::array<formats::Vec2f, 4>>(
                                  quads.size(), {kQuadUv[0], kQuadUv[1], kQuadUv[2], kQuadUv[3]}));
}

// coords needs an entry for each quad, as it is indexed without a check. Corners aren't shared
// between faces, so each face keeps its own flat normal and picture.
formats::StaticMeshFile::Object QuadsObject(const std::vector<Quad>& quads,
                                            const std::vector<std::array<formats::Vec2f, 4>>& coords)
{
    formats::StaticMeshFile::Object object;
    formats::StaticMeshFile::TexCoords tex;
    formats::StaticMeshFile::Normals normals;
    formats::StaticMeshFile::FaceGroup group;
    for (std::size_t q = 0; q < quads.size(); ++q)
    {
        const Quad& quad = quads[q];
        // Taken before the corners are added. Positions and texture coordinates both grow by four
        // per quad, so one base serves both.
        const auto base = static_cast<std::int32_t>(object.positions.size());
        const auto normal = static_cast<std::int32_t>(normals.normals.size());
        normals.normals.push_back(formats::EncodeAngleNormal(quad.normal));
        for (int k = 0; k < 4; ++k)
        {
            object.positions.push_back(quad.corners[k]);
            object.positionIndices.push_back(base + k);
            // The loader negates v; store it so the picture is upright.
            tex.coords.push_back({coords[q][k].u, -coords[q][k].v});
            tex.indices.push_back(base + k);
            normals.indices.push_back(normal);
        }
        // Splits along the diagonal from corner 0 to 2, keeping the winding: the second quad has
        // base 4 and gives 4, 5, 6 and 4, 6, 7.
        group.triangles.push_back({base, base + 1, base + 2});
        group.triangles.push_back({base, base + 2, base + 3});
    }
    object.texCoords = tex;
    object.normals = normals;
    object.groups.push_back(group);
    return object;
}
} // namespace content
