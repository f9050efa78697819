// The town's people from its scene's markers: merchants of their kinds with fresh stock, quest givers each
// holding the quest it offers, and the master quest giver, who offers none (the master quest comes with the
// hero).
#include "world/level/Level.h"

#include "app/StringUtils.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/MonsterTemplateSet.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Scene.h"
#include "world/level/MarkerSettings.h"
#include "world/level/VisitedLevel.h"

#include <algorithm>
#include <string>

namespace
{
constexpr float kStandingReach = 4.0f;

bool Begins(const std::string& upperName, const char* word)
{
    return upperName.rfind(word, 0) == 0;
}

// The MerchantKinds index of the name; -1 for none.
int32_t MerchantKindOf(const std::string& name)
{
    for (int32_t kind = 0; kind < MerchantKinds::kCount; ++kind)
        if (kMerchantKindNames[kind] == name)
            return kind;
    return -1;
}

bool HoldsStash(const Level& level)
{
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
        if (node->element->IsMerchant() && node->element->party.merchantKind == MerchantKinds::kStash)
            return true;
    return false;
}

int32_t DeepestVisited(const Character* hero)
{
    int32_t deepest = 0;
    if (hero)
        for (const auto& snapshot : hero->journey.visitedLevels)
            if (snapshot)
                deepest = std::max(deepest, snapshot->depth);
    return deepest;
}
} // namespace

void Level::PlaceTownNPCs(const Character* hero)
{
    const Scene* scene = FromId<Scene>(town.townScene);
    const MonsterTemplateSet* monsters = services.monsterTemplates;
    if (!scene || !monsters)
        return;
    const int32_t heroLevel = hero ? hero->stats.level : 1;
    const bool stashPresent = HoldsStash(*this);
    for (const auto& marker : scene->markers)
    {
        const std::string name = StringToUpper(marker->name);
        const bool merchant = Begins(name, "MERCHANT");
        const bool giver = !merchant && Begins(name, "QUESTGIVER");
        if (!merchant && !giver && !Begins(name, "MASTERQUESTGIVER"))
            continue;
        std::string person;
        int32_t kind = -1;
        for (const auto& [key, value] : MarkerSettings(StringToUpper(marker->dataText), "\n=\t\r"))
        {
            if (key == "NAME")
                person = value;
            else if (merchant && key == "TYPE")
                kind = MerchantKindOf(value);
        }
        // A merchant of no kind would sell nothing anyone asked for.
        if (merchant && (kind < 0 || (kind == MerchantKinds::kStash && stashPresent)))
            continue;
        const MonsterTemplate* source = monsters->FindByName(person);
        if (!source)
            continue;
        const Vec3 at = FindFreePositionNear(marker->position, kStandingReach);
        if (merchant)
        {
            Character* made = CreateMerchant(*source, at, kind, heroLevel);
            // The orientation takes the marker's turn only: the body is drawn at its place, which a
            // translation left in it would move again.
            Matrix transform = marker->matrix;
            transform.m[3][0] = 0.0f;
            transform.m[3][1] = 0.0f;
            transform.m[3][2] = 0.0f;
            made->placement.world = transform;
            made->UpdateAxes();
            continue;
        }
        Character* made = CreateCharacter(*source, at);
        made->party.isQuestGiver = true;
        if (!giver || (hero && hero->HasQuestFrom(made->identity.name)))
            continue;
        if (std::unique_ptr<Quest> quest = CreateQuestForGiver(made->identity.name, DeepestVisited(hero)))
            made->AddQuest(*quest);
    }
}
