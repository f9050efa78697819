// Using a level object: walking up to it, then asking the travel question of stairs and portals, casting
// into a fishing hole, drinking from a fountain or asking the question of the anvil, the shrine or the
// statue, whose answer CompleteObjectActivation carries out.
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/SoundSet.h"
#include "engine/model/ModelInstance.h"
#include "world/level/Level.h"

#include <string>

namespace
{
constexpr float kUseDistance = 14.0f;
constexpr float kFountainTextHeight = 6.0f;

// One row per kind of fountain: what it says to the hero, which of the three reserves it fills and
// whether it ends poison.
struct Fountain
{
    ItemType type;
    int32_t narratorEvent;
    const char* text;
    bool life;
    bool stamina;
    bool mana;
    bool curesPoison;
};

constexpr Fountain kFountains[] = {
    {ItemType::WellnessFountain, NarratorEvents::kRefreshed, "You Feel Refreshed!", true, true, true, true},
    {ItemType::HealFountain, NarratorEvents::kHealthy, "You Feel Healthy!", true, false, false, true},
    {ItemType::ManaFountain, NarratorEvents::kRefreshed, "You Mind Feels Clearer!", false, false, true,
     false},
    {ItemType::StaminaFountain, NarratorEvents::kFortified, "You Feel Rested!", false, true, false, false},
};

// Returns null for any type outside the table, which ActivateObject uses as its test for a
// fountain.
const Fountain* FountainOf(int32_t type)
{
    for (const Fountain& fountain : kFountains)
        if (static_cast<int32_t>(fountain.type) == type)
            return &fountain;
    return nullptr;
}

// Any character gets the benefit, but only the hero gets the spoken line and the floating text.
void Drink(Character& self, const Fountain& fountain, Item& object, Level& level)
{
    if (self.IsHero())
    {
        self.Say(fountain.narratorEvent, false);
        level.AddWorldText(&self, &self, self.placement.position + Vec3{0.0f, kFountainTextHeight, 0.0f},
                           fountain.text, 0.75f, false, 0.6f, true);
    }
    // The whole maximum is handed over instead of the missing part: a character at 30 of 80 is
    // given 80, enough to fill up from any level.
    if (fountain.life)
        self.AdjustLife(static_cast<float>(self.GetMaxLife()));
    if (fountain.stamina)
        self.AdjustStamina(static_cast<float>(self.GetMaxStamina()));
    if (fountain.mana)
        self.AdjustMana(static_cast<float>(self.GetMaxMana()));
    object.Activate(true);
    // Removal goes by the record's name. The poisoned flag is not touched here; UpdateEffects
    // drops it on its next pass if no lasting loss of life remains.
    if (fountain.curesPoison)
        self.RemoveEffectsNamed("POISON");
}

// The caller must have checked that there is a pole model; only the sound bank may be absent.
// Character and pole get the same two clips with the same timing, one cast and then a looping
// idle, so that they stay in step.
void StartFishing(Character& self)
{
    self.SetState(AiStates::kFishCast);
    self.BlendAnimation("FISHCAST", false, 0.1f, 1.0f);
    self.QueueAnimation("FISHIDLE", true, 0.1f, 1.0f);
    self.visuals.poleModel->PlayAnimationByName("FISHCAST", false, 1.0f);
    self.visuals.poleModel->QueueAnimationByName("FISHIDLE", true, 0.1f, 1.0f);
    if (self.soundBank)
        self.soundBank->PlayRandom(SoundEvents::kFishCast, self.placement.position, 255, self.soundRadius);
}
} // namespace

// Works over several calls: as long as the character is walking it returns without changing the
// state or the target, and the call that finds it standing within reach uses the object.
void Character::ActivateObject(float, Level& level)
{
    Item* object = ai.interactionObject;
    if (!object)
    {
        SetState(AiStates::kIdle);
        return;
    }
    // Stairs and holes are never used up; what was used once is forgotten.
    if (object->activated)
    {
        SetState(AiStates::kIdle);
        ai.interactionObject = nullptr;
        return;
    }
    const float distance = HorizontalDistance(object->position, placement.position);
    // Being within 14 is not enough while the walk still runs; the object is used only once the
    // character has stopped.
    if (distance > kUseDistance || placement.moving)
    {
        if (distance > placement.collisionRadius && !placement.moving)
        {
            MoveTo(level, object->position.x, object->position.z);
            // This must follow MoveTo, which links the character to the level again if it was
            // linked before.
            UnlinkFromLevel(level);
        }
        // Still standing after MoveTo means that no walk could be started. Giving up the target
        // here keeps the character from planning the same hopeless path on every call.
        if (!placement.moving)
        {
            ai.interactionObject = nullptr;
            SetState(AiStates::kIdle);
        }
        return;
    }

    const int32_t type = object->type;
    const auto is = [type](ItemType wanted) { return type == static_cast<int32_t>(wanted); };
    if (is(ItemType::StairsUp) || is(ItemType::StairsDown))
    {
        // The number is the step in depth: -1 for the stairs up, 1 for the stairs down.
        level.ConfirmTravelText(is(ItemType::StairsUp) ? -1 : 1, false);
        SetState(AiStates::kIdle);
    }
    else if (is(ItemType::TownPortal) || is(ItemType::DungeonPortal))
    {
        // A town portal asks for depth 0, a portal in the other direction for the depth kept in
        // journey.
        level.RequestPortalTravel(is(ItemType::TownPortal) ? 0 : journey.portalDepth);
        SetState(AiStates::kIdle);
    }
    else if (const Fountain* fountain = FountainOf(type))
    {
        Drink(*this, *fountain, *object, level);
        SetState(AiStates::kIdle);
    }
    // Only the hero holds a pole model to cast with; anyone else at the hole just stands there.
    else if (is(ItemType::FishingHole) && visuals.poleModel)
    {
        // The pole model alone is not enough, a pole must also be carried. On success StartFishing
        // has set the state, so this branch must not return to idle.
        if (inventory->HasItemsOfType(static_cast<int32_t>(ItemType::FishingPole), 1))
            StartFishing(*this);
        else
        {
            level.PostMessage("You must have a fishing pole to go fishing.");
            SetState(AiStates::kIdle);
        }
    }
    else if (is(ItemType::MagicAnvil))
    {
        Say(NarratorEvents::kTemptDorn, false);
        // The anvil, the shrine and the statue do not go back to idle: the character waits in this
        // state with interactionObject still set, so the answer can find the object it was asked
        // about.
        SetState(AiStates::kObjectDialog);
        level.PostPlacementQuestion("Place an item on the \bMagic Anvil\b", object->position, "Enchant",
                                    "Cancel");
    }
    else if (is(ItemType::Shrine))
    {
        SetState(AiStates::kObjectDialog);
        // Unforced, so the narrator may stay silent if another line is running; the question is
        // posted either way.
        Say(NarratorEvents::kTemptDorn, false);
        level.PostQuestion(
            "The \bShrine of Learning\b awaits the patient student...\nWill you \btempt Dorn\b "
            "and read from the ancient text?",
            "Yes", "No");
    }
    else if (is(ItemType::Statue))
    {
        Say(NarratorEvents::kTemptDorn, false);
        SetState(AiStates::kObjectDialog);
        level.PostQuestion(
            "\bDorn's Statue\b looms...\nWill you \btempt Dorn\b and \bpry\b the gems from the "
            "statue?",
            "Pry", "Leave");
    }
    else
        SetState(AiStates::kIdle);
}
