// The town portal: opened where the character stands in a dungeon, it stands in the town at the entry point
// and at its depth near where it was opened, and is placed again whenever one of the two is entered.
#include "characters/Character.h"

#include "app/StringUtils.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/SpellSfx.h"
#include "world/level/Level.h"

#include <memory>

namespace
{

constexpr float kNearestPortal = 4.0f;
constexpr float kFarthestPortal = 12.0f;
const Vec3 kPortalBoxMinimum{-4.0f, 0.0f, -4.0f};
const Vec3 kPortalBoxMaximum{4.0f, 6.0f, 4.0f};
constexpr const char* kPortalLoop = "SOUNDS\\SPELLS\\portalloop.wav";
constexpr const char* kPortalModel = "SPELLS\\EFFECTS\\PORTAL\\portal.ams";
constexpr const char* kFlashModel = "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl";
// The portal lasts until it is taken away; the flash of its opening for a second.
constexpr float kPortalSeconds = -1.0f;
constexpr float kFlashSeconds = 1.0f;

void StartPortalVisual(Level& level, const char* model, float seconds, const Vec3& at)
{
    const SpellSfx visual(static_cast<int32_t>(SfxMotion::StationaryPortal), model, seconds, true, 0.0f, 0.0f,
                          false, false);
    level.AddSpellInstance(visual, nullptr, nullptr, at, at, 0.0f, nullptr);
}
} // namespace

void Character::OpenTownPortal(Level& level)
{
    if (level.depth == 0)
        return;
    AddStatistic(kStatisticPortalsUsed, 1);
    journey.portalOpen = true;
    journey.portalDepth = level.depth;
    journey.portalPosition = level.FindClearSpotNear(placement.position, kNearestPortal, kFarthestPortal);
    SpawnPortal(level);
}

void Character::SpawnPortal(Level& level)
{
    const bool town = level.depth == 0;
    if (!journey.portalOpen || (!town && level.depth != journey.portalDepth))
        return;
    level.RemovePortal();
    const Vec3 at = town ? level.EntryPosition() : journey.portalPosition;
    const std::string name =
        town ? "Return To Dungeon Level " + IntToString(journey.portalDepth) : std::string("Return To Town");
    const ItemType type = town ? ItemType::DungeonPortal : ItemType::TownPortal;
    Item* portal = level.AddItem(Item::CreatePortal(services, name, at, kPortalBoxMinimum, kPortalBoxMaximum,
                                                    static_cast<int32_t>(type)),
                                 at);
    portal->SetAmbientSound(kPortalLoop);
    StartPortalVisual(level, kPortalModel, kPortalSeconds, portal->position);
    StartPortalVisual(level, kFlashModel, kFlashSeconds, portal->position);
}
