#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/BlockTextWriter.h"

namespace formats
{
// Key lines in the order given, values as the file spells them.
struct StyleLines
{
    struct Line
    {
        std::string key;
        std::vector<std::string> values;
    };
    std::vector<Line> lines;

    template <typename... Args> StyleLines& Set(const std::string& key, const Args&... values)
    {
        lines.push_back({key, {BlockTextWriter::Text(values)...}});
        return *this;
    }
};

// A level style file ("TEMPLATES\crypt.dat"): the top-level keys, then one WALL block per
// wall set, the GROUND block and one PROP block per prop, in that order.
struct LevelStyleFile
{
    struct Piece
    {
        std::string kind; // "NWCORNER", ...
        std::string model;
        std::string collision; // empty: a one-value line, the model serves both
    };
    struct WallSet
    {
        std::optional<int> tileLevel;
        std::optional<std::string> texture;
        std::vector<Piece> pieces;
    };
    struct GroundTile
    {
        int index = 0;
        int random = 1;
        int rarity = 0;
        std::string texture;
        std::string second; // empty: no second texture
    };

    // Written first as a comment line when not empty.
    std::string comment;
    StyleLines keys;
    std::vector<WallSet> walls;
    // Without a value the file has no GROUND block.
    std::optional<std::vector<GroundTile>> ground;
    std::vector<StyleLines> props;
};

BlockTextWriter WriteLevelStyle(const LevelStyleFile& style);
} // namespace formats
