// The tooltip of one frame on the null device: the text of a five-socket artifact (four gems in it, magic,
// added damage, requirements) or of a spell (payload, requirements, description) built from the facts and
// drawn in its box with its bands, as the interface does every frame the pointer rests on one; and the two
// taking turns, so that the label is laid out anew every frame.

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
#include "ui/Tooltip.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct TooltipBench
{
    TooltipBench()
    {
        folder.Write("font.png", PngBytes(512, 512, 0xFFFFFFFFu));
        fontTexture = FromId<Material>(cache->AddTexture(device, "font.png", "", false, false));
        font.glyphWidths.fill(11);
        font.spacing = -4.0f;
        font.extraWidth = 4;
        font.lineHeight = 24.0f;
        label = std::make_unique<TextLabel>(device, fontTexture, &font, "", 512.0f, 48.0f, 1.0f, false,
                                            TextLabel::kAlignCentre, 1024, 768);
        box = Image();
        for (auto& band : bands)
            band = Image();
        widgets.label = label.get();
        widgets.box = box.get();
        for (std::size_t i = 0; i < bands.size(); ++i)
            widgets.bands[i] = bands[i].get();

        hero.stats.magic = 40;
        hero.inventory->AddGold(100000);
        facts.hero = &hero;
        MakeArtifact();
        MakeSpell();
    }
    ~TooltipBench()
    {
        label.reset();
        cache.reset();
        device->Release();
    }

    std::unique_ptr<UiImage> Image()
    {
        return std::make_unique<UiImage>(device, nullptr, 0.0f, 0.0f, 32.0f, 32.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                         kAnchorCentre, 1024, 768);
    }

    void MakeArtifact()
    {
        swordTemplate = MakeTemplate("Blade", ItemType::Sword, 2500);
        artifact = MakeItem(*swordTemplate);
        artifact->fullName = "Aldric's \nFlaming Blade of the Tiger";
        artifact->unique = artifact->artifact = true;
        artifact->sockets = 5;
        artifact->damageMin = 12;
        artifact->damageMax = 30;
        for (const auto& [type, value] :
             {std::pair{EffectTypes::kStrength, 12.0f}, std::pair{EffectTypes::kPercentDamageBonus, 25.0f},
              std::pair{EffectTypes::kHpRecharge, 4.0f}, std::pair{EffectTypes::kPercentLifeStolen, 5.0f},
              std::pair{EffectTypes::kDamageTaken, -3.0f}, std::pair{EffectTypes::kSkillSword, 2.0f}})
            artifact->AddEffectOwned(Passive(type, value, 1.0f));
        artifact->damageKinds = {DamageTypes::kFire, DamageTypes::kIce};
        artifact->damageKindValues = {8, 5};
        gemTemplate = MakeTemplate("Ruby", ItemType::Gem, 300);
        for (int i = 0; i < 4; ++i)
            artifact->AddContent(MakeItem(*gemTemplate));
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

    // One frame's tooltip for what the facts name.
    void Frame(const TooltipFacts& frame)
    {
        const TooltipText tip = BuildTooltipText(frame);
        DrawTooltip(device, widgets, tip.text, &tip.bands, 700.0f, 400.0f);
    }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    const Material* fontTexture = nullptr;
    BitmapFont font;
    std::unique_ptr<TextLabel> label;
    std::unique_ptr<UiImage> box;
    std::array<std::unique_ptr<UiImage>, TooltipBands::kCount> bands;
    TooltipWidgets widgets;
    GameServices services;
    Character hero{services};
    std::unique_ptr<ItemTemplate> swordTemplate;
    std::unique_ptr<ItemTemplate> gemTemplate;
    std::unique_ptr<Item> artifact;
    std::unique_ptr<SpellTemplate> spell;
    TooltipFacts facts;
};

void BM_ArtifactTooltip(benchmark::State& state)
{
    TooltipBench bench;
    TooltipFacts facts = bench.facts;
    facts.hoveredItem = bench.artifact.get();
    for (auto _ : state)
    {
        bench.Frame(facts);
        benchmark::DoNotOptimize(bench.label->GetGlyphCount());
    }
}
BENCHMARK(BM_ArtifactTooltip)->Unit(benchmark::kMicrosecond);

void BM_SpellTooltip(benchmark::State& state)
{
    TooltipBench bench;
    TooltipFacts facts = bench.facts;
    facts.hoveredSpell = bench.spell.get();
    for (auto _ : state)
    {
        bench.Frame(facts);
        benchmark::DoNotOptimize(bench.label->GetGlyphCount());
    }
}
BENCHMARK(BM_SpellTooltip)->Unit(benchmark::kMicrosecond);

void BM_TooltipTakingTurns(benchmark::State& state)
{
    TooltipBench bench;
    TooltipFacts item = bench.facts;
    item.hoveredItem = bench.artifact.get();
    TooltipFacts spell = bench.facts;
    spell.hoveredSpell = bench.spell.get();
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        bench.Frame(flip ? item : spell);
        benchmark::DoNotOptimize(bench.label->GetGlyphCount());
    }
}
BENCHMARK(BM_TooltipTakingTurns)->Unit(benchmark::kMicrosecond);
} // namespace
