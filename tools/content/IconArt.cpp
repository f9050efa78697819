/*
 * Composes each icon from layered pieces, evaluating everything once per pixel. The shape
 * functions return closures that measure distance, and the look functions pair a colour with a
 * grain closure. A canvas stores both with the placement current at the time of adding, then
 * Finish maps each pixel centre back into each piece's drawing, turns distance into coverage and
 * shading, and blends the pieces in the order added. The smallest distance over all pieces then
 * decides the outline, halo and mask, so overlapping pieces share one silhouette.
 */
#include "tools/content/IconArt.h"

#include "tools/content/ContentArt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace content
{
namespace
{
// The dark ring round an icon, in pixels, and its colour, which also fills the seams between pieces.
constexpr float kOutline = 1.5f;
constexpr Colour kOutlineColour{0.05f, 0.04f, 0.035f};

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

float SegmentDistance(IconPoint p, IconPoint a, IconPoint b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float along = abx * abx + aby * aby;
    // Clamping keeps the nearest point on the segment, not on its endless line. When both ends
    // coincide the division is skipped and the result is the distance to that single point.
    const float h = along > 0 ? std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / along, 0.0f, 1.0f) : 0;
    return Length(p.x - a.x - abx * h, p.y - a.y - aby * h);
}

Colour Mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
} // namespace

IconShape Disc(IconPoint centre, float radius)
{
    return [=](float x, float y) { return Length(x - centre.x, y - centre.y) - radius; };
}

IconShape Ellipse(IconPoint centre, float radiusX, float radiusY)
{
    return [=](float x, float y)
    {
        const float px = (x - centre.x), py = (y - centre.y);
        const float k0 = Length(px / radiusX, py / radiusY);
        const float k1 = Length(px / (radiusX * radiusX), py / (radiusY * radiusY));
        // An estimate of the distance, exact along the two axes: with radii 10 and 5, a point 12
        // along x has k0 1.2 and k1 0.12, giving 2. At the centre k1 is zero, so the distance to
        // the nearer side is returned instead.
        return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(radiusX, radiusY);
    };
}

IconShape Capsule(IconPoint a, IconPoint b, float radiusA, float radiusB)
{
    return [=](float x, float y)
    {
        const float abx = b.x - a.x, aby = b.y - a.y;
        const float along = abx * abx + aby * aby;
        const float h = along > 0 ? std::clamp(((x - a.x) * abx + (y - a.y) * aby) / along, 0.0f, 1.0f) : 0;
        return Length(x - a.x - abx * h, y - a.y - aby * h) - (radiusA + (radiusB - radiusA) * h);
    };
}

IconShape Polygon(std::vector<IconPoint> corners)
{
    return [corners = std::move(corners)](float x, float y)
    {
        float nearest = std::numeric_limits<float>::max();
        bool inside = false;
        // The index j trails i and starts at the last corner, which closes the outline. With no
        // corners the loop never runs, and every point counts as far outside.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++)
        {
            const IconPoint a = corners[i], b = corners[j];
            nearest = std::min(nearest, SegmentDistance({x, y}, a, b));
            // Counts the edges crossed by a ray towards +x; an odd count means inside. The first
            // test is true only when the ends differ in height, so level edges never reach the
            // division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -nearest : nearest;
    };
}

IconShape RoundedBox(IconPoint topLeft, IconPoint bottomRight, float radius)
{
    const float cx = (topLeft.x + bottomRight.x) / 2, cy = (topLeft.y + bottomRight.y) / 2;
    const float hx = (bottomRight.x - topLeft.x) / 2 - radius, hy = (bottomRight.y - topLeft.y) / 2 - radius;
    return [=](float x, float y)
    {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        // The first term measures past the sides and corners, the second is negative within. For a
        // box from (0, 0) to (20, 10) with radius 2, the point (21, 5) gives qx 3 and qy -3, so 3
        // + 0 - 2 = 1 outside.
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

IconShape Union(std::vector<IconShape> parts)
{
    return [parts = std::move(parts)](float x, float y)
    {
        float d = std::numeric_limits<float>::max();
        for (const IconShape& part : parts)
            d = std::min(d, part(x, y));
        return d;
    };
}

IconShape Subtract(IconShape shape, IconShape hole)
{
    // Negating the hole makes its inside positive, so the larger value is negative only within the
    // shape and outside the hole.
    return [=](float x, float y) { return std::max(shape(x, y), -hole(x, y)); };
}

IconShape Intersect(IconShape a, IconShape b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

IconShape Grown(IconShape shape, float by)
{
    return [=](float x, float y) { return shape(x, y) - by; };
}

std::vector<IconPoint> ArcPoints(IconPoint centre, float radius, float fromDegrees, float toDegrees,
                                 int steps)
{
    std::vector<IconPoint> points;
    for (int i = 0; i <= steps; ++i)
    {
        // There is one more point than there are steps: 4 steps from 0 to 90 give 0, 22.5, 45,
        // 67.5 and 90. The fraction divides by steps, so it must not be zero.
        const float a = Radians(fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) / steps);
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

IconLook Metal(Colour colour)
{
    // Brushed along the drawing's length, the way a blade is ground.
    return {colour, 3.5f, 0.55f,
            [](float x, float y) { return 0.92f + 0.14f * TileNoise(x * 0.6f, y * 0.08f, 64, 17); }};
}

IconLook Wood(Colour colour, std::uint32_t seed)
{
    return {colour, 3.0f, 0.12f,
            [seed](float x, float y)
            {
                // Sampling nine times faster across x than along y stretches the noise into
                // streaks that run along y.
                const float streak = TileFractal(x * 0.45f, y * 0.05f, 64, 3, seed);
                return 0.72f + 0.5f * streak;
            }};
}

IconLook Leather(Colour colour, std::uint32_t seed)
{
    return {colour, 4.0f, 0.15f,
            [seed](float x, float y) { return 0.8f + 0.35f * TileFractal(x * 0.2f, y * 0.2f, 64, 3, seed); }};
}

IconLook Cloth(Colour colour, std::uint32_t seed)
{
    return {colour, 5.0f, 0.05f,
            [seed](float x, float y)
            {
                const float weave = (static_cast<int>(std::floor(x)) + static_cast<int>(std::floor(y))) % 2;
                return 0.82f + 0.06f * weave + 0.25f * TileFractal(x * 0.15f, y * 0.15f, 64, 2, seed);
            }};
}

IconLook Glow(Colour colour)
{
    // The grain stays empty, which Finish reads as a factor of 1, and bevel and shine go unused
    // because shading is skipped.
    IconLook look;
    look.colour = colour;
    look.glows = true;
    return look;
}

IconCanvas::IconCanvas(int width, int height) : width(width), height(height) {}

void IconCanvas::View(IconPoint centre, float degrees, float scale)
{
    // Pieces already added keep their own copy of the old placement. Scale must be above zero:
    // ToDrawing divides by it, and a negative one would swap inside and outside in Distance.
    placement = {centre, std::cos(Radians(degrees)), std::sin(Radians(degrees)), scale, true};
}

void IconCanvas::Add(IconShape shape, IconLook look)
{
    pieces.push_back({std::move(shape), std::move(look), placement});
}

void IconCanvas::Halo(Colour colour, float reach)
{
    haloColour = colour;
    haloReach = reach;
}

IconPoint IconCanvas::ToDrawing(const Placement& at, float x, float y) const
{
    if (!at.placed)
        return {x, y};
    // The turn back from the picture's middle; y grows downward, so clockwise is the usual sense.
    const float dx = x - static_cast<float>(width) / 2, dy = y - static_cast<float>(height) / 2;
    // On a 64 x 64 canvas with centre (10, 20), 90 degrees and scale 2, the picture point (32, 42)
    // has dx 0 and dy 10, so it maps to (15, 20): the drawing's +x points down.
    return {at.centre.x + (dx * at.cosine + dy * at.sine) / at.scale,
            at.centre.y + (-dx * at.sine + dy * at.cosine) / at.scale};
}

float IconCanvas::Distance(const Piece& piece, float x, float y) const
{
    const IconPoint p = ToDrawing(piece.placement, x, y);
    // Shapes measure in drawing units; scaling back to pixels keeps edge softness, bevels and
    // outline the same width in any view.
    return piece.shape(p.x, p.y) * piece.placement.scale;
}

IconPictures IconCanvas::Finish() const
{
    // The light comes from the top left and a little in front.
    const float lightLength = Length(Length(0.55f, 0.75f), 0.9f);
    const float lx = -0.55f / lightLength, ly = -0.75f / lightLength, lz = 0.9f / lightLength;
    // The half vector between the light and a viewer straight in front, used for the highlight.
    const float halfLength = Length(Length(lx, ly), lz + 1);
    const float hx = lx / halfLength, hy = ly / halfLength, hz = (lz + 1) / halfLength;

    IconPictures out{formats::RgbaImage(width, height), formats::RgbaImage(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Starting from the outline's colour means the ring needs no painting of its own, only
            // alpha.
            Colour colour = kOutlineColour;
            float nearest = std::numeric_limits<float>::max();
            for (const Piece& piece : pieces)
            {
                const float d = Distance(piece, px, py);
                nearest = std::min(nearest, d);
                // A one-pixel ramp centred on the edge smooths it: a distance of 0 covers half,
                // 0.2 covers 0.3, and -0.5 or less covers fully.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0)
                    continue;
                const IconPoint at = ToDrawing(piece.placement, px, py);
                const float grain = piece.look.grain ? piece.look.grain(at.x, at.y) : 1.0f;
                Colour c{piece.look.colour.r * grain, piece.look.colour.g * grain,
                         piece.look.colour.b * grain};
                if (!piece.look.glows)
                {
                    // Differences across one pixel give the outward direction in picture space, so
                    // the light stays fixed when a piece is turned. Where they cancel, as at a
                    // disc's centre, the surface is left untilted.
                    float gx = Distance(piece, px + 0.5f, py) - Distance(piece, px - 0.5f, py);
                    float gy = Distance(piece, px, py + 0.5f) - Distance(piece, px, py - 0.5f);
                    const float g = Length(gx, gy);
                    gx = g > 0 ? gx / g : 0;
                    gy = g > 0 ? gy / g : 0;
                    const float inside = std::max(-d, 0.0f);
                    // A rounded rim: the surface tilts outward most at the edge and is flat past the bevel.
                    const float rim = std::clamp(1 - inside / piece.look.bevel, 0.0f, 1.0f);
                    // Rim is the sine of the tilt, so nz completes a unit normal: with bevel 4 and
                    // a depth of 2, rim is 0.5 and nz about 0.87.
                    const float nx = gx * rim, ny = gy * rim, nz = std::sqrt(std::max(1 - rim * rim, 0.0f));
                    const float diffuse = std::max(nx * lx + ny * ly + nz * lz, 0.0f);
                    const float spec =
                        piece.look.shine * std::pow(std::max(nx * hx + ny * hy + nz * hz, 0.0f), 18.0f);
                    // Past the bevel diffuse equals lz, about 0.70, so flat areas keep roughly
                    // 0.89 of their colour.
                    const float shade = 0.3f + 0.85f * diffuse;
                    c = {c.r * shade + spec, c.g * shade + spec, c.b * shade + spec};
                    // A dark seam where this piece's edge lies over another.
                    c = Mix(c, kOutlineColour, 0.55f * std::clamp(1 - inside / 1.2f, 0.0f, 1.0f));
                }
                colour = Mix(colour, c, cover);
            }
            // The silhouette's edge is moved out by the outline: alpha is 1 at a distance of 1,
            // 0.5 at 1.5 and 0 from 2.
            float alpha = std::clamp(0.5f - (nearest - kOutline), 0.0f, 1.0f);
            if (haloReach > 0 && alpha < 1)
            {
                const float fade = std::clamp(1 - (nearest - kOutline) / haloReach, 0.0f, 1.0f);
                // Squaring makes the light fall off quickly: with a reach of 10, a distance of 6.5
                // gives a fade of 0.5 and a glow of 0.2.
                const float glow = 0.8f * fade * fade;
                // The outline stays dark over the glow; past it the glow's colour shows.
                if (alpha <= 0)
                    colour = haloColour;
                // Taking the larger value keeps the glow from thinning the outline and fills in
                // its soft outer edge.
                alpha = std::max(alpha, glow);
            }
            SetPixel(out.picture, x, y, colour.r, colour.g, colour.b);
            SetPixel(out.mask, x, y, alpha, alpha, alpha);
        }
    return out;
}
} // namespace content
