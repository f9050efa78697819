#pragma once

// Icons painted from shapes: every shape is a signed distance (negative inside) over a drawing's own
// coordinates, so the painter can shade each piece as a rounded solid lit from the top left, draw a dark line
// where one piece lies over another, ring the whole in a dark outline and give the alpha image exactly the
// outlined silhouette. A picture is the same bytes for the same shapes.

#include "tools/content/FigureArt.h"
#include "tools/formats/PngWriter.h"

#include <functional>
#include <vector>

namespace content
{
struct IconPoint
{
    float x = 0, y = 0;
};
// Signed distance from a point of the drawing's coordinates to a shape's edge, negative inside.
using IconShape = std::function<float(float x, float y)>;

IconShape Disc(IconPoint centre, float radius);
IconShape Ellipse(IconPoint centre, float radiusX, float radiusY);
// A segment thickened to `radiusA` at its first end and `radiusB` at its second.
IconShape Capsule(IconPoint a, IconPoint b, float radiusA, float radiusB);
inline IconShape Capsule(IconPoint a, IconPoint b, float radius)
{
    return Capsule(a, b, radius, radius);
}
IconShape Polygon(std::vector<IconPoint> corners);
IconShape RoundedBox(IconPoint topLeft, IconPoint bottomRight, float radius);
IconShape Union(std::vector<IconShape> parts);
IconShape Subtract(IconShape shape, IconShape hole);
IconShape Intersect(IconShape a, IconShape b);
// The shape grown by `by` all round (shrunk for a negative `by`).
IconShape Grown(IconShape shape, float by);
// Points along a circular arc from `fromDegrees` to `toDegrees` (0 along +x, 90 down), both ends included.
std::vector<IconPoint> ArcPoints(IconPoint centre, float radius, float fromDegrees, float toDegrees,
                                 int steps);

// How a piece's surface looks: its colour, how far in from its edge it rounds off (pixels), how much it
// shines, a grain multiplying its colour by drawing coordinates, and whether it glows (then it is not
// shaded).
struct IconLook
{
    Colour colour;
    float bevel = 4;
    float shine = 0.25f;
    std::function<float(float x, float y)> grain;
    bool glows = false;
};
IconLook Metal(Colour colour);
IconLook Wood(Colour colour, std::uint32_t seed);
IconLook Leather(Colour colour, std::uint32_t seed);
IconLook Cloth(Colour colour, std::uint32_t seed);
IconLook Glow(Colour colour);

struct IconPictures
{
    formats::RgbaImage picture;
    formats::RgbaImage mask;
};

class IconCanvas
{
  public:
    IconCanvas(int width, int height);

    // Where the drawing's coordinates lie: its point `centre` at the picture's middle, turned clockwise by
    // `degrees`, `scale` pixels to a unit. Until set, a unit is a pixel from the top-left corner.
    void View(IconPoint centre, float degrees, float scale = 1);
    // Paints the piece over the ones added before it, in the view set now.
    void Add(IconShape shape, IconLook look);
    // A soft light round the whole outline, fading out `reach` pixels beyond it: a spell's glow.
    void Halo(Colour colour, float reach);
    // The picture (the outline's dark colour outside the pieces) and its grey alpha image.
    IconPictures Finish() const;

  private:
    struct Placement
    {
        IconPoint centre;
        float cosine = 1, sine = 0, scale = 1;
        bool placed = false;
    };
    struct Piece
    {
        IconShape shape;
        IconLook look;
        Placement placement;
    };
    // The piece's signed distance in pixels at a picture point.
    float Distance(const Piece& piece, float x, float y) const;
    IconPoint ToDrawing(const Placement& placement, float x, float y) const;

    int width, height;
    Placement placement;
    std::vector<Piece> pieces;
    Colour haloColour;
    float haloReach = 0;
};
} // namespace content
