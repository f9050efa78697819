// A headless game session: the running game on the null device, with no window, GPU or sound device. A new
// game enters the town, descends to depth 3 and fights what it meets there for a span of simulated seconds,
// every frame driven the way the application drives its in-game frame (motion blur, update, the off-screen
// passes, the scene, the interface) in fixed steps; then the game is saved, the save is read back by a second
// running game, and the program prints its event log, the save's digest and what the continued game's own
// save changed in it (the rules give each change; SaveChanges.h names them). A seed always prints the same
// bytes.
//
//   session [--seed N] [--seconds S] [--content FOLDER]
//   session --save FILE [--content FOLDER]
//
// The second form plays nothing: it describes a saved game, leaving the file as it is. It prints the depth,
// game seed, gold and place of the hero as the file holds them and his life, experience and fame, then what
// the game builds when it continues that save: the depth entered, a digest of its layout (its cells with
// their floor levels and where its props stand, all made from the seed), how far the hero stands from that
// depth's way in from above and whether the ground under him is open there; then every item the hero carries,
// one a line with its inventory slot and its value ("item SLOT VALUE NAME", a line break of the name as a
// space), in the pack's order.
//
// The content folder is the built game's (the sample content); it is copied into a folder of the session's
// own, which takes the save and goes at the end.

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "engine/EngineLoaders.h"
#include "platform/core/Fnv.h"
#include "platform/core/Paths.h"
#include "tests/support/NullDevice.h"
#include "tools/RunArguments.h"
#include "tools/SaveChanges.h"
#include "world/client/Client.h"
#include "world/client/GameUiServices.h"
#include "world/client/SaveFile.h"
#include "world/dungeon/DungeonProp.h"
#include "world/level/Level.h"
#include "world/maze/Maze.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifndef SESSION_CONTENT_DIR
#define SESSION_CONTENT_DIR ""
#endif

namespace fs = std::filesystem;

namespace
{
constexpr float kStep = 0.02f;
constexpr int32_t kDeepest = 3;
constexpr const char* kSavePath = "SAVE\\session.DSG";
constexpr uint32_t kClockBase = 900000;

// The calendar clock of the session: the seed plus the frames run, so a seed gives the same game seed and
// the same reseeds after each level every time.
uint32_t g_clock = kClockBase;
uint32_t SessionClock()
{
    return g_clock;
}

// The content without what a game run leaves behind, so the session starts as a first start does.
bool CopyContent(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error))
    {
        const std::string name = entry.path().filename().string();
        if (name == "config.dat" || name == "SAVE" || name == "SCREENSHOTS" || name.ends_with(".lock") ||
            (entry.is_regular_file() && entry.path().extension() == "") || entry.is_symlink())
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive, error);
        if (error)
            return false;
    }
    return !error;
}

// 64-bit FNV-1a of the file's bytes; 0 for a file that is not there.
uint64_t Digest(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Fnv1a(bytes.data(), bytes.size());
}

// 64-bit FNV-1a of what a depth is made of, all of it drawn from the seed before the clock reseeds: its
// cells with their kinds and floor levels, and where its props stand (to a thousandth).
uint64_t LayoutDigest(const Level& level)
{
    std::string text;
    if (level.maze)
    {
        const Maze& maze = *level.maze;
        text += std::to_string(maze.width) + "x" + std::to_string(maze.height) + ":";
        for (int32_t x = 0; x < maze.width; ++x)
            for (int32_t z = 0; z < maze.height; ++z)
                text += std::to_string(static_cast<int>(maze.GetCellKind(x, z))) + "," +
                        std::to_string(maze.GetLevel(x, z)) + ";";
    }
    char point[96];
    for (const auto& prop : level.props)
    {
        std::snprintf(point, sizeof point, "%.3f %.3f %.3f;", static_cast<double>(prop->position.x),
                      static_cast<double>(prop->position.y), static_cast<double>(prop->position.z));
        text += point;
    }
    return Fnv1a(text.data(), text.size());
}

// The frame as the application runs it in the game: the update, the off-screen passes before the scene,
// the world inside it and the interface in the overlay.
void RunFrame(Client& client, GraphicsDevice* device)
{
    client.UpdateMotionBlur();
    client.Update(device, nullptr, kStep);
    client.RenderOffscreen(device);
    if (Succeeded(device->BeginScene()))
    {
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        client.Render(device);
        client.RenderUI(device);
        device->EndScene();
    }
    device->Present();
    ++g_clock;
}

int32_t CountAlive(const Level& level, Alignment alignment)
{
    int32_t count = 0;
    for (auto* node = level.characters.Head(); node; node = node->next)
        if (node->element->IsAlive() && node->element->GetAlignment() == alignment)
            ++count;
    return count;
}

void PrintEntry(const Client& client)
{
    const Player& hero = *client.hero;
    std::printf("enter depth %d seed %u clock %u hero %.2f %.2f foes %d\n", client.level->depth,
                client.gameSeed, client.clockSeed, static_cast<double>(hero.placement.position.x),
                static_cast<double>(hero.placement.position.z), CountAlive(*client.level, Alignment::Evil));
}

// The nearest living foe, as a held click on it would pick.
Character* NearestFoe(const Level& level, const Character& hero)
{
    Character* best = nullptr;
    float bestDistance = 0.0f;
    for (auto* node = level.characters.Head(); node; node = node->next)
    {
        Character* other = node->element;
        if (other == &hero || !other->IsAlive() || other->GetAlignment() != Alignment::Evil)
            continue;
        const Vec3 d = other->placement.position - hero.placement.position;
        const float distance = d.x * d.x + d.z * d.z;
        if (!best || distance < bestDistance)
        {
            best = other;
            bestDistance = distance;
        }
    }
    return best;
}

// Fights for the span and prints what happened: each foe taken on, each death, the hero's level-ups and
// gold, and a line of the hero's numbers every ten seconds.
void Fight(Client& client, GraphicsDevice* device, float seconds)
{
    const auto frames = static_cast<int32_t>(seconds / kStep + 0.5f);
    std::map<const Character*, bool> alive;
    for (auto* node = client.level->characters.Head(); node; node = node->next)
        alive[node->element] = node->element->IsAlive();
    int32_t heroLevel = client.hero->stats.level;
    uint32_t gold = client.hero->inventory->GetGold();
    const Character* fighting = nullptr;
    for (int32_t frame = 0; frame < frames && client.hero; ++frame)
    {
        const double time = static_cast<double>(frame + 1) * kStep;
        Player& hero = *client.hero;
        // A hero with no living foe in hand takes on the nearest, as a held click on it would, and keeps at
        // it while it lives.
        if (hero.IsAlive())
        {
            Character* foe = hero.ai.target && hero.ai.target->IsAlive() ? hero.ai.target : nullptr;
            if (!foe)
                foe = NearestFoe(*client.level, hero);
            if (foe && foe != fighting)
                std::printf("%7.2f attack %s\n", time, foe->identity.name.c_str());
            fighting = foe;
            if (foe && (hero.ai.target != foe || hero.ai.aiState == AiStates::kIdle))
            {
                hero.ai.target = foe;
                hero.SetState(AiStates::kApproach);
            }
        }
        RunFrame(client, device);
        if (!client.hero || !client.level)
            break;
        for (auto* node = client.level->characters.Head(); node; node = node->next)
        {
            const Character* character = node->element;
            const auto seen = alive.find(character);
            const bool now = character->IsAlive();
            if (seen != alive.end() && seen->second && !now)
                std::printf("%7.2f death %s\n", time, character->identity.name.c_str());
            alive[character] = now;
        }
        if (client.hero->stats.level != heroLevel)
            std::printf("%7.2f level %d\n", time, client.hero->stats.level);
        heroLevel = client.hero->stats.level;
        if (client.hero->inventory->GetGold() != gold)
            std::printf("%7.2f gold %u\n", time, client.hero->inventory->GetGold());
        gold = client.hero->inventory->GetGold();
        if ((frame + 1) % 500 == 0)
            std::printf("%7.2f hero life %.0f experience %d foes %d\n", time,
                        static_cast<double>(client.hero->stats.life), client.hero->stats.experience,
                        CountAlive(*client.level, Alignment::Evil));
        if (!client.hero->IsAlive())
        {
            std::printf("%7.2f the hero fell\n", time);
            break;
        }
    }
}

struct Services
{
    explicit Services(const std::string& folder)
        : settings(hardware, folder, folder), cache(&settings, nullptr, folder)
    {
        cache.SetEngineResources(&GetEngineLoaders());
        settings.SetInt(IntSetting::ShowTips, 0);
    }
    HardwareInfo hardware;
    Settings settings;
    RefManager cache;
};

// Continues the session's save as a later start of the program does; false when no level was entered.
bool ContinueSavedGame(Client& client, GraphicsDevice* device)
{
    client.Init(device);
    client.SetSavePath(kSavePath);
    return client.EnterLevel(device, 0, true, false, false) == EnterResult::Entered && client.hero;
}

int RunSession(const std::string& folder, unsigned seed, float seconds)
{
    NullDevice* device = NullDevice::CreateStandalone();
    Services services(folder);
    services.settings.SetInt(IntSetting::DungeonSeed, static_cast<int>(seed));
    g_clock = kClockBase + seed;
    NoGameUi ui;
    int result = 0;
    SaveGameRecord saved;
    {
        Client client(device, &services.cache, &services.settings, nullptr, nullptr, nullptr, ui,
                      SessionClock);
        client.Init(device);
        client.SetSavePath(kSavePath);
        // The easiest of the four, so a hero fresh from town lasts a fight three floors down.
        client.choices.difficulty = 0;
        for (int32_t depth = 0; depth <= kDeepest && result == 0; ++depth)
        {
            if (client.EnterLevel(device, depth, true, false, false) != EnterResult::Entered || !client.hero)
            {
                std::fprintf(stderr, "session: depth %d could not be entered\n", depth);
                result = 1;
                break;
            }
            PrintEntry(client);
            RunFrame(client, device);
        }
        if (result == 0)
        {
            Fight(client, device, seconds);
            // A fallen hero is never saved: the digest is then the last level entry's save.
            if (client.SaveGame() == SaveWriteResult::NoHero)
                std::printf("save skipped: the hero fell\n");
            std::printf("save digest %016" PRIx64 "\n", Digest(fs::path(folder) / "SAVE" / "session.DSG"));
            ReadSaveGameFile((fs::path(folder) / "SAVE" / "session.DSG").string(), saved);
        }
    }
    if (result == 0)
    {
        Client reloaded(device, &services.cache, &services.settings, nullptr, nullptr, nullptr, ui,
                        SessionClock);
        if (!ContinueSavedGame(reloaded, device))
        {
            std::fprintf(stderr, "session: the save could not be read back\n");
            result = 1;
        }
        else
        {
            const Player& hero = *reloaded.hero;
            std::printf("reload depth %d level %d experience %d gold %u life %.0f\n", reloaded.level->depth,
                        hero.stats.level, hero.stats.experience, hero.inventory->GetGold(),
                        static_cast<double>(hero.stats.life));
            std::printf("reloaded save digest %016" PRIx64 "\n",
                        Digest(fs::path(folder) / "SAVE" / "session.DSG"));
            // The continued game saved again on entering the level; what that changed, and why.
            SaveGameRecord again;
            ReadSaveGameFile((fs::path(folder) / "SAVE" / "session.DSG").string(), again);
            const std::vector<std::string> changes = save_changes::Describe(saved, again);
            if (changes.empty())
                std::printf("reload changed nothing\n");
            for (const std::string& change : changes)
                std::printf("reload changed %s\n", change.c_str());
        }
    }
    services.cache.ClearAll();
    device->Release();
    return result;
}

// The save is read from where it lies and continued from a copy in the session's folder: the continued
// game's own entry save goes there.
int DescribeSave(const std::string& folder, const fs::path& save)
{
    SaveGameRecord record;
    if (ReadSaveGameFile(save.string(), record) != SaveLoadResult::Loaded)
    {
        std::fprintf(stderr, "session: %s is no saved game that can be read\n", save.string().c_str());
        return 1;
    }
    const CharacterRecord& hero = record.hero;
    std::printf("save depth %d seed %u gold %d hero %.2f %.2f\n", hero.depth, hero.gameSeed, hero.gold,
                static_cast<double>(hero.position.x), static_cast<double>(hero.position.z));
    // The hero's sheet as the file holds it: what the statistics windows change.
    std::printf("sheet level %d strength %d dexterity %d vitality %d magic %d points %d skill points %d\n",
                hero.level, hero.strength, hero.dexterity, hero.vitality, hero.magic, hero.statPoints,
                hero.skillPoints);
    std::printf("save life %.0f experience %d fame %d\n", static_cast<double>(hero.life), hero.experience,
                hero.fame);
    std::error_code error;
    fs::create_directories(fs::path(folder) / "SAVE", error);
    fs::copy_file(save, fs::path(folder) / "SAVE" / "session.DSG", fs::copy_options::overwrite_existing,
                  error);
    if (error)
    {
        std::fprintf(stderr, "session: %s could not be copied\n", save.string().c_str());
        return 1;
    }

    NullDevice* device = NullDevice::CreateStandalone();
    Services services(folder);
    NoGameUi ui;
    int result = 0;
    {
        Client client(device, &services.cache, &services.settings, nullptr, nullptr, nullptr, ui,
                      SessionClock);
        if (!ContinueSavedGame(client, device))
        {
            std::fprintf(stderr, "session: the saved game could not be continued\n");
            result = 1;
        }
        else
        {
            Level& level = *client.level;
            const Vec3& at = client.hero->placement.position;
            const float arrival = HorizontalDistance(at, level.EntryPosition());
            std::printf("level depth %d seed %u layout %016" PRIx64 " arrival %.1f open %s\n", level.depth,
                        client.gameSeed, LayoutDigest(level), static_cast<double>(arrival),
                        level.IsTileOpen(at) ? "yes" : "no");
            for (const auto& entry : client.hero->inventory->Entries())
            {
                std::string name = entry->item->fullName;
                std::replace(name.begin(), name.end(), '\n', ' ');
                std::printf("item %d %u %s\n", entry->slot, entry->item->GetValue(), name.c_str());
            }
        }
    }
    services.cache.ClearAll();
    device->Release();
    return result;
}

// "--save FILE" first, then at most the content folder.
bool ReadDescribeArguments(int argc, char** argv, std::string& save, std::string& content)
{
    if (argc < 3 || std::strcmp(argv[1], "--save") != 0)
        return false;
    save = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc)
            content = argv[++i];
        else
            return false;
    }
    return !save.empty() && !content.empty();
}
} // namespace

int main(int argc, char** argv)
{
    unsigned seed = 1;
    float seconds = 60.0f;
    std::string content = SESSION_CONTENT_DIR;
    std::string save;
    const bool describing = argc > 1 && std::strcmp(argv[1], "--save") == 0;
    if (describing ? !ReadDescribeArguments(argc, argv, save, content)
                   : !ReadRunArguments(argc, argv, seed, seconds, content))
    {
        std::fprintf(stderr, "usage: session [--seed N] [--seconds S (0-3600)] [--content FOLDER]\n"
                             "       session --save FILE [--content FOLDER]\n");
        return 2;
    }
    // Taken as given before the session moves into its own folder.
    std::error_code error;
    const fs::path savePath = describing ? fs::absolute(save, error) : fs::path();
    std::string pattern = (fs::temp_directory_path(error) / "dorn_session.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (error || !mkdtemp(name.data()))
    {
        std::fprintf(stderr, "session: no temporary folder\n");
        return 1;
    }
    const fs::path folder(name.data());
    int result = 1;
    if (!CopyContent(content, folder))
        std::fprintf(stderr, "session: the content of %s could not be copied\n", content.c_str());
    else
    {
        const std::string programFolder = folder.string() + "/";
        SetProgramDirectoryForTesting(programFolder);
        SetWorkingDirectory(programFolder);
        result =
            describing ? DescribeSave(programFolder, savePath) : RunSession(programFolder, seed, seconds);
        SetProgramDirectoryForTesting("");
    }
    fs::remove_all(folder, error);
    return result;
}
