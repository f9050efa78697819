#include "world/client/SaveFile.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "app/FileUtils.h"
#include "data/ItemRecordFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cstdio>

namespace
{
constexpr std::size_t kSavedHeroFirstRead = std::size_t(64) << 10;
// Far beyond any hero's record, however laden.
constexpr std::size_t kSavedHeroLongestStart = std::size_t(64) << 20;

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

// The items before the hero and the hero's own record, which must be the hero's.
bool ReadSwitchesAndHero(ByteReader& in, SaveSwitches& switches, CharacterRecord& hero)
{
    ReadSwitches(in, switches);
    if (hero.Read(in) && (hero.isHero == 0 || !hero.MasterIndexFits(0)))
        in.Fail();
    return in.Ok();
}

// A follower is no hero and names as its master none of the followers after it.
bool ReadFollower(ByteReader& in, CharacterRecord& follower, int32_t index)
{
    if (follower.Read(in) && (follower.isHero != 0 || !follower.MasterIndexFits(index)))
        in.Fail();
    return in.Ok();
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
    ReadSwitchesAndHero(in, game.switches, game.hero);
    const int32_t followers = in.ReadCount(kCharacterRecordBytes);
    for (int32_t i = 0; i < followers && in.Ok(); ++i)
        ReadFollower(in, *game.followers.emplace_back(std::make_unique<CharacterRecord>()), i);
    const int32_t snapshots = in.ReadCount(kSnapshotBytes);
    for (int32_t i = 0; i < snapshots && in.Ok(); ++i)
        game.snapshots.emplace_back(std::make_unique<VisitedLevel>(0, 0, 0))->Load(in);
    // Nothing follows the last snapshot in a file the game wrote.
    return in.Ok() && in.Remaining() == 0;
}

bool DecodeSavedHero(const std::vector<uint8_t>& bytes, SavedHero& saved)
{
    ByteReader in(bytes);
    SaveSwitches switches;
    if (!ReadSwitchesAndHero(in, switches, saved.hero))
        return false;
    // The count must still fit what is left, as it must for the whole game.
    if (in.ReadCount(kCharacterRecordBytes) > 0)
    {
        auto pet = std::make_unique<CharacterRecord>();
        if (!ReadFollower(in, *pet, 0))
            return false;
        saved.pet = std::move(pet);
    }
    return in.Ok();
}

bool ReadSavedHeroFile(const std::string& path, SavedHero& saved)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenGameFile(path, "rb"), &std::fclose);
    if (!file)
        return false;
    // The hero and the pet come first and take a few kilobytes; the levels after them can take megabytes.
    // The file is read on only while its start is cut short by what was read so far.
    std::vector<uint8_t> bytes;
    for (std::size_t wanted = kSavedHeroFirstRead;; wanted *= 4)
    {
        const std::size_t had = bytes.size();
        bytes.resize(wanted);
        bytes.resize(had + std::fread(bytes.data() + had, 1, wanted - had, file.get()));
        SavedHero read;
        if (DecodeSavedHero(bytes, read))
        {
            saved = std::move(read);
            return true;
        }
        if (bytes.size() < wanted || wanted > kSavedHeroLongestStart)
            return false;
    }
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
