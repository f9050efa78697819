/*
 * Lays a level style out as block text. The checking is left to the BlockTextWriter it returns: a
 * refused line is dropped and the rest still goes out, so callers need to look at Ok() before they
 * use the text.
 */
#include "tools/formats/LevelStyleFile.h"

namespace formats
{
namespace
{
void WriteLines(BlockTextWriter& writer, const StyleLines& lines)
{
    for (const StyleLines::Line& line : lines.lines)
        writer.Value(line.key, line.values);
}
} // namespace

BlockTextWriter WriteLevelStyle(const LevelStyleFile& style)
{
    BlockTextWriter writer;
    if (!style.comment.empty())
        writer.Comment(style.comment);
    WriteLines(writer, style.keys);
    for (const LevelStyleFile::WallSet& wall : style.walls)
    {
        writer.Open("WALL");
        // Only an unset level drops the line; a level of 0 is written.
        if (wall.tileLevel)
            writer.Line("TILELEVEL", *wall.tileLevel);
        if (wall.texture)
            writer.Line("TEXTURE", *wall.texture);
        for (const LevelStyleFile::Piece& piece : wall.pieces)
        {
            // Passing the empty string on would make the writer refuse the whole line, so the
            // shorter form is chosen.
            if (piece.collision.empty())
                writer.Line(piece.kind, piece.model);
            else
                writer.Line(piece.kind, piece.model, piece.collision);
        }
        writer.Close();
    }
    // Tests that the list exists, not that it has entries: an empty list still gives an empty
    // GROUND block.
    if (style.ground)
    {
        writer.Open("GROUND");
        for (const LevelStyleFile::GroundTile& tile : *style.ground)
        {
            if (tile.second.empty())
                writer.Line("TILES", tile.index, tile.random, tile.rarity, tile.texture);
            else
                writer.Line("TILES", tile.index, tile.random, tile.rarity, tile.texture, tile.second);
        }
        writer.Close();
    }
    for (const StyleLines& prop : style.props)
    {
        writer.Open("PROP");
        WriteLines(writer, prop);
        writer.Close();
    }
    return writer;
}
} // namespace formats
