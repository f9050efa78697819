// Spell instances in flight over a generated 48 x 48 maze (the large style) with 40 creatures standing on
// free tiles: one frame (1/60 s) of the level's spell-instance update with a steady count of area projectiles
// aimed at random free points, each frame's segment tested against the geometry and the creatures, and those
// that land releasing on the creatures around them. A frame's whole budget is 4 ms. The level is built
// without a device or a cache, so no model loads and only the flight and the payload count.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "characters/Character.h"
#include "data/GameServices.h"
#include "data/SpellTemplate.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
#include "world/level/SpellInstance.h"

namespace
{
struct SpellLevel
{
    SpellLevel()
    {
        const std::string path =
            folder.Write("TEMPLATES/large.dat",
                         formats::WriteLevelStyle(maze_styles::FullStyle(maze_styles::LargeRanges())).Str());
        level = test_level::Generated(services, path, 1234, 3);
        GameSrand(11);
        for (int i = 0; i < 40; ++i)
        {
            auto* c = new Character(services);
            c->placement.position = level->FindRandomFreePosition();
            c->party.alignment = i % 2 ? Alignment::Evil : Alignment::Good;
            level->contents.characters.AddToFront(c);
        }
        caster = level->contents.characters.Head()->element;
        spell = std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "BLAST", 0, 0,
                                                static_cast<int32_t>(SpellTargetKind::Area),
                                                static_cast<int32_t>(Alignment::All), 12.0f, 0, 0.0f);
    }

    int32_t Count() const
    {
        int32_t n = 0;
        for (auto* node = level->contents.spellInstances.Head(); node; node = node->next)
            ++n;
        return n;
    }

    void TopUp(int32_t wanted)
    {
        const SpellSfx bolt(static_cast<int32_t>(SfxMotion::ProjectileLocation), "", 3.0f, true, 40.0f, 4.0f,
                            false, false);
        for (int32_t n = Count(); n < wanted; ++n)
            level->AddSpellInstance(bolt, caster, nullptr, level->FindRandomFreePosition(),
                                    level->FindRandomFreePosition(), 0.0f, spell.get());
    }

    TempFolder folder;
    GameServices services;
    std::unique_ptr<Level> level;
    std::unique_ptr<SpellTemplate> spell;
    Character* caster = nullptr;
};

void BM_SpellInstanceFrame(benchmark::State& state)
{
    SpellLevel world;
    const auto wanted = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        world.TopUp(wanted);
        state.ResumeTiming();
        world.level->UpdateSpellInstances(1.0f / 60.0f);
    }
    state.counters["instances"] = wanted;
}
BENCHMARK(BM_SpellInstanceFrame)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
