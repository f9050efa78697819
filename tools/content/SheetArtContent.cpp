// The art of the hero's sheets: the character and pet statistics ("MENUS/statstop.png", "statscenter.png",
// "statsbottom.png" and the pet's own "petstatsbottom.png"), the skills ("MENUS/skilltop.png",
// "skillcenter.png", "skillbottom.png") and the spell book ("MENUS/spelltop.png", "spellcenter.png",
// "spellbottom.png"). Each is one 512 x 640 panel of dark tooled leather in a bronze bevel, keyed on opaque
// magenta outside its rounded corners, with sunken wells where the window puts its values, slots and icons,
// cut into its top and middle 256 rows and its bottom 128. "MENUS/cross.png" with "MENUS/crossa.png" is the
// red cross the spell book lays over a spell the hero cannot cast yet.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using formats::RgbaImage;

namespace content
{
namespace
{
constexpr int kWidth = 512;
constexpr int kHeight = 640;
constexpr float kCornerRadius = 22.0f;
constexpr float kBevel = 9.0f;

struct Well
{
    float left, top, width, height;
};

// A box of the given size centred on a label's place (its top line at y).
Well Around(float x, float y, float width, float height = 26.0f)
{
    return {x - width / 2, y, width, height};
}

// A tooled rule across the panel between two groups of rows; every sheet that shares the picture shows it.
constexpr float kRuleLeft = 40.0f;
constexpr float kRuleRight = 472.0f;

// How far inside the panel's rounded outline a pixel lies; negative outside.
float Depth(int x, int y)
{
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    const float cx = std::clamp(px, kCornerRadius, kWidth - kCornerRadius);
    const float cy = std::clamp(py, kCornerRadius, kHeight - kCornerRadius);
    const float edge = std::min({px, py, kWidth - px, kHeight - py});
    if (px == cx || py == cy)
        return edge;
    return kCornerRadius - std::hypot(px - cx, py - cy);
}

RgbaImage Panel(const std::vector<Well>& wells, const std::vector<float>& rules, std::uint32_t seed)
{
    RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float depth = Depth(x, y);
            if (depth < 0.0f)
            {
                SetPixel(image, x, y, 1, 0, 1);
                continue;
            }
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (depth < kBevel)
            {
                // Bronze, lit from the top left.
                const float light = fy < kHeight - fx * kHeight / kWidth ? 1.25f : 0.7f;
                SetPixel(image, x, y, 0.60f * light, 0.44f * light, 0.22f * light);
                continue;
            }
            const float grain = TileFractal(fx / 12, fy / 12, 64, 4, seed);
            const float fade = std::min(1.0f, (depth - kBevel) / 40.0f);
            float r = (0.16f + 0.09f * grain) * (0.75f + 0.25f * fade);
            float g = (0.09f + 0.05f * grain) * (0.75f + 0.25f * fade);
            float b = (0.06f + 0.03f * grain) * (0.75f + 0.25f * fade);
            // A tooled line inside the bevel, and its stitches.
            if (depth >= 14.0f && depth < 16.0f)
            {
                r = 0.70f;
                g = 0.55f;
                b = 0.25f;
            }
            else if (depth >= 19.0f && depth < 20.5f && (x + y) % 9 < 4)
            {
                r *= 1.9f;
                g *= 1.8f;
                b *= 1.6f;
            }
            for (const float rule : rules)
                if (fx >= kRuleLeft && fx < kRuleRight && fy >= rule && fy < rule + 3.0f)
                {
                    const float lit = fy < rule + 1.0f ? 0.45f : (fy < rule + 2.0f ? 0.75f : 0.35f);
                    r = lit;
                    g = lit * 0.78f;
                    b = lit * 0.38f;
                }
            for (const Well& well : wells)
            {
                const float inX = fx - well.left, inY = fy - well.top;
                if (inX < 0 || inY < 0 || inX >= well.width || inY >= well.height)
                    continue;
                const float rim = std::min({inX, inY, well.width - inX, well.height - inY});
                if (rim < 2.0f)
                {
                    // Shadowed at the top and left, caught by the light at the bottom and right.
                    const bool shadowed = inX < 2.0f || inY < 2.0f;
                    r = shadowed ? 0.05f : 0.52f;
                    g = shadowed ? 0.03f : 0.38f;
                    b = shadowed ? 0.02f : 0.19f;
                }
                else
                {
                    r = 0.07f + 0.03f * grain;
                    g = 0.045f + 0.02f * grain;
                    b = 0.035f + 0.015f * grain;
                }
            }
            SetPixel(image, x, y, r, g, b);
        }
    return image;
}

std::vector<Well> StatsWells(bool hero)
{
    std::vector<Well> wells = {{70, 42, 372, 40}};
    // The fame row has no wells: the pet's sheet shares the picture and leaves that row empty.
    for (const float x : {97.0f, 232.0f, 389.0f})
        wells.push_back(Around(x, 134, 110));
    for (const float y : {254.0f, 334.0f, 415.0f, 494.0f})
        wells.push_back({140, y, 89, 32});
    for (const float y : {254.0f, 334.0f, 370.0f, 415.0f, 452.0f, 494.0f})
        wells.push_back({387, y, 86, 32});
    if (hero)
        wells.push_back(Around(310, 552, 70));
    return wells;
}

void BuildStatsArt(ContentTree& tree)
{
    // Rules above and below the fame row and between the progress and the statistics.
    const std::vector<float> rules = {174.0f, 236.0f};
    const RgbaImage hero = Panel(StatsWells(true), rules, 61);
    WriteSidePanel(tree, hero, "stats");
    // The pet's sheet shares the upper pieces; its bottom has no points row.
    const RgbaImage pet = Panel(StatsWells(false), rules, 61);
    tree.Write("MENUS/petstatsbottom.png", formats::WritePng(Rows(pet, 512, 128), false));
}

void BuildSkillsArt(ContentTree& tree)
{
    std::vector<Well> wells;
    for (int row = 0; row < 15; ++row)
    {
        const auto y = static_cast<float>(80 + 32 * row);
        wells.push_back({139, y, 89, 30});
        wells.push_back({233, y + 2, 196, 27});
    }
    wells.push_back(Around(320, 572, 70));
    const RgbaImage panel = Panel(wells, {}, 62);
    WriteSidePanel(tree, panel, "skill");
}

void BuildSpellArt(ContentTree& tree)
{
    std::vector<Well> wells = {{224, 137, 60, 60}};
    for (int school = 0; school < 3; ++school)
    {
        const auto y = static_cast<float>(257 + 100 * school);
        for (int slot = 0; slot < 6; ++slot)
            wells.push_back({static_cast<float>(84 + 58 * slot), y - 3, 54, 54});
        wells.push_back(Around(381, y - 39, 70));
    }
    const RgbaImage panel = Panel(wells, {210.0f}, 63);
    WriteSidePanel(tree, panel, "spell");
}

// A red cross from corner to corner with soft edges; its alpha image holds the coverage.
void BuildCross(ContentTree& tree)
{
    constexpr int kSize = 64;
    RgbaImage picture(kSize, kSize);
    RgbaImage coverage(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float u = static_cast<float>(x) + 0.5f - kSize / 2.0f;
            const float v = static_cast<float>(y) + 0.5f - kSize / 2.0f;
            const float stroke = std::min(std::fabs(u - v), std::fabs(u + v)) / std::sqrt(2.0f);
            const float reach = std::max(std::fabs(u), std::fabs(v));
            const float a = std::clamp(7.0f - stroke, 0.0f, 1.0f) * std::clamp(28.0f - reach, 0.0f, 1.0f);
            const float dark = stroke > 4.5f ? 0.4f : 1.0f;
            SetPixel(picture, x, y, 0.85f * dark, 0.08f * dark, 0.06f * dark);
            SetPixel(coverage, x, y, a * 0.9f, a * 0.9f, a * 0.9f);
        }
    tree.Write("MENUS/cross.png", formats::WritePng(picture, false));
    tree.Write("MENUS/crossa.png", formats::WritePng(coverage, false));
}
} // namespace

void BuildSheetArtContent(ContentTree& tree)
{
    BuildStatsArt(tree);
    BuildSkillsArt(tree);
    BuildSpellArt(tree);
    BuildCross(tree);
}
} // namespace content
