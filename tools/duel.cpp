// A headless duel: the sample hero against a sample rat on a flat ground, each the other's target, stepped
// in fixed steps of 0.02 s through the characters' own update with no window, GPU or sound device. A first
// line names the rat with its life and its bites, then one line per event (swing, hit with its damage, miss,
// critical, block, death, reward) with its time; one seed always prints the same bytes.
//
//   duel [--seed N] [--seconds S] [--content FOLDER]
//
// The content folder is the built game's (the sample content); the program only reads it.

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/Attack.h"
#include "data/GameServices.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "engine/EngineLoaders.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/CollisionTree.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tools/RunArguments.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef DUEL_CONTENT_DIR
#define DUEL_CONTENT_DIR ""
#endif

namespace
{
constexpr float kStep = 0.02f;
constexpr float kGroundSize = 200.0f;
constexpr const char* kRatName = "Cellar Rat";

// A flat square of ground as a first depth with no maze: the floor is level everywhere, the tile grids lie
// over the square (x from 0, z from 0 down) and the ground is the whole collision world.
std::unique_ptr<Level> FlatGround(const GameServices& services)
{
    auto level = std::make_unique<Level>(services, 1, "");
    level->depth = level->travel.targetDepth = 1;
    level->grids.cellSize = Level::kNoStyleCellSize;
    level->geometry.collision = std::make_unique<LevelCollision>();
    level->geometry.collision->CreateMesh();
    CollisionMesh& mesh = *level->geometry.collision->mesh;
    for (const Vec3& corner : {Vec3{0.0f, 0.0f, 0.0f}, Vec3{kGroundSize, 0.0f, 0.0f},
                               Vec3{kGroundSize, 0.0f, -kGroundSize}, Vec3{0.0f, 0.0f, -kGroundSize}})
        mesh.SetVertex(corner, -1);
    mesh.AddTriangle(2, 1, 0, 0, -1);
    mesh.AddTriangle(3, 2, 0, 0, -1);
    level->geometry.collision->BuildTree();
    const auto cells = static_cast<uint32_t>(kGroundSize / Level::kNoStyleCellSize);
    level->AllocateTileGrids(cells, cells);
    level->geometry.propTree =
        std::make_unique<Quadtree>(Vec3{0.0f, 0.0f, -kGroundSize}, Vec3{kGroundSize, 0.0f, 0.0f}, 1.0f);
    level->RebuildBlockedGrid();
    return level;
}

struct Watch
{
    Character* self;
    Character* foe;
    const char* name;
    // The blow that takes this one's life, as the log names it.
    const char* struck;
    float life = 0.0f;
    bool swinging = false;
    bool dead = false;
    int32_t experience = 0;
};

} // namespace

int main(int argc, char** argv)
{
    unsigned seed = 1;
    float seconds = 60.0f;
    std::string content = DUEL_CONTENT_DIR;
    if (!ReadRunArguments(argc, argv, seed, seconds, content))
    {
        std::fprintf(stderr, "usage: duel [--seed N] [--seconds S (0-3600)] [--content FOLDER]\n");
        return 2;
    }
    if (content.back() != '/')
        content += '/';
    SetProgramDirectoryForTesting(content);

    HardwareInfo hardware;
    Settings settings{hardware, content, content};
    RefManager cache{&settings, nullptr, content};
    cache.SetEngineResources(&GetEngineLoaders());
    MonsterTemplateSet monsters(nullptr, "MONSTERS/monsters.dat");
    GameServices services;
    services.cache = &cache;
    services.settings = &settings;
    services.monsterTemplates = &monsters;
    const MonsterTemplate* ratTemplate = monsters.FindByName(kRatName);
    if (!ratTemplate)
    {
        std::fprintf(stderr, "duel: no \"%s\" in %sMONSTERS/monsters.dat\n", kRatName, content.c_str());
        return 1;
    }

    GameSrand(seed);
    std::unique_ptr<Level> level = FlatGround(services);
    auto heroOwned = std::make_unique<Player>(services, 0, 0, 0);
    heroOwned->Init();
    heroOwned->combat.dropsLoot = false;
    // The rat as the game makes one: its numbers, its body and its bites all come from its template. The duel
    // measures the fight itself, so this rat never runs off when hurt.
    auto ratOwned = std::make_unique<Monster>(services, *ratTemplate);
    ratOwned->ai.bravery = 1.0f;
    Character* hero = level->AddCharacter(std::move(heroOwned), {100.0f, 0.0f, -100.0f});
    Character* rat = level->AddCharacter(std::move(ratOwned), {100.0f, 0.0f, -80.0f});
    for (Character* c : {hero, rat})
        c->CreatePathGrid(*level);
    std::printf("rat %s life %.0f bites %zu\n", rat->identity.name.c_str(),
                static_cast<double>(rat->stats.life), rat->combat.attacks.size());

    std::vector<Watch> watches{{hero, rat, "hero", "rat->hero"}, {rat, hero, "rat", "hero->rat"}};
    for (Watch& w : watches)
    {
        w.life = w.self->stats.life;
        w.experience = w.self->stats.experience;
    }
    const auto steps = static_cast<int32_t>(seconds / kStep + 0.5f);
    for (int32_t step = 0; step < steps; ++step)
    {
        const float time = static_cast<float>(step + 1) * kStep;
        // A fighter that struck (or lost its foe for a moment) goes at it again, as the held button and the
        // monsters' own minds do in the game.
        for (Watch& w : watches)
            if (w.self->IsAlive() && w.foe->IsAlive() && w.self->ai.aiState == AiStates::kIdle)
            {
                w.self->ai.target = w.foe;
                w.self->SetState(AiStates::kApproach);
            }
        level->UpdateCharacters(hero->placement.position, kStep);
        for (Watch& w : watches)
            if (ModelInstance* body = w.self->visuals.bodyModel.get())
                body->Update(kStep);

        for (Watch& w : watches)
        {
            const bool swinging = w.self->combat.attackTimer > 0.0f;
            if (swinging && !w.swinging)
                std::printf("%7.2f swing %s\n", time, w.name);
            w.swinging = swinging;
        }
        for (auto* node = level->contents.worldTexts.Head(); node; node = node->next)
        {
            const WorldText& text = *node->element;
            // The blow's texts float over the one struck.
            const char* blow = text.subject == hero ? "rat->hero" : text.subject == rat ? "hero->rat" : "-";
            if (text.text == "Miss")
                std::printf("%7.2f miss %s\n", time, blow);
            else if (text.text == "CRITICAL STRIKE")
                std::printf("%7.2f critical %s\n", time, blow);
            else if (text.text == "BLOCKED")
                std::printf("%7.2f block %s\n", time, blow);
        }
        level->ClearWorldTexts();
        for (Watch& w : watches)
        {
            if (w.self->stats.life < w.life)
                std::printf("%7.2f hit %s %.0f\n", time, w.struck,
                            static_cast<double>(w.life - w.self->stats.life));
            w.life = w.self->stats.life;
            const bool dead = !w.self->IsAlive() || w.self->stats.life <= 0.0f;
            if (dead && !w.dead)
                std::printf("%7.2f death %s\n", time, w.name);
            w.dead = dead;
        }
        for (Watch& w : watches)
        {
            if (w.self->stats.experience != w.experience)
                std::printf("%7.2f reward %s %d\n", time, w.name, w.self->stats.experience - w.experience);
            w.experience = w.self->stats.experience;
        }
    }
    level.reset();
    cache.ClearAll();
    SetProgramDirectoryForTesting("");
    return 0;
}
