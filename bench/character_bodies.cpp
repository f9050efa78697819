// The frame's animation and attached effects of the hero (with a sword in the right hand), the pet and 100
// rats of the sample content, every one walking: what the level's animation pass and the characters'
// effect placement cost a frame.
#include "characters/Character.h"

#include "tests/characters/BodyFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kRats = 100;

// The content files go into the world's folder before a character is built, since BuildVisuals and
// Hold name them by path. This set-up runs outside the timed loop.
void BM_AnimateBodies(benchmark::State& state)
{
    // Declared before the characters, so it is destroyed after them: each one is built on its
    // services.
    CharacterWorld world;
    content::ContentTree tree(world.folder.Path());
    content::BuildHeroContent(tree);
    content::BuildMonsterContent(tree);
    content::BuildRingContent(tree);
    world.WriteBox("ITEMS/sword.mdl", {-0.1f, -0.5f, -0.1f}, {0.1f, 3.0f, 0.1f});

    std::vector<std::unique_ptr<Character>> all;
    auto hero = std::make_unique<Character>(world.services);
    hero->BuildVisuals("PLAYER/lower.sms", "PLAYER/upper.sms", "PLAYER/head1.mdl", "PLAYER/hair1.mdl", "",
                       "PLAYER/collision.mdl", "");
    body::Hold(world, *hero, Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl");
    all.push_back(std::move(hero));
    auto pet = std::make_unique<Character>(world.services);
    pet->BuildVisuals(content::MonsterModelPath("terrier"), "", "", "", "",
                      content::MonsterCollisionPath("terrier"), "");
    all.push_back(std::move(pet));
    for (int i = 0; i < kRats; ++i)
    {
        auto rat = std::make_unique<Character>(world.services);
        rat->BuildVisuals(content::MonsterModelPath("rat"), "", "", "", "",
                          content::MonsterCollisionPath("rat"), "");
        all.push_back(std::move(rat));
    }
    // Spreads the characters over a grid, ten to a row and 3 units apart: index 37 stands at x =
    // 21, z = 9.
    for (size_t i = 0; i < all.size(); ++i)
    {
        Character& c = *all[i];
        c.placement.moving = true;
        c.placement.groundPoint = {static_cast<float>(i % 10) * 3.0f, 0.0f,
                                   static_cast<float>(i / 10) * 3.0f};
        // Nothing in the loop below sets the world matrix, so it is given here to agree with the
        // ground point.
        c.visuals.renderWorld = MatrixTranslation(c.placement.groundPoint.x, 0.0f, c.placement.groundPoint.z);
    }

    // One iteration is one frame of 1/60 s. The characters are not reset between iterations, so
    // each frame carries on from the state the last one left.
    for (auto _ : state)
        for (const std::unique_ptr<Character>& c : all)
        {
            c->Animate(1.0f / 60.0f);
            c->UpdateAttachedEffects();
        }
    // 102: the hero, the pet and the rats.
    state.counters["characters"] = static_cast<double>(all.size());
}
BENCHMARK(BM_AnimateBodies)->Unit(benchmark::kMillisecond);
} // namespace
