// A headless game session: the running game on the null device, with no window, GPU or sound device. A new
// game enters the town, descends to depth 3 and fights what it meets there for a span of simulated seconds
// (the hero goes for the foe the shortest walk away, walking the way round and breaking the barrels that
// shut it as a player does),
// every frame driven through the steps the application drives its in-game frame with (the cache's step,
// the motion blur, the update, the off-screen passes, the scene, the interface in the overlay pass) in
// fixed steps; then the game is saved, the save is read back by a second running game, and the program
// prints its event log, the save's digest and what the continued game's own save changed in it (the rules
// give each change; SaveChanges.h names them). A seed always prints the same
// bytes.
//
//   session [--seed N] [--seconds S] [--content FOLDER]
//   session --long [--seed N] [--seconds S] [--content FOLDER]
//   session --save FILE [--content FOLDER]
//
// The second form plays half an hour (or the seconds given) through the town and ten depths on the real
// interface: trades, fights, saves and reloads (LongSession below). The third form plays nothing: it
// describes a saved game, leaving the file as it is. It prints the depth, game seed, gold and place of the
// hero as the file holds them, his life, experience, fame and count of monsters defeated, the quests he
// carries, the spell on each quick slot he filled (F1 is slot 1), his name, generation and difficulty and
// each follower's template and name, then what the game builds when it continues that save:
// the depth entered, a digest of its layout (its cells with their floor levels and where its props stand, all
// made from the seed), how far the hero stands from that depth's way in from above and whether the ground
// under him is open there; then every item the hero carries, one a line with its inventory slot and its value
// ("item SLOT VALUE NAME", a line break of the name as a space), in the pack's order.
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
#include "data/ItemTemplate.h"
#include "data/PlayStatistics.h"
#include "engine/EngineLoaders.h"
#include "platform/core/Fnv.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/NullDevice.h"
#include "tools/RunArguments.h"
#include "tools/SaveChanges.h"
#include "ui/GameUI.h"
#include "ui/SellWindow.h"
#include "world/client/Client.h"
#include "world/client/GameFrame.h"
#include "world/client/GameUiServices.h"
#include "world/client/SaveFile.h"
#include "world/dungeon/DungeonProp.h"
#include "world/level/Level.h"
#include "world/maze/Maze.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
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
// The hero looks which foe to go for every this many seconds of play.
constexpr float kLookSeconds = 0.5f;
// A foe this many tiles' walk away or nearer the hero takes on; one further off he walks toward.
constexpr int32_t kTakeOnSteps = 40;
// A foe this many tiles' walk away or nearer is within the hero's reach, or nearly.
constexpr int32_t kStrikeSteps = 8;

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
    if (level.geometry.maze)
    {
        const Maze& maze = *level.geometry.maze;
        text += std::to_string(maze.width) + "x" + std::to_string(maze.height) + ":";
        for (int32_t x = 0; x < maze.width; ++x)
            for (int32_t z = 0; z < maze.height; ++z)
                text += std::to_string(static_cast<int>(maze.GetCellKind(x, z))) + "," +
                        std::to_string(maze.GetLevel(x, z)) + ";";
    }
    char point[96];
    for (const auto& prop : level.geometry.props)
    {
        std::snprintf(point, sizeof point, "%.3f %.3f %.3f;", static_cast<double>(prop->position.x),
                      static_cast<double>(prop->position.y), static_cast<double>(prop->position.z));
        text += point;
    }
    return Fnv1a(text.data(), text.size());
}

// The frame as the application runs it in the game, through the game's own steps: the cache's, the update,
// the off-screen passes before the scene, the world inside it and the interface in the overlay pass.
// Undrawn frames (the long session draws one in a few) take the cache's step and the update only.
void RunFrame(Client& client, GraphicsDevice* device, float step = kStep, bool draw = true)
{
    if (draw)
        game_frame::Run(client, client.resources, device, step, 1024, 768);
    else
    {
        game_frame::StepServices(client.soundManager, client.resources, client.stateQueue, step);
        game_frame::Update(client, device, nullptr, step);
    }
    ++g_clock;
}

int32_t CountAlive(const Level& level, Alignment alignment)
{
    int32_t count = 0;
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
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

// A foe that fights the hero or his pet.
bool FightsHero(const Character& foe, const Character& hero)
{
    const Character* target = foe.ai.target;
    return target && (target == &hero || target->party.master == &hero);
}

// The steps a walk takes over the level's tiles from the hero's, stepping as his path finder does (no
// corner cut, no passage one tile wide) around the walls only, the creatures being on the move; with each
// tile the one it is entered from, so the way back to the hero can be read. A foe beyond a wall may stand
// near yet lie a long walk round, further than the hero's own search looks: a player walks the way round
// first, so the session does too. The walks are those of the level of the last From.
class WalkMap
{
  public:
    static constexpr int32_t kUnreached = -1;

    void From(const Level& level, const Vec3& start)
    {
        level_ = &level;
        width_ = static_cast<int32_t>(level.grids.gridWidth);
        height_ = static_cast<int32_t>(level.grids.gridHeight);
        steps_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kUnreached);
        from_.assign(steps_.size(), -1);
        int32_t x = 0, y = 0;
        if (!Cell(start, x, y) || !Free(x, y))
            return;
        std::vector<int32_t> queue{Index(x, y)};
        steps_[static_cast<size_t>(queue.front())] = 0;
        for (size_t next = 0; next < queue.size(); ++next)
        {
            const int32_t at = queue[next];
            const int32_t cx = at / height_, cy = at % height_;
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy)
                {
                    if ((dx == 0 && dy == 0) || !CanStep(cx, cy, dx, dy))
                        continue;
                    const int32_t to = Index(cx + dx, cy + dy);
                    if (steps_[static_cast<size_t>(to)] != kUnreached)
                        continue;
                    steps_[static_cast<size_t>(to)] = steps_[static_cast<size_t>(at)] + 1;
                    from_[static_cast<size_t>(to)] = at;
                    queue.push_back(to);
                }
        }
    }

    // The steps to the point; kUnreached when no walk gets there.
    int32_t StepsTo(const Vec3& point) const
    {
        int32_t x = 0, y = 0;
        return Cell(point, x, y) ? steps_[static_cast<size_t>(Index(x, y))] : kUnreached;
    }

    // The middle of the tile the walk to the point passes after the given steps from the hero.
    Vec3 WayPoint(const Vec3& point, int32_t steps) const
    {
        int32_t x = 0, y = 0;
        Cell(point, x, y);
        int32_t at = Index(x, y);
        while (steps_[static_cast<size_t>(at)] > steps)
            at = from_[static_cast<size_t>(at)];
        const float c = level_->grids.cellSize;
        return {level_->GridOriginX() + (static_cast<float>(at / height_) + 0.5f) * c, 0.0f,
                level_->GridOriginZ() - (static_cast<float>(at % height_) + 0.5f) * c};
    }

  private:
    int32_t Index(int32_t x, int32_t y) const { return x * height_ + y; }

    bool Cell(const Vec3& point, int32_t& x, int32_t& y) const
    {
        if (!level_)
            return false;
        const float c = level_->grids.cellSize;
        const float fx = std::floor((point.x - level_->GridOriginX()) / c);
        const float fy = std::floor((level_->GridOriginZ() - point.z) / c);
        if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(width_) &&
              fy < static_cast<float>(height_)))
            return false;
        x = static_cast<int32_t>(fx);
        y = static_cast<int32_t>(fy);
        return true;
    }

    bool Free(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               level_->grids.blockedGrid[static_cast<size_t>(Index(x, y))] != 1;
    }

    bool CanStep(int32_t x, int32_t y, int32_t dx, int32_t dy) const
    {
        if (!Free(x + dx, y + dy))
            return false;
        if (dx != 0 && dy != 0)
            return Free(x + dx, y) && Free(x, y + dy);
        // A straight step needs one of the two tiles beside its goal free.
        return dx != 0 ? Free(x + dx, y - 1) || Free(x + dx, y + 1)
                       : Free(x - 1, y + dy) || Free(x + 1, y + dy);
    }

    const Level* level_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<int32_t> steps_;
    std::vector<int32_t> from_;
};

// Whether the character is still one of the level's: a fallen foe goes from the list in time.
bool Holds(const Level& level, const Character* character)
{
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
        if (node->element == character)
            return true;
    return false;
}

// The breakable item that stands in the way the shortest walk from the hero, within a take-on's walk.
Item* NearestBreakable(const Level& level, const WalkMap& walks)
{
    Item* nearest = nullptr;
    int32_t nearestSteps = 0;
    for (auto* node = level.contents.items.Head(); node; node = node->next)
    {
        Item* item = node->element;
        const int32_t steps = walks.StepsTo(item->position);
        if (!item->destructible || !item->collideable || steps == WalkMap::kUnreached || steps > kTakeOnSteps)
            continue;
        if (!nearest || steps < nearestSteps)
        {
            nearest = item;
            nearestSteps = steps;
        }
    }
    return nearest;
}

// The foe a player goes for: the one in hand while it lives, unless another fights the hero or his pet
// while it does not; otherwise the one of those that fight them the shortest walk away, else the one of
// all the shortest walk away. A foe no walk reaches is left alone.
Character* ChooseFoe(const Level& level, const WalkMap& walks, const Character& hero, Character* current)
{
    Character* nearest = nullptr;
    Character* nearestFighting = nullptr;
    int32_t nearestSteps = 0, fightingSteps = 0;
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
    {
        Character* other = node->element;
        if (other == &hero || !other->IsAlive() || other->GetAlignment() != Alignment::Evil)
            continue;
        const int32_t steps = walks.StepsTo(other->placement.position);
        if (steps == WalkMap::kUnreached)
            continue;
        if (!nearest || steps < nearestSteps)
        {
            nearest = other;
            nearestSteps = steps;
        }
        if (FightsHero(*other, hero) && (!nearestFighting || steps < fightingSteps))
        {
            nearestFighting = other;
            fightingSteps = steps;
        }
    }
    if (current && current->IsAlive() && (!nearestFighting || FightsHero(*current, hero)))
        return current;
    return nearestFighting ? nearestFighting : nearest;
}

// The hero's choice of foe, as a player makes it, in the level of each call. Every half second of
// play, and as soon as the foe in hand falls, he looks again which foe is the shortest walk away
// (ChooseFoe). One a short walk away he takes on as a player's click on it would; toward one further off he
// walks the way round, clicking on the floor ahead of him; a way that barrels shut he breaks open. With a
// log, each foe taken on and each barrel broken is printed at its time.
class FoePicker
{
  public:
    FoePicker(float step, bool log)
        : lookEvery_(std::max(1, static_cast<int32_t>(kLookSeconds / step + 0.5f))), log_(log)
    {
    }

    // Before each frame of the level.
    void Steer(Level& level, Player& hero, double time)
    {
        const bool look = frames_++ % lookEvery_ == 0;
        if (!hero.IsAlive())
            return;
        if (fighting_ && !Holds(level, fighting_))
            fighting_ = nullptr;
        if (look || (fighting_ && !fighting_->IsAlive()))
            Look(level, hero, time);
        if (fighting_ && !far_ && (hero.ai.target != fighting_ || hero.ai.aiState == AiStates::kIdle))
        {
            hero.ai.target = fighting_;
            hero.SetState(AiStates::kApproach);
        }
    }

  private:
    void Look(Level& level, Player& hero, double time)
    {
        walks_.From(level, hero.placement.position);
        // Standing still with the same foe out of reach and no nearer than at the last look: the way is
        // shut. Between his blows the hero stands too, so a foe in reach never counts.
        const int32_t steps = fighting_ ? walks_.StepsTo(fighting_->placement.position) : 0;
        const bool shut = fighting_ && fighting_->IsAlive() && !hero.placement.moving &&
                          !hero.IsAttacking() && hero.ai.aiState != AiStates::kEngage &&
                          hero.ai.aiState != AiStates::kUseObject && steps > kStrikeSteps &&
                          steps >= lastSteps_;
        Character* foe = ChooseFoe(level, walks_, hero, fighting_);
        if (log_ && foe && foe != fighting_)
            std::printf("%7.2f attack %s\n", time, foe->identity.name.c_str());
        // A way shut by barrels the hero breaks open, as a player clicks on the one nearest.
        Item* barrel = shut && foe == fighting_ ? NearestBreakable(level, walks_) : nullptr;
        lastSteps_ = foe ? walks_.StepsTo(foe->placement.position) : 0;
        fighting_ = foe;
        far_ = foe && walks_.StepsTo(foe->placement.position) > kTakeOnSteps;
        if (barrel)
        {
            if (log_)
                std::printf("%7.2f break %s\n", time, barrel->fullName.c_str());
            hero.SetTarget(nullptr, true);
            hero.SetInteractionObject(barrel);
            hero.SetState(AiStates::kUseObject);
            far_ = true;
        }
        else if (far_ && hero.ai.aiState != AiStates::kUseObject)
        {
            const Vec3 ahead = walks_.WayPoint(foe->placement.position, kTakeOnSteps);
            hero.SetTarget(nullptr, true);
            hero.SetState(AiStates::kIdle);
            hero.MoveTo(level, ahead.x, ahead.z);
        }
    }

    WalkMap walks_;
    int32_t lookEvery_;
    bool log_;
    int64_t frames_ = 0;
    // The foe the hero goes for, whether it is a walk round away, and its walk at the last look.
    Character* fighting_ = nullptr;
    bool far_ = false;
    int32_t lastSteps_ = 0;
};

// Fights for the span and prints what happened: each foe taken on, each blow the hero starts, each death,
// the hero's level-ups and gold, and a line of the hero's numbers every ten seconds.
void Fight(Client& client, GraphicsDevice* device, float seconds)
{
    const auto frames = static_cast<int32_t>(seconds / kStep + 0.5f);
    std::map<const Character*, bool> alive;
    for (auto* node = client.level->contents.characters.Head(); node; node = node->next)
        alive[node->element] = node->element->IsAlive();
    int32_t heroLevel = client.hero->stats.level;
    uint32_t gold = client.hero->inventory->GetGold();
    bool swinging = false;
    FoePicker picker(kStep, true);
    for (int32_t frame = 0; frame < frames && client.hero; ++frame)
    {
        const double time = static_cast<double>(frame + 1) * kStep;
        picker.Steer(*client.level, *client.hero, time);
        RunFrame(client, device);
        if (!client.hero || !client.level)
            break;
        for (auto* node = client.level->contents.characters.Head(); node; node = node->next)
        {
            const Character* character = node->element;
            const auto seen = alive.find(character);
            const bool now = character->IsAlive();
            if (seen != alive.end() && seen->second && !now)
                std::printf("%7.2f death %s\n", time, character->identity.name.c_str());
            alive[character] = now;
        }
        // Each blow the hero starts, at whom.
        const bool swing = client.hero->combat.attackTimer > 0.0f;
        if (swing && !swinging)
            std::printf("%7.2f swing %s\n", time,
                        client.hero->ai.target ? client.hero->ai.target->identity.name.c_str() : "-");
        swinging = swing;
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
    std::printf("save quests %zu\n", hero.quests.size());
    for (size_t slot = 0; slot < record.switches.quickSlots.size(); ++slot)
        if (!record.switches.quickSlots[slot].empty())
            std::printf("save quick slot %zu %s\n", slot + 1, record.switches.quickSlots[slot].c_str());
    // The hero's sheet as the file holds it: what the statistics windows change.
    std::printf("sheet level %d strength %d dexterity %d vitality %d magic %d points %d skill points %d\n",
                hero.level, hero.strength, hero.dexterity, hero.vitality, hero.magic, hero.statPoints,
                hero.skillPoints);
    std::printf("save life %.0f experience %d fame %d defeated %d\n", static_cast<double>(hero.life),
                hero.experience, hero.fame, hero.statistics[kStatisticMonstersDefeated]);
    std::printf("save hero \"%s\" generation %d difficulty %d\n", hero.name.c_str(), hero.generation,
                hero.difficulty);
    for (const auto& follower : record.followers)
        std::printf("save follower \"%s\" \"%s\"\n", follower->templateName.c_str(), follower->name.c_str());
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

// The long session: a player's evening through the town and ten depths, the game on the real interface.
// The first round's hero takes the console's GOD levels. Each round walks over to the town's potion seller
// and trades (a potion bought, the hero's dearest other piece sold, both by the interface's drag and drop),
// then goes down depth by depth fighting what it meets, drinking a potion when low; the game is saved and
// continued by a second running game at depths 5 and 10, and a fallen hero is taken up again from his last
// save, as a player loads it. The world moves in the quarter-second steps of a slow machine (the game splits
// them for the creatures) and is drawn once a second, so half an hour of play fits a test's time. Prints a
// line a level (every save read back), each trade and reload, then the live heap's peak over the first five
// minutes and over the whole session ("memory ..." lines, which vary from run to run).
constexpr float kLongStep = 0.25f;
constexpr int32_t kLongDrawEvery = 4;
constexpr int32_t kLongDeepest = 10;
constexpr float kLongTownSeconds = 10.0f;
// A round through the town and all ten depths fits in the first five minutes, so the heap's peak of those
// minutes already holds what every later round holds again (the snapshots of all ten depths, the largest
// levels): a later peak above it is growth. With legs twice as long, how far the first round got by then
// hung on how often the hero fell, and fights that went better read as a heap that grew.
constexpr float kLongLegSeconds = 25.0f;
constexpr double kLongEarlySeconds = 300.0;
// Time enough to walk across the town.
constexpr float kLongWalkSeconds = 40.0f;

class LongSession
{
  public:
    LongSession(const std::string& folderIn, Services& servicesIn, NullDevice* deviceIn, double secondsIn)
        : folder(folderIn), services(servicesIn), device(deviceIn), seconds(secondsIn)
    {
    }
    ~LongSession() { Stop(); }
    LongSession(const LongSession&) = delete;
    LongSession& operator=(const LongSession&) = delete;

    // False, with the reason on the error stream, when the game refused one of its own saves or a level.
    bool Play()
    {
        Start();
        for (int32_t round = 1; time < seconds; ++round)
        {
            std::printf("round %d at %.0f s\n", round, time);
            std::printf("memory at round %d: %zu KB\n", round, HeapInUse() / 1024);
            if (!Enter(0, false))
                return false;
            // The hero of a first round is a new one: the console makes him a match for the tenth depth.
            if (round == 1 && !Console("GOD"))
                return false;
            if (!Trade() || !Spend(kLongTownSeconds))
                return false;
            for (int32_t depth = 1; depth <= kLongDeepest && time < seconds; ++depth)
            {
                if (!Enter(depth, true) || !Spend(kLongLegSeconds))
                    return false;
                if ((depth == kLongDeepest / 2 || depth == kLongDeepest) && !SaveAndContinue())
                    return false;
            }
        }
        std::printf("played %.0f s: %d levels, %d trades, %d reloads, %d falls, %d foes slain\n", time,
                    entries, trades, reloads, falls, slain);
        std::printf("memory peak %zu KB in the first %.0f s, %zu KB in all\n", earlyPeak / 1024,
                    kLongEarlySeconds, peak / 1024);
        return true;
    }

  private:
    void Start()
    {
        ui = std::make_unique<GameUI>(device, &services.cache, &services.settings, nullptr, nullptr, nullptr);
        client = std::make_unique<Client>(device, &services.cache, &services.settings, nullptr, nullptr,
                                          nullptr, *ui, SessionClock);
        client->Init(device);
        client->SetSavePath(kSavePath);
        client->choices.difficulty = 0;
    }
    void Stop()
    {
        client.reset();
        ui.reset();
    }
    fs::path SaveFile() const { return fs::path(folder) / "SAVE" / "session.DSG"; }

    // Every save the game writes must read back whole.
    bool SaveReadsBack(const char* what)
    {
        SaveGameRecord record;
        if (ReadSaveGameFile(SaveFile().string(), record) == SaveLoadResult::Loaded)
            return true;
        std::fprintf(stderr, "session: the game refused its own save after %s at %.0f s\n", what, time);
        return false;
    }

    bool Enter(int32_t depth, bool descending)
    {
        if (client->EnterLevel(device, depth, descending, false, false) != EnterResult::Entered ||
            !client->hero)
        {
            std::fprintf(stderr, "session: depth %d could not be entered at %.0f s\n", depth, time);
            return false;
        }
        ++entries;
        picker = FoePicker(kLongStep, false);
        const Player& hero = *client->hero;
        std::printf("%7.0f depth %d level %d experience %d gold %u foes %d save %016" PRIx64 "\n", time,
                    depth, hero.stats.level, hero.stats.experience, hero.inventory->GetGold(),
                    CountAlive(*client->level, Alignment::Evil), Digest(SaveFile()));
        return SaveReadsBack("a level entry");
    }

    // Frames for the span: the hero fights the foe the shortest walk away, drinks a potion below two fifths
    // of his life, and when he falls the last save is continued.
    bool Spend(float span)
    {
        const auto steps = static_cast<int32_t>(span / kLongStep + 0.5f);
        for (int32_t step = 0; step < steps; ++step)
        {
            Player& hero = *client->hero;
            Level& level = *client->level;
            if (level.depth > 0 && hero.IsAlive())
            {
                picker.Steer(level, hero, time);
                if (hero.stats.life < 0.4f * static_cast<float>(hero.GetMaxLife()))
                    DrinkPotion(level, hero);
            }
            const int32_t foes = CountAlive(level, Alignment::Evil);
            if (!Step())
                return false;
            slain += std::max(0, foes - CountAlive(*client->level, Alignment::Evil));
            if (!client->hero->IsAlive())
            {
                ++falls;
                std::printf("%7.0f the hero fell at depth %d\n", time, client->level->depth);
                return Continue();
            }
        }
        return true;
    }

    // One frame, drawn one in a few.
    bool Step()
    {
        RunFrame(*client, device, kLongStep, ++frames % kLongDrawEvery == 0);
        time += kLongStep;
        Measure();
        if (client->hero && client->level)
            return true;
        std::fprintf(stderr, "session: the game lost its hero or level at %.0f s\n", time);
        return false;
    }

    // The console opened with Ctrl+Shift+`, the line typed and run with Enter, each key held for a frame.
    bool Console(const std::string& line)
    {
        const auto press = [&](std::initializer_list<int> keys)
        {
            for (const int key : keys)
                ui->OnKeyMessage(msg::kKeyDown, static_cast<WParam>(key));
            const bool stepped = Step();
            for (const int key : keys)
                ui->OnKeyMessage(msg::kKeyUp, static_cast<WParam>(key));
            return stepped;
        };
        const int32_t level = client->hero->stats.level;
        bool stepped = press({key::kControl, key::kShift, key::kBackquote});
        for (const char c : line)
            stepped = stepped && press({key::Letter(c)});
        stepped = stepped && press({key::kReturn}) && Step();
        std::printf("%7.0f console %s: level %d to %d\n", time, line.c_str(), level,
                    client->hero->stats.level);
        return stepped;
    }

    void DrinkPotion(Level& level, Player& hero)
    {
        for (const auto& entry : hero.inventory->Entries())
            if (entry->item->type == static_cast<int32_t>(ItemType::Potion) && entry->item->useable)
            {
                ui->UseItemInSlot(&level, SlotCodes::kHero + entry->slot);
                return;
            }
    }

    // At the potion seller: his cheapest potion bought into a free cell of the pack, then the hero's dearest
    // other piece in the pack sold to him, each by a pick-up and a put-down as a drag does it.
    bool Trade()
    {
        Level& level = *client->level;
        Player& hero = *client->hero;
        // The potion seller, else the one who sells goods of every kind, else any who sells.
        Character* seller = nullptr;
        int32_t rank = 0;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
        {
            const Character& other = *node->element;
            const int32_t kind = other.party.merchantKind;
            const int32_t otherRank = !other.party.isMerchant                                          ? 0
                                      : kind == MerchantKinds::kPotions                                ? 3
                                      : kind == MerchantKinds::kGoods                                  ? 2
                                      : kind >= MerchantKinds::kGoods && kind <= MerchantKinds::kMagic ? 1
                                                                                                       : 0;
            if (otherRank > rank)
            {
                seller = node->element;
                rank = otherRank;
            }
        }
        if (!seller)
        {
            std::fprintf(stderr, "session: no one in the town sells anything\n");
            return false;
        }
        // Clicks on the ground toward him until he is near enough to be seen (town folk far off stand
        // still, out of the game), then a click on him walks the hero over.
        float walked = 0.0f;
        for (; walked < kLongWalkSeconds &&
               (!seller->ai.active || HorizontalDistance(hero.GetPosition(), seller->GetPosition()) > 12.0f);
             walked += kLongStep)
        {
            if (static_cast<int32_t>(walked / kLongStep) % 10 == 0)
                hero.MoveTo(level, seller->GetPosition().x, seller->GetPosition().z);
            if (!Step())
                return false;
        }
        hero.ai.target = seller;
        hero.SetState(AiStates::kWalkToTrader);
        for (; walked < kLongWalkSeconds && hero.ai.aiState != AiStates::kAtMerchant; walked += kLongStep)
            if (!Step())
                return false;
        // The greeting comes up in the next frame; its "Yes" sets the hero trading, and his goods open.
        if (!Step() || !ui->IsOpen(WindowSlot::ConfirmDialog))
        {
            std::fprintf(stderr, "session: %s did not greet the hero at %.0f s\n",
                         seller->identity.name.c_str(), time);
            return false;
        }
        ui->CloseConfirmDialog();
        hero.SetState(AiStates::kTrading);
        Step();
        if (!ui->IsOpen(WindowSlot::SellWindow))
        {
            std::fprintf(stderr, "session: %s's goods did not open at %.0f s\n",
                         seller->identity.name.c_str(), time);
            return false;
        }
        const uint32_t before = hero.inventory->GetGold();
        const InventoryEntry* cheapest = nullptr;
        // A potion when he has one the hero can pay, else his cheapest piece.
        const auto better = [&](const InventoryEntry& entry)
        {
            const auto potion = [](const Item& item)
            { return item.type == static_cast<int32_t>(ItemType::Potion); };
            if (AskingPrice(*seller, *entry.item) > before)
                return false;
            if (!cheapest || potion(*entry.item) != potion(*cheapest->item))
                return !cheapest || potion(*entry.item);
            return AskingPrice(*seller, *entry.item) < AskingPrice(*seller, *cheapest->item);
        };
        for (const auto& entry : seller->inventory->Entries())
            if (better(*entry))
                cheapest = entry.get();
        std::string bought = "nothing";
        if (cheapest)
        {
            const int32_t cell =
                hero.inventory->FindFreePosition(cheapest->item->iconWidth, cheapest->item->iconHeight);
            if (cell >= 0)
            {
                bought = cheapest->item->fullName;
                ui->PickUpItem(&level, seller, SlotCodes::kMerchant + cheapest->slot);
                ui->UseItem(&level, &hero, SlotCodes::kHero + cell);
            }
        }
        const uint32_t afterBuying = hero.inventory->GetGold();
        const InventoryEntry* dearest = nullptr;
        for (const auto& entry : hero.inventory->Entries())
            if (entry->slot >= Slots::kFirstBackpack &&
                entry->item->type != static_cast<int32_t>(ItemType::Potion) &&
                (!dearest || entry->item->GetSellPrice() > dearest->item->GetSellPrice()))
                dearest = entry.get();
        std::string sold = "nothing";
        if (dearest)
        {
            sold = dearest->item->fullName;
            ui->PickUpItem(&level, &hero, SlotCodes::kHero + dearest->slot);
            ui->UseItem(&level, seller, SlotCodes::kMerchant + Slots::kFirstBackpack);
        }
        std::replace(bought.begin(), bought.end(), '\n', ' ');
        std::replace(sold.begin(), sold.end(), '\n', ' ');
        std::printf("%7.0f trade bought %s for %u, sold %s for %u, gold %u\n", time, bought.c_str(),
                    before - afterBuying, sold.c_str(), hero.inventory->GetGold() - afterBuying,
                    hero.inventory->GetGold());
        if (ui->IsHoldingItem())
        {
            std::fprintf(stderr, "session: a traded piece stayed on the cursor\n");
            return false;
        }
        ui->CloseAllWindows(&level);
        hero.ai.target = nullptr;
        hero.SetState(AiStates::kIdle);
        ++trades;
        return true;
    }

    // Saves, then a second running game continues the save: it must stand where this one stood.
    bool SaveAndContinue()
    {
        if (!client->hero->IsAlive())
            return true;
        if (client->SaveGame() != SaveWriteResult::Written || !SaveReadsBack("saving"))
        {
            std::fprintf(stderr, "session: the game was not saved at %.0f s\n", time);
            return false;
        }
        const int32_t depth = client->level->depth;
        const uint32_t gold = client->hero->inventory->GetGold();
        const int32_t experience = client->hero->stats.experience;
        if (!Continue())
            return false;
        if (client->level->depth != depth || client->hero->inventory->GetGold() != gold ||
            client->hero->stats.experience != experience)
        {
            std::fprintf(stderr, "session: the continued game is not the one saved at %.0f s\n", time);
            return false;
        }
        return true;
    }

    // The running game goes and a new one continues the last save, as a later start of the program does.
    bool Continue()
    {
        Stop();
        Start();
        if (client->EnterLevel(device, 0, true, false, false) != EnterResult::Entered || !client->hero)
        {
            std::fprintf(stderr, "session: the game refused its own save at %.0f s\n", time);
            return false;
        }
        ++reloads;
        picker = FoePicker(kLongStep, false);
        const Player& hero = *client->hero;
        std::printf("%7.0f reload depth %d level %d experience %d gold %u\n", time, client->level->depth,
                    hero.stats.level, hero.stats.experience, hero.inventory->GetGold());
        return SaveReadsBack("a reload");
    }

    void Measure()
    {
        if (frames % 20 != 0)
            return;
        peak = std::max(peak, HeapInUse());
        if (time <= kLongEarlySeconds)
            earlyPeak = peak;
    }

    std::string folder;
    Services& services;
    NullDevice* device;
    double seconds;
    std::unique_ptr<GameUI> ui;
    std::unique_ptr<Client> client;
    double time = 0.0;
    int64_t frames = 0;
    int32_t entries = 0;
    int32_t trades = 0;
    int32_t reloads = 0;
    int32_t falls = 0;
    int32_t slain = 0;
    size_t earlyPeak = 0;
    size_t peak = 0;
    // The hero's choice of foe, made afresh in every level he enters or continues.
    FoePicker picker{kLongStep, false};
};

int RunLongSession(const std::string& folder, unsigned seed, float seconds)
{
    NullDevice* device = NullDevice::CreateStandalone();
    int result = 0;
    {
        Services services(folder);
        services.settings.SetInt(IntSetting::DungeonSeed, static_cast<int>(seed));
        g_clock = kClockBase + seed;
        LongSession session(folder, services, device, seconds);
        result = session.Play() ? 0 : 1;
        services.cache.ClearAll();
    }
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
    // "--long" first: the rest as for a session, the seconds those of the whole long play.
    const bool longPlay = argc > 1 && std::strcmp(argv[1], "--long") == 0;
    if (longPlay)
    {
        seconds = 1800.0f;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (describing ? !ReadDescribeArguments(argc, argv, save, content)
                   : !ReadRunArguments(argc, argv, seed, seconds, content))
    {
        std::fprintf(stderr, "usage: session [--seed N] [--seconds S (0-3600)] [--content FOLDER]\n"
                             "       session --long [--seed N] [--seconds S (0-3600)] [--content FOLDER]\n"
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
        result = describing ? DescribeSave(programFolder, savePath)
                 : longPlay ? RunLongSession(programFolder, seed, seconds)
                            : RunSession(programFolder, seed, seconds);
        SetProgramDirectoryForTesting("");
    }
    fs::remove_all(folder, error);
    return result;
}
