// The level's map: the explored geometry from above and an icon for every companion, town folk, quest giver,
// portal and stair the hero may know of.
#include "world/level/Level.h"

#include "app/Material.h"
#include "app/widgets/UiImage.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/level/VisitedLevel.h"

namespace
{
// DrawMap uses these values as indices into render.mapIcons, so the numbers must follow the order
// in which that array is filled.
enum MapIcon : int32_t
{
    kFriendIcon = 0,
    kNeutralIcon = 1,
    kPortalIcon = 2,
    kAscendIcon = 3,
    kDescendIcon = 4,
    kQuestGiverIcon = 5,
    kQuestGiverDoneIcon = 6,
};

// A quest is tied to its giver by name alone, so two characters of the same name get the same
// answer. A null hero and null quest entries count as no match.
bool HasFulfilledQuestFrom(const Character* hero, const std::string& giver)
{
    if (!hero)
        return false;
    for (const auto& quest : hero->journey.quests)
        if (quest && quest->objectiveMet && quest->giverName == giver)
            return true;
    return false;
}
} // namespace

// The mesh draws the geometry first, then one pass over the characters and one over the items lay
// icons on top. Both passes share cellOf for the fog test and draw for the sprite. Without a
// device or icon sprite no icons are drawn.
void Level::DrawMap(const Matrix& mapTransform, const Character* hero)
{
    GraphicsDevice* device = services.device;
    if (geometry.dungeonMesh)
        geometry.dungeonMesh->RenderMap(device, mapTransform);
    if (!device || !render.mapIconSprite)
        return;

    // Flat on the ground and turned by 45 degrees.
    const Matrix flat = MatrixRotationY(-0.7853982f) * MatrixRotationX(math::kPi * 0.5f);
    // With no explored map, or an empty one, there is no fog to test against and both passes show
    // their icons unconditionally.
    const bool mapped = grids.exploredMap && !grids.exploredMap->cells.empty();
    const auto cellOf = [&](const Vec3& p, int32_t& ex, int32_t& ez)
    {
        // World z runs negative into the grid, hence the sign change. With a cell size of 4, the
        // point x 10, z -6 falls in cell (2, 1).
        ex = static_cast<int32_t>(p.x / grids.mapCellSize);
        ez = static_cast<int32_t>(-p.z / grids.mapCellSize);
    };
    const auto draw = [&](int32_t icon, const Vec3& p)
    {
        const Material* texture = FromId<Material>(render.mapIcons[static_cast<size_t>(icon)]);
        device->SetTexture(0, texture ? texture->GetTexture() : nullptr);
        // The sprite is laid flat about its own origin before it is moved, and only then taken
        // into map space. Its height is dropped, so icons from different heights lie in one plane.
        render.mapIconSprite->RenderUntextured(device,
                                               flat * MatrixTranslation(p.x, 0.0f, p.z) * mapTransform);
    };

    for (auto* node = contents.characters.Head(); node; node = node->next)
    {
        const Character* creature = node->element;
        if (!creature || creature == hero || !creature->IsAlive() ||
            creature->GetAlignment() == Alignment::Evil || creature->ai.aiState == AiStates::kInTown)
            continue;
        const Vec3 p = creature->GetPosition();
        int32_t ex = 0;
        int32_t ez = 0;
        cellOf(p, ex, ez);
        // The test uses the cell the creature stands in now, so an icon disappears when its owner
        // walks into unexplored ground.
        if (mapped && !IsExplored(ex, ez))
            continue;
        int32_t icon = kFriendIcon;
        if (creature->GetAlignment() == Alignment::Neutral)
        {
            icon = kNeutralIcon;
            if (creature->party.isQuestGiver)
            {
                // The fulfilled test comes first because a giver may hold further quests. A giver
                // with nothing fulfilled and no quests left keeps the neutral icon.
                if (HasFulfilledQuestFrom(hero, creature->identity.name))
                    icon = kQuestGiverDoneIcon;
                else if (!creature->journey.quests.empty())
                    icon = kQuestGiverIcon;
            }
        }
        draw(icon, p);
    }

    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        const Item* item = node->element;
        if (!item)
            continue;
        const auto type = static_cast<ItemType>(item->type);
        const bool ascend = type == ItemType::StairsUp;
        const bool portal = type == ItemType::TownPortal || type == ItemType::DungeonPortal;
        const bool descend = type == ItemType::StairsDown;
        if (!ascend && !portal && !descend)
            continue;
        int32_t ex = 0;
        int32_t ez = 0;
        cellOf(item->position, ex, ez);
        // Stairs up and portals show once the hero has seen beside them; the way down only once he has been
        // where it lies.
        bool shown = !mapped || IsExplored(ex, ez);
        // Only the four side cells count, not the diagonals. If (5, 5) is unexplored but (5, 4) is
        // explored, a portal at (5, 5) is drawn and stairs down there are not.
        if (!shown && !descend)
            shown = IsExplored(ex, ez - 1) || IsExplored(ex, ez + 1) || IsExplored(ex - 1, ez) ||
                    IsExplored(ex + 1, ez);
        if (shown)
            draw(ascend ? kAscendIcon : portal ? kPortalIcon : kDescendIcon, item->position);
    }
}
