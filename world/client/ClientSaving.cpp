// The saved game of the running client: written whole at the end of every level entry, read back when the
// game is continued.
#include "world/client/Client.h"

#include "app/ByteWriter.h"
#include "app/FileUtils.h"
#include "characters/CharacterRecord.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/MonsterTemplateSet.h"
#include "data/TipDatabase.h"
#include "platform/core/Log.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

// Turns the running game into one save file and back. SaveGame gathers switches, hero, followers
// and visited levels in memory before it touches the disk. LoadGame reads the file first and
// changes the client only on success, handing the new player and followers to its caller. An empty
// save path stays empty here, and SaveGame reports that as a failure.
std::string Client::ResolvedSavePath() const
{
    if (choices.savePath.empty())
        return {};
    return ResolveDataPath(GetExeDirectory(), choices.savePath);
}

SaveWriteResult Client::SaveGame()
{
    // A dead hero is never written, so the file keeps the last state in which it lived.
    if (!hero || !level || !hero->IsAlive())
        return SaveWriteResult::NoHero;
    // An item on the cursor belongs to no pack; the save would go without it.
    ui.PutBackHeldItem(level.get());
    // The current level joins the visited levels first, because that list is what gets written
    // below.
    hero->StoreVisitedLevel(*level);

    SaveSwitches switches;
    const UiSavedSwitches shown = ui.GetSavedSwitches();
    switches.mapShown = shown.mapShown ? 1 : 0;
    switches.mapZoom = shown.mapZoom;
    switches.alwaysRun = shown.alwaysRun ? 1 : 0;
    switches.showAllItems = shown.showAllItems ? 1 : 0;
    for (int32_t slot = 0; slot < kQuickSlotCount; ++slot)
        switches.quickSlots[static_cast<size_t>(slot)] = ui.GetQuickSlotName(slot);
    if (tips)
        for (size_t i = 0; i < switches.tipsShown.size(); ++i)
            switches.tipsShown[i] = tips->shown[i] ? 1 : 0;

    CharacterRecord heroRecord;
    hero->FillRecord(heroRecord, *level);
    // The seed belongs to the client, not the hero, but travels in the hero's record; LoadGame
    // takes it back from there.
    heroRecord.gameSeed = gameSeed;
    std::vector<std::unique_ptr<CharacterRecord>> followers;
    for (const Character* minion : hero->party.minions)
        minion->FillRecord(*followers.emplace_back(std::make_unique<CharacterRecord>()), *level);

    ByteWriter out;
    WriteSaveGame(out, switches, heroRecord, followers, hero->journey.visitedLevels);
    const std::string path = ResolvedSavePath();
    // Leaves before any folder is made or file opened.
    if (path.empty())
    {
        LogLine("The game was not saved: \"" + choices.savePath + "\" is no place for a saved game.");
        return SaveWriteResult::Failed;
    }
    // The program folder and the save's own name may be spelt with different separators; the folder is
    // the last of either.
    CreateDirectoryChain(GetPathDirectory(NormalizePath(path)));
    const SaveWriteResult result = WriteSaveGameFile(path, out.Take());
    if (result == SaveWriteResult::Failed)
        LogLine("The game could not be written to " + path + "; the last save there is kept.");
    return result;
}

// On any result but Loaded, the three outputs and the client stay untouched.
SaveLoadResult Client::LoadGame(const std::string& path, std::unique_ptr<Player>& loaded,
                                std::vector<std::unique_ptr<Character>>& followers,
                                std::vector<std::unique_ptr<CharacterRecord>>& followerRecords)
{
    SaveGameRecord game;
    const SaveLoadResult result = ReadSaveGameFile(path, game);
    if (result != SaveLoadResult::Loaded)
        return result;

    ui.SetHelpReminder(false);
    // Cleared before the saved flags are laid over them further down; the other order would wipe
    // what was just loaded.
    if (tips)
        tips->ResetShown();
    loaded = std::make_unique<Player>(services, 0, 0, 0);
    const SaveSwitches& switches = game.switches;
    ui.SetSavedSwitches(UiSavedSwitches{switches.mapShown != 0, switches.mapZoom, switches.alwaysRun != 0,
                                        switches.showAllItems != 0});
    for (int32_t slot = 0; slot < kQuickSlotCount; ++slot)
        ui.AssignQuickSlot(slot, switches.quickSlots[static_cast<size_t>(slot)]);
    if (tips)
        for (size_t i = 0; i < switches.tipsShown.size(); ++i)
            tips->shown[i] = switches.tipsShown[i] != 0;

    gameSeed = game.hero.gameSeed;
    loaded->ApplyRecord(nullptr, *monsterTemplates, game.hero, *itemTemplates);
    for (std::unique_ptr<CharacterRecord>& record : game.followers)
    {
        const MonsterTemplate* source = monsterTemplates->FindByName(record->templateName);
        // A follower whose template is unknown is left out of both lists, so the monsters and
        // records added here keep the same order and pair up by index.
        if (!source)
            continue;
        followers.push_back(std::make_unique<Monster>(services, *source));
        // The monster is built from its template alone; its record goes to the caller still to be
        // applied.
        followerRecords.push_back(std::move(record));
    }
    for (std::unique_ptr<VisitedLevel>& snapshot : game.snapshots)
        loaded->journey.visitedLevels.push_back(std::move(snapshot));
    // The client only points at the player that the caller's unique_ptr owns, so the caller must
    // keep it alive while hero is in use.
    hero = loaded.get();
    difficulty = loaded->identity.difficulty;
    return SaveLoadResult::Loaded;
}
