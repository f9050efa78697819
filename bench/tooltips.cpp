// The interface owner's tooltip of one frame (GameUI::BuildTooltip) on the null device: the text of a
// five-socket artifact (four gems in it, magic, added damage, requirements) or of a spell (payload,
// requirements, description) built and drawn in its box with its bands, as every frame the pointer rests on
// one; and the two taking turns, so that the label is laid out anew every frame.

#include "app/AppStateQueue.h"
#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "data/CharacterTypes.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingRunningGame.h"
#include "tools/formats/AnimationList.h"
#include "ui/GameUI.h"
#include "ui/Tooltip.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each benchmark builds its own fixture before its timed loop, so writing files, loading and
// making items stay out of the measured time. Members are built in the order they are declared,
// and several take the address or reference of an earlier one, so that order has to stay.
struct TooltipBench
{
    TooltipBench()
    {
        // The files have to be in the folder before the interface is made below, since the cache
        // it is given has this folder as its path.
        folder.Write("FONT/font.png", PngBytes(512, 512, 0xFFFFFFFFu));
        folder.Write("FONT/fonta.png", PngBytes(512, 512, 0xFFFFFFFFu));
        // One entry for each of 256 character codes, all 11, so no character differs from another
        // in its metrics.
        folder.Write("FONT/font.ini", formats::WriteFontMetrics(std::vector<unsigned>(256, 11)));
        folder.Write("MENUS/shadow.png", PngBytes(64, 64, 0xC0000000u));
        folder.Write("FONT/highlights.png", PngBytes(32, 256, 0xFF808080u));
        settings.SetInt(IntSetting::ScreenWidth, 1024);
        settings.SetInt(IntSetting::ScreenHeight, 768);
        // Made here and not in a member initialiser, because the files and the screen size above
        // have to be set first.
        ui = std::make_unique<GameUI>(device, cache.get(), &settings, nullptr, nullptr, &stateQueue);
        // Any head index other than -1 makes this character the hero for IsHero.
        hero.identity.headIndex = 0;
        // Above the 35 magic the spell asks for, while the hero's default level of 1 stays below
        // its level 8 and the default strength of 16 below the artifact's 45. The requirement
        // lines thus cover amounts reached and amounts missed.
        hero.stats.magic = 40;
        hero.inventory->AddGold(100000);
        ui->SetPlayer(&hero);
        ui->pointerImage->SetPosition(700.0f, 400.0f);
        MakeArtifact();
        MakeSpell();
    }
    // Members are destroyed only after this body has run, so without the two resets the device
    // would be released while the interface made with it still exists. The interface goes before
    // the cache because it was given a raw pointer to it.
    ~TooltipBench()
    {
        ui.reset();
        cache.reset();
        device->Release();
    }

    void MakeArtifact()
    {
        swordTemplate = MakeTemplate("Blade", ItemType::Sword, 2500);
        artifact = MakeItem(*swordTemplate);
        artifact->fullName = "Aldric's \nFlaming Blade of the Tiger";
        artifact->unique = artifact->artifact = true;
        // Four gems go in further down, which leaves one of the five sockets empty.
        artifact->sockets = 5;
        artifact->damageMin = 12;
        artifact->damageMax = 30;
        for (const auto& [type, value] :
             {std::pair{EffectTypes::kStrength, 12.0f}, std::pair{EffectTypes::kPercentDamageBonus, 25.0f},
              std::pair{EffectTypes::kHpRecharge, 4.0f}, std::pair{EffectTypes::kPercentLifeStolen, 5.0f},
              std::pair{EffectTypes::kDamageTaken, -3.0f}, std::pair{EffectTypes::kSkillSword, 2.0f}})
            artifact->AddEffectOwned(Passive(type, value, 1.0f));
        // The kinds and their values are parallel lists matched by index: fire adds 8 and ice 5.
        artifact->damageKinds = {DamageTypes::kFire, DamageTypes::kIce};
        artifact->damageKindValues = {8, 5};
        gemTemplate = MakeTemplate("Ruby", ItemType::Gem, 300);
        for (int i = 0; i < 4; ++i)
            artifact->AddContent(MakeItem(*gemTemplate));
        // Matched by index with the amounts below: strength 45, level 12, sword skill 3.
        artifact->requirementKinds = {static_cast<int32_t>(RequirementType::Strength),
                                      static_cast<int32_t>(RequirementType::Level),
                                      static_cast<int32_t>(RequirementType::SkillSword)};
        artifact->requirementAmounts = {45, 12, 3};
    }

    void MakeSpell()
    {
        spell = std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "Fire Storm", 0, 0, 4, 2, 60.0f,
                                                25, 1.5f);
        spell->description = "Calls down a storm of fire\nupon every foe near the target.";
        const auto effect = [](int32_t type, int32_t duration, float value, float value2)
        {
            auto e = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
            e->value2 = value2;
            // An effect counts as ranged only when its two values differ: -20 and -40 make a
            // range, 4 and 4 a single value.
            e->ranged = value2 != value;
            e->valueBonus = 2.0f;
            return e;
        };
        spell->AddEffect(effect(EffectTypes::kHpRecharge, kDurationInstant, -20.0f, -40.0f));
        spell->AddEffect(effect(EffectTypes::kKnockbackEffect, 2, 4.0f, 4.0f));
        spell->AddPayloadEffect(effect(EffectTypes::kHpRecharge, 10, -300.0f, -300.0f));
        spell->AddPayloadEffect(effect(EffectTypes::kPercentSpeed, 8, -30.0f, -30.0f));
        spell->AddRequirement(static_cast<int32_t>(RequirementType::Level), 8);
        spell->AddRequirement(static_cast<int32_t>(RequirementType::Magic), 35);
        spell->AddRequirement(static_cast<int32_t>(RequirementType::SkillAttackMagic), 2);
    }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    // A raw pointer that the destructor releases by hand.
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    AppStateQueue stateQueue;
    RecordingRunningGame game;
    GameServices services;
    // The character keeps a reference to the services, so they are declared before it and outlive
    // it.
    Character hero{services};
    std::unique_ptr<GameUI> ui;
    std::unique_ptr<ItemTemplate> swordTemplate;
    std::unique_ptr<ItemTemplate> gemTemplate;
    // Declared after the templates, so the artifact and the gems in it are destroyed before the
    // templates they were made from.
    std::unique_ptr<Item> artifact;
    std::unique_ptr<SpellTemplate> spell;
};

void BM_ArtifactTooltip(benchmark::State& state)
{
    TooltipBench bench;
    // Set once, so every iteration builds the tooltip of the same item.
    bench.ui->hoveredItem = bench.artifact.get();
    for (auto _ : state)
    {
        bench.ui->BuildTooltip(bench.device, bench.game);
        // Reading the glyph count and handing it to the library keeps the result in use.
        benchmark::DoNotOptimize(bench.ui->tooltipLabel->GetGlyphCount());
    }
}
BENCHMARK(BM_ArtifactTooltip)->Unit(benchmark::kMicrosecond);

void BM_SpellTooltip(benchmark::State& state)
{
    TooltipBench bench;
    bench.ui->hoveredSpell = bench.spell.get();
    for (auto _ : state)
    {
        bench.ui->BuildTooltip(bench.device, bench.game);
        benchmark::DoNotOptimize(bench.ui->tooltipLabel->GetGlyphCount());
    }
}
BENCHMARK(BM_SpellTooltip)->Unit(benchmark::kMicrosecond);

void BM_TooltipTakingTurns(benchmark::State& state)
{
    TooltipBench bench;
    bool flip = false;
    for (auto _ : state)
    {
        // Flipped before use, so the first iteration shows the artifact, the second the spell, and
        // so on. Exactly one of the two pointers is set at a time. The reported time is the mean
        // over both kinds of frame.
        flip = !flip;
        bench.ui->hoveredItem = flip ? bench.artifact.get() : nullptr;
        bench.ui->hoveredSpell = flip ? nullptr : bench.spell.get();
        bench.ui->BuildTooltip(bench.device, bench.game);
        benchmark::DoNotOptimize(bench.ui->tooltipLabel->GetGlyphCount());
    }
}
BENCHMARK(BM_TooltipTakingTurns)->Unit(benchmark::kMicrosecond);
} // namespace
