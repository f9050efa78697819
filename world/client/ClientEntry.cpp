// Entering a level: a new game, a continued one, or a journey by stairs, portal or revival; and leaving the
// game's last level.
#include "world/client/Client.h"

#include "app/FileUtils.h"
#include "app/ProgressScreen.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "data/SpellSfx.h"
#include "data/TemplateManifest.h"
#include "data/TipDatabase.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/SceneLighting.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/GameUiServices.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"
#include "world/level/QuestTargets.h"
#include "world/level/SpellInstance.h"
#include "world/level/VisitedLevel.h"

#include <algorithm>

namespace
{
constexpr float kTravelSearchRadius = 12.0f;
constexpr float kFollowerSearchRadius = 5.0f;
constexpr float kPetStartLife = 1000.0f;
constexpr int32_t kMasterQuestLevelMin = 40;
constexpr int32_t kMasterQuestLevelMax = 50;
constexpr const char* kMasterQuestGiver = "Bremen";

// Tests a range, so it relies on the projectile motions standing next to each other in SfxMotion.
// One added outside that range would be carried along to the next level by CarryPartySpells.
bool IsProjectile(int32_t motion)
{
    return motion >= static_cast<int32_t>(SfxMotion::ProjectileLocation) &&
           motion <= static_cast<int32_t>(SfxMotion::ProjectileCharacterErratic);
}

// Compares addresses against the hero and its current minions, so it answers correctly only while
// the minion list is still filled. Null belongs to nobody.
bool IsOfParty(const Character* character, const Character& hero)
{
    if (!character)
        return false;
    if (character == &hero)
        return true;
    const auto& minions = hero.party.minions;
    return std::find(minions.begin(), minions.end(), character) != minions.end();
}

// A name the item tables do not hold gives nothing and raises no error, so a changed table can
// shorten the starting kit without stopping the game.
void GiveItem(Character& owner, Level& level, const ItemDatabase& items, const std::string& name)
{
    const ItemTemplate* source = items.FindByName(name);
    if (source)
        owner.PickUpItem(Item::CreateFromTemplate(level.services, *source), level);
}
} // namespace

// The difficulty comes from the front end's choices and not from the client's own field, which
// StartNewGame sets only after this has run.
std::unique_ptr<Quest> Client::GenerateMasterQuest() const
{
    return Quest::Generate(services, RandomInt(kMasterQuestLevelMin, kMasterQuestLevelMax),
                           static_cast<int32_t>(QuestKind::MasterQuest), nullptr, nullptr, choices.difficulty,
                           kMasterQuestGiver);
}

// Fills only what is still empty, so whatever the front end handed over stays. Without a name
// generator the names remain empty. The results are written back into the choices, where
// StartNewGame and PlaceFollowers read them.
void Client::CompleteNewGameChoices()
{
    if (choices.heroName.empty() && names)
        choices.heroName = names->MakeHeroName();
    if (choices.petName.empty() && names)
        choices.petName = names->MakeHeroName();
    if (!choices.masterQuest)
        choices.masterQuest = GenerateMasterQuest();
    if (choices.savePath.empty())
        choices.savePath = FindFreeSavePath();
}

std::unique_ptr<Player> Client::StartNewGame()
{
    // Every depth of this game gets its style and layout from this one value, so it must be set
    // before BuildLevel runs.
    gameSeed = clock();
    CompleteNewGameChoices();
    auto made = std::make_unique<Player>(services, choices.appearance[0], choices.appearance[1],
                                         choices.appearance[2]);
    made->identity.name = choices.heroName;
    made->identity.generation = choices.generation;
    // The hero gets a copy of its own, and the choices keep theirs.
    if (choices.masterQuest)
        made->journey.masterQuest = std::make_unique<Quest>(*choices.masterQuest);
    difficulty = choices.difficulty;
    made->identity.difficulty = difficulty;
    // Forgetting which tips were shown lets ShowEntryTips give the welcome again in a second new
    // game of the same run.
    if (tips)
        tips->ResetShown();
    return made;
}

// Needs the level to exist and the hero to stand in it already, since picking up items and
// awarding fame both take the level.
void Client::GiveStartingKit(Character& newHero)
{
    newHero.inventory->AddGold(kStartingGold);
    GiveItem(newHero, *level, *itemTemplates, "LIGHT HANDAXE");
    // Equipping happens while the axe is the only item handed out; the potions, the scrolls and an
    // heirloom come later and stay as they were picked up.
    newHero.inventory->AutoEquipAll(*level, true);
    for (int32_t i = 0; i < kStartingPotions; ++i)
        GiveItem(newHero, *level, *itemTemplates, "HEALTH POTION");
    GiveItem(newHero, *level, *itemTemplates, "IDENTIFY SCROLL");
    GiveItem(newHero, *level, *itemTemplates, "TOWN PORTAL SCROLL");
    if (choices.generation == 0 || !heirloom)
        return;
    newHero.ApplyLevelUp();
    const int32_t last = static_cast<int32_t>(kDescendantFame.size()) - 1;
    // Generation 1 takes index 2 and starts with 1000 fame; from generation 9 on the index stays
    // at 10, which gives 100000.
    const size_t index = static_cast<size_t>(std::clamp(choices.generation + 1, 0, last));
    newHero.AwardFame(*level, nullptr, kDescendantFame[index], false);
    const ItemTemplate* source = itemTemplates->FindByName(heirloom->name);
    // An heirloom whose template is gone is left out, but the descendant keeps the extra level and
    // the fame given above.
    if (!source)
        return;
    std::unique_ptr<Item> item = Item::CreateFromTemplate(services, *source);
    // The record goes in before the name is built, so that the name is made from the heirloom's
    // values and not from the bare template's.
    item->ApplyRecord(*heirloom, *itemTemplates);
    item->BuildName();
    newHero.PickUpItem(std::move(item), *level);
}

// A new game makes its pet from a template; a loaded game or a journey puts back the followers it
// brought. Either way the hero must already stand in the level, because the places are searched
// around it.
void Client::PlaceFollowers(GraphicsDevice*, bool newGame, std::vector<std::unique_ptr<Character>>& followers,
                            std::vector<std::unique_ptr<CharacterRecord>>& records)
{
    if (newGame)
    {
        const MonsterTemplate* source = monsterTemplates->FindByName(choices.petIsDog ? "Terrier" : "Cat");
        if (!source)
            return;
        Character* pet = level->CreateCharacter(
            *source, level->FindFreePositionNear(hero->placement.position, kTravelSearchRadius));
        if (!pet)
            return;
        pet->identity.name = choices.petName;
        pet->party.isPet = true;
        hero->AddMinion(pet);
        pet->SetPathSearchLimit(kFollowerPathLimit);
        // The maximum is worked out before the life is added, so the new pet's life is raised
        // against its proper limit.
        pet->RecomputeMaxLife();
        pet->AdjustLife(kPetStartLife);
        return;
    }
    for (size_t i = 0; i < followers.size(); ++i)
    {
        // Records pair with followers by index. On a journey the list of records is empty, so the
        // followers keep the values they travelled with.
        if (i < records.size() && records[i])
            followers[i]->ApplyRecord(level.get(), *monsterTemplates, *records[i], *itemTemplates);
        const Vec3 point = level->FindFreePositionNear(hero->placement.position, kFollowerSearchRadius);
        Character* follower = level->AddCharacter(std::move(followers[i]), point);
        if (!follower)
            continue;
        follower->AttachModelEffects();
        // The pet is known only by being first in the list. TakePartyOut keeps the order of the
        // hero's minions, and a new game adds the pet before any other, so changing either order
        // would make another follower the pet.
        if (i == 0)
        {
            follower->party.isPet = true;
            follower->SetPathSearchLimit(kFollowerPathLimit);
        }
        hero->AddMinion(follower);
    }
    followers.clear();
}

void Client::ReplaySnapshot(const VisitedLevel& snapshot)
{
    // Whatever stood or lay outside the depth never belonged to it; it is left out (a creature's minions
    // then stand on their own).
    int32_t outside = 0;
    // Counts as it tests, so it must be called once for each record or the number in the log comes
    // out too high.
    const auto fits = [&](const Vec3& at)
    {
        const bool inside = level->Contains(at);
        outside += inside ? 0 : 1;
        return inside;
    };
    // Holds one slot for each record, null where no creature was made. Without the empty slots a
    // masterIndex would point at the wrong creature after the first one left out.
    std::vector<Character*> made;
    made.reserve(snapshot.monsterRecords.size());
    for (const std::unique_ptr<CharacterRecord>& record : snapshot.monsterRecords)
    {
        const MonsterTemplate* source =
            record && fits(record->position) ? monsterTemplates->FindByName(record->templateName) : nullptr;
        Character* character = source ? level->CreateCharacter(*source, record->position) : nullptr;
        made.push_back(character);
        if (!character)
            continue;
        character->ApplyRecord(level.get(), *monsterTemplates, *record, *itemTemplates);
        // A leader the tables no longer make leaves its minions on their own.
        const int32_t master = record->masterIndex;
        // The last slot is the creature's own, so only leaders recorded earlier are accepted: at
        // the fourth record, slots 0 to 2 pass and 3 does not. The slot was just added, so the
        // size is at least 1 and the subtraction cannot wrap.
        if (master >= 0 && static_cast<size_t>(master) < made.size() - 1 && made[static_cast<size_t>(master)])
            made[static_cast<size_t>(master)]->AddMinion(character);
    }
    for (const std::unique_ptr<ItemRecord>& record : snapshot.itemRecords)
    {
        if (!record || !fits(record->position))
            continue;
        // Gold has no template to look up: it is recognised by its reserved name and made from the
        // recorded amount.
        if (record->name == kGoldRecordName)
        {
            level->CreateGold(record->value, record->position);
            continue;
        }
        const ItemTemplate* source = itemTemplates->FindByName(record->name);
        if (!source)
            continue;
        Item* item = level->CreateItem(*source, record->position);
        if (!item)
            continue;
        item->ApplyRecord(*record, *itemTemplates);
        item->PlaceOnGround(*level);
    }
    if (outside > 0)
        LogLine("The snapshot of depth " + std::to_string(snapshot.depth) + " places " +
                std::to_string(outside) + " creature(s) or item(s) outside the level; they were left out.");
}

// Shows one tip at most. The welcome goes before the random tip and returns, so a new game does
// not open with two.
void Client::ShowEntryTips(GraphicsDevice* device, bool newGame)
{
    if (!tips || !settings || settings->GetInt(IntSetting::ShowTips) == 0)
        return;
    const size_t welcome = static_cast<size_t>(TipContext::Welcome);
    if (newGame && !tips->shown[welcome])
    {
        tips->shown[welcome] = true;
        ui.ShowTip(device, tips->GetContextTip(TipContext::Welcome));
        return;
    }
    if (!tips->GeneralTips().empty())
        ui.ShowTip(device, tips->GetRandomTip());
}

// One entry's working set, handed from step to step.
struct Client::LevelEntry
{
    GraphicsDevice* device = nullptr;
    // The depth asked for, until LoadOrStartGame replaces it with the one a loaded game was saved
    // at.
    int32_t depth = 0;
    bool descending = false;
    bool byPortal = false;
    bool forced = false;
    // The effects on the hero's party that come along; an entry that stops early deletes them.
    SpellInstanceList carried;
    // The hero between two levels: out of the old one, or made or loaded here.
    std::unique_ptr<Character> travelling;
    std::vector<std::unique_ptr<Character>> followers;
    // Beside the followers of a loaded game, empty otherwise.
    std::vector<std::unique_ptr<CharacterRecord>> followerRecords;
    // Both flags are false for a journey, and they are never true together.
    bool newGame = false;
    bool loaded = false;
    // The hero's snapshot of the depth entered, if it holds one.
    const VisitedLevel* snapshot = nullptr;
};

// Takes the party out of the old level, destroys that level, builds the next one and puts the
// party in. The order matters, since each step uses what the one before left in the entry. When
// the result is not Entered, the client has neither level nor hero, and whatever the entry still
// holds goes with it.
EnterResult Client::EnterLevel(GraphicsDevice* device, int32_t depth, bool descending, bool byPortal,
                               bool forced)
{
    LevelEntry entry;
    entry.device = device;
    entry.descending = descending;
    entry.byPortal = byPortal;
    entry.forced = forced;

    // The item on the cursor goes home while its pack is still in this level.
    ui.PutBackHeldItem(level.get());
    ui.ClearHeldState(device);
    // Must come before TakePartyOut, which empties the minion list that tells the party's effects
    // from the others.
    CarryPartySpells(entry);
    entry.depth = std::clamp(depth, 0, kDeepestDepth);
    ShowProgress(device, 5.0f);
    if (lighting)
    {
        lighting->SetAmbient(0.25f, 0.25f, 0.25f);
        lighting->SetSpecular(0.5f, 0.5f, 0.5f);
    }
    TakePartyOut(entry);
    // Has to run while the old level still exists: it reads that level's depth, and the materials
    // it takes must still be in use.
    HoldDungeonArt(entry.depth);
    level.reset();
    // The old level's items and props took their looping sounds with them; whatever is left goes now.
    EndLevelEffects();
    ShowProgress(device, 10.0f);

    // A game the player may still recover is never started over.
    if (!entry.travelling && !LoadOrStartGame(entry))
        return EnterResult::SaveRefused;
    // Tested before BuildLevel, which draws a style from 0 to the count less one and would have an
    // impossible range with an empty manifest.
    if (!manifest || manifest->Count() == 0)
    {
        LogLine("No level style is listed in the template manifest; the level was not entered.");
        hero = nullptr;
        return EnterResult::NoStyles;
    }
    entry.travelling->combat.dropsLoot = false;
    if (entry.newGame)
        ui.SetHelpReminder(true);

    BuildLevel(entry);
    if (!SavedPlaceFits(entry))
        return EnterResult::SaveRefused;
    PlaceHero(entry);
    PrepareArrival(entry);
    PlaceFollowers(device, entry.newGame, entry.followers, entry.followerRecords);
    ShowProgress(device, 70.0f);
    entry.followerRecords.clear();
    ShowProgress(device, 75.0f);
    FillLevel(entry);
    ShowProgress(device, 80.0f);
    HandLevelToInterface(device);
    PlaceQuestTargets(*hero, *level, entry.snapshot != nullptr);
    // The game is saved once the level is filled and the hero placed, but before the carried
    // effects come back in. A failed save does not stop the entry; the player is only told.
    if (SaveFailed(SaveGame()))
        level->PostMessage(kNotSavedText);
    ShowProgress(device, 100.0f);

    BringPartySpellsIn(entry);
    StartMusic();
    GreetArrival(entry);
    return EnterResult::Entered;
}

void Client::CarryPartySpells(LevelEntry& entry)
{
    if (!level)
        return;
    level->FinishAllDying();
    if (!hero)
        return;
    for (auto* node = level->contents.spellInstances.Head(); node;)
    {
        // The next node is taken first because unlinking makes this one unusable for going on.
        auto* next = node->next;
        SpellInstance* instance = node->element;
        if (IsOfParty(instance->target, *hero) && !IsProjectile(instance->motionKind))
        {
            // A caster outside the party is destroyed with the old level, so the effect must stop
            // pointing at it before it travels on.
            if (!IsOfParty(instance->caster, *hero))
                instance->caster = nullptr;
            instance->ReleaseEmitters();
            level->contents.spellInstances.Unlink(node);
            entry.carried.AddToFront(instance);
        }
        node = next;
    }
}

void Client::TakePartyOut(LevelEntry& entry)
{
    if (!hero || !level)
        return;
    // The snapshot is stored before anyone is removed, and before the level it describes is
    // destroyed.
    hero->StoreVisitedLevel(*level);
    // The level owns the hero until this line; from here the entry does, which is what lets the
    // hero outlive the level.
    entry.travelling = level->RemoveCharacter(hero);
    hero->ClearParticlesAndGlows();
    // A copy, because ClearMinions empties the hero's own list before the loop below goes through
    // it.
    const std::vector<Character*> minions = hero->party.minions;
    hero->ClearMinions();
    hero->ResetAI();
    for (Character* minion : minions)
    {
        std::unique_ptr<Character> follower = level->RemoveCharacter(minion);
        if (!follower)
            continue;
        // A follower in kInTown keeps its state over the journey; a reset would make it forget
        // that it is away.
        if (follower->ai.aiState != AiStates::kInTown)
            follower->ResetAI();
        follower->ClearParticlesAndGlows();
        follower->SetMaster(nullptr);
        entry.followers.push_back(std::move(follower));
    }
}

// A missing save and an empty path both start a new game. Any other failure gives false, so that a
// save which exists is not replaced by a fresh game.
bool Client::LoadOrStartGame(LevelEntry& entry)
{
    hero = nullptr;
    std::unique_ptr<Player> made;
    const std::string path = ResolvedSavePath();
    const SaveLoadResult result =
        path.empty() ? SaveLoadResult::Missing : LoadGame(path, made, entry.followers, entry.followerRecords);
    if (result == SaveLoadResult::Loaded)
    {
        entry.loaded = true;
        // The saved depth overrides the one the caller asked for, clamped in case the file holds a
        // value out of range.
        entry.depth = std::clamp(made->journey.savedDepth, 0, kDeepestDepth);
    }
    else if (result == SaveLoadResult::Missing)
    {
        made = StartNewGame();
        entry.newGame = true;
    }
    else
        return false;
    entry.travelling = std::move(made);
    return true;
}

void Client::BuildLevel(LevelEntry& entry)
{
    // The same game and depth give the same seed each time, so a level left and entered again has
    // the same style. Game seed 11050 at depth 3 gives 5525003; larger products wrap, which does
    // no harm to a seed.
    GameSrand(gameSeed * 500u + static_cast<uint32_t>(entry.depth));
    int32_t style = RandomInt(0, manifest->Count() - 1);
    // Depth 1 uses the manifest's first style, whatever was drawn.
    if (entry.depth == 1)
        style = 0;
    ShowProgress(entry.device, 15.0f);
    level = std::make_unique<Level>(services, difficulty, GetExeDirectory() + manifest->Entry(style));
    ShowProgress(entry.device, 20.0f);
    level->Generate(loadingScreen, static_cast<int32_t>(gameSeed), entry.depth);
    ShowProgress(entry.device, 50.0f);
    // Without this reseed, random draws made after the layout, such as those for a fresh level's
    // creatures, would repeat with the game seed at each entry.
    clockSeed = clock();
    GameSrand(clockSeed);
}

bool Client::SavedPlaceFits(const LevelEntry& entry)
{
    // Only a loaded game can fail here, since it alone brings a position from outside; new games
    // and journeys take theirs from the level just built.
    if (!entry.loaded || level->Contains(entry.travelling->placement.position))
        return true;
    // The depth is built from the save's own seed, so a hero outside it never stood there.
    LogLine("The saved game " + ResolvedSavePath() +
            " places the hero outside its level and was not loaded; it is left as it is.");
    level.reset();
    EndLevelEffects();
    hero = nullptr;
    return false;
}

// The order of the tests decides: a forced journey ignores the portal, and the portal ignores the
// direction. New and loaded games return their exact point, while a journey's point is moved to a
// free place near it.
Vec3 Client::ArrivalPoint(const LevelEntry& entry) const
{
    const Character& entering = *entry.travelling;
    if (entry.newGame)
        return level->town.startPosition;
    if (entry.loaded)
        return entering.placement.position;
    Vec3 point;
    // A forced journey ends at the entry in town and at a random free place in a dungeon.
    if (entry.forced)
        point = entry.depth == 0 ? level->EntryPosition() : level->FindRandomFreePosition();
    else if (entry.byPortal)
        point = entry.depth == 0 ? level->EntryPosition() : entering.journey.portalPosition;
    else if (entry.descending && entry.depth > 0)
    {
        point = level->EntryPosition();
        level->MarkExplored(point, 1);
    }
    else
        point = level->ArrivalPosition();
    return level->FindFreePositionNear(point, kTravelSearchRadius);
}

void Client::PlaceHero(LevelEntry& entry)
{
    // Worked out first, because ArrivalPoint reads the travelling hero and the move on the next
    // line empties that pointer.
    const Vec3 point = ArrivalPoint(entry);
    // The cast holds because the travelling character is either the hero taken out of the old
    // level or the Player that LoadOrStartGame made.
    hero = static_cast<Player*>(level->AddCharacter(std::move(entry.travelling), point));
    hero->AttachModelEffects();
    hero->SetPathSearchLimit(kFollowerPathLimit);
    ShowProgress(entry.device, 53.0f);
    if (entry.newGame)
        GiveStartingKit(*hero);
}

void Client::PrepareArrival(LevelEntry& entry)
{
    ShowProgress(entry.device, 55.0f);
    // Comes after the starting kit, which may raise a descendant's level, and before FillLevel,
    // which populates the depth.
    level->BuildSpawnTables(hero->stats.level);
    entry.snapshot = hero->FindVisitedLevel(entry.depth);
    if (entry.snapshot && level->grids.exploredMap)
        level->grids.exploredMap->CopyCells(*entry.snapshot);
    // Returning to a dungeon through the portal uses it up. The flag is cleared before SpawnPortal
    // runs; arriving in town leaves it as it is.
    if (entry.byPortal && entry.depth > 0)
        hero->journey.portalOpen = false;
    hero->SpawnPortal(*level);
    ShowProgress(entry.device, 60.0f);
}

// A depth with a snapshot gets back what was recorded and is not populated again, so creatures do
// not double. The town folk are placed on both roads.
void Client::FillLevel(const LevelEntry& entry)
{
    if (!entry.snapshot)
    {
        level->Populate();
        level->AddVisitors();
    }
    else
        ReplaySnapshot(*entry.snapshot);
    level->PlaceTownNPCs(hero);
}

void Client::HandLevelToInterface(GraphicsDevice* device)
{
    ui.SetPlayer(hero);
    // The hovered character and item belonged to the destroyed level, so the interface's pointers
    // and the client's own are cleared together.
    ui.SetHovered(nullptr, nullptr);
    hoveredCharacter = nullptr;
    hoveredItem = nullptr;
    ShowProgress(device, 85.0f);
    level->RefreshExploredDisplay();
    ShowProgress(device, 90.0f);
    if (level->depth > 0)
        ReleaseDungeonArt();
    if (resources)
        resources->PurgeAll();
    if (device)
        device->TrimCaches();
    ShowProgress(device, 95.0f);
}

void Client::BringPartySpellsIn(LevelEntry& entry)
{
    // Taking from the head and adding to the front turns the list round a second time: A, B, C was
    // carried as C, B, A and arrives as A, B, C again.
    while (PointerList<SpellInstance>::Node* node = entry.carried.Head())
    {
        SpellInstance* instance = node->element;
        entry.carried.Unlink(node);
        level->contents.spellInstances.AddToFront(instance);
        instance->AttachModelEffects();
    }
}

void Client::GreetArrival(const LevelEntry& entry)
{
    if (entry.forced)
        level->AddHealingLight(*hero);
    ShowEntryTips(entry.device, entry.newGame);
    if (entry.newGame)
        hero->Say(NarratorEvents::kJourneyBegins, true);
}

void Client::EndLevelEffects()
{
    if (soundEmitters)
        soundEmitters->Clear();
    if (particles)
        particles->ClearAll();
    if (glows)
        glows->ClearAll();
}

// Acts only on the way from a dungeon to the town; between two dungeons nothing is held.
void Client::HoldDungeonArt(int32_t nextDepth)
{
    if (!resources || !level || level->depth == 0 || nextDepth != 0)
        return;
    // An earlier hold is given back first, since overwriting the list would lose its references
    // for good.
    ReleaseDungeonArt();
    heldDungeonArt = resources->HoldMaterialsInUse();
}

void Client::ReleaseDungeonArt()
{
    if (resources)
        resources->ReleaseTextures(heldDungeonArt);
    // The emptied list makes a second call give nothing back twice.
    heldDungeonArt.clear();
}

// Saves nothing. The hero is destroyed with the level that owns it, so its pointer is cleared, and
// the effects end last, after the level's own objects have let go of theirs.
void Client::LeaveLevel()
{
    ReleaseDungeonArt();
    level.reset();
    hero = nullptr;
    EndLevelEffects();
}
