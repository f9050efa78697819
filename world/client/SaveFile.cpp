#include "world/client/SaveFile.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "app/FileUtils.h"
#include "data/ItemRecordFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace
{
void WriteSwitches(ByteWriter& out, const SaveSwitches& s)
{
    out.U8(s.mapShown).I32(s.mapZoom).U8(s.alwaysRun).U8(s.showAllItems);
    for (const std::string& spell : s.quickSlots)
        WriteRecordString(out, spell);
    for (const uint8_t shown : s.tipsShown)
        out.U8(shown);
}

void ReadSwitches(ByteReader& in, SaveSwitches& s)
{
    s.mapShown = in.ReadByte();
    s.mapZoom = in.ReadInt();
    s.alwaysRun = in.ReadByte();
    s.showAllItems = in.ReadByte();
    for (std::string& spell : s.quickSlots)
        ReadRecordString(in, spell);
    for (uint8_t& shown : s.tipsShown)
        shown = in.ReadByte();
}
} // namespace

void WriteSaveGame(ByteWriter& out, const SaveSwitches& switches, const CharacterRecord& hero,
                   const std::vector<std::unique_ptr<CharacterRecord>>& followers,
                   const std::vector<std::unique_ptr<VisitedLevel>>& snapshots)
{
    WriteSwitches(out, switches);
    hero.Write(out);
    out.I32(static_cast<int32_t>(followers.size()));
    for (const std::unique_ptr<CharacterRecord>& follower : followers)
        follower->Write(out);
    out.I32(static_cast<int32_t>(snapshots.size()));
    for (const std::unique_ptr<VisitedLevel>& snapshot : snapshots)
        snapshot->Save(out);
}

std::vector<uint8_t> EncodeSaveGame(const SaveGameRecord& game)
{
    ByteWriter out;
    WriteSaveGame(out, game.switches, game.hero, game.followers, game.snapshots);
    return out.Take();
}

bool DecodeSaveGame(const std::vector<uint8_t>& bytes, SaveGameRecord& game)
{
    ByteReader in(bytes);
    ReadSwitches(in, game.switches);
    if (game.hero.Read(in) && (game.hero.isHero == 0 || !game.hero.MasterIndexFits(0)))
        in.Fail();
    const int32_t followers = in.ReadCount(kCharacterRecordBytes);
    for (int32_t i = 0; i < followers && in.Ok(); ++i)
    {
        CharacterRecord& follower = *game.followers.emplace_back(std::make_unique<CharacterRecord>());
        if (follower.Read(in) && (follower.isHero != 0 || !follower.MasterIndexFits(i)))
            in.Fail();
    }
    const int32_t snapshots = in.ReadCount(kSnapshotBytes);
    for (int32_t i = 0; i < snapshots && in.Ok(); ++i)
        game.snapshots.emplace_back(std::make_unique<VisitedLevel>(0, 0, 0))->Load(in);
    // Nothing follows the last snapshot in a file the game wrote.
    return in.Ok() && in.Remaining() == 0;
}

SaveWriteResult WriteSaveGameFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A file the loader would refuse would be a lost game; the previous save is worth more.
    SaveGameRecord check;
    if (!DecodeSaveGame(bytes, check))
    {
        LogLine("The game was not saved to " + path + ": it holds values a saved game cannot keep.");
        return SaveWriteResult::Unreadable;
    }
    return WriteFileReplacing(path, bytes.data(), bytes.size()) ? SaveWriteResult::Written
                                                                : SaveWriteResult::Failed;
}

SaveLoadResult ReadSaveGameFile(const std::string& path, SaveGameRecord& game)
{
    if (FindOnDisk(path).empty())
        return SaveLoadResult::Missing;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        LogLine("The saved game " + path + " cannot be read; it is left as it is.");
        return SaveLoadResult::Unreadable;
    }
    if (!DecodeSaveGame(bytes, game))
    {
        LogLine("The saved game " + path + " is damaged and was not loaded; it is left as it is.");
        return SaveLoadResult::Damaged;
    }
    return SaveLoadResult::Loaded;
}
