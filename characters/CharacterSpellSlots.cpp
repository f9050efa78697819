/*
 * Keeps a character's learned spells in a grid with one row per sphere, plus one active spell.
 * Callers find a free slot first and then learn into it; a spell learned while none is active
 * becomes the active one. Clearing the active spell's slot hands the role to another held spell,
 * and cycling walks the grid as one flat list. Spells are matched by name, so two templates with
 * the same name count as one spell.
 */
#include "characters/Character.h"

#include "data/SpellTemplate.h"

#include <array>

namespace
{
constexpr int32_t kSlotCount = kSpellSphereCount * kSpellRowLength;

// Null matches nothing, not even another null, so clearing an empty slot while no spell is active
// starts no search for a replacement.
bool SameSpell(const SpellTemplate* a, const SpellTemplate* b)
{
    return a && b && a->name == b->name;
}

bool ValidSlot(int32_t school, int32_t slot)
{
    return school >= 0 && school < kSpellSphereCount && slot >= 0 && slot < kSpellRowLength;
}
} // namespace

int32_t Character::FindFreeSpellSlot(int32_t school)
{
    if (school < 0 || school >= kSpellSphereCount)
        return -1;
    for (int32_t slot = 0; slot < kSpellRowLength; ++slot)
        if (!spells.spellSlots[school][slot])
            return slot;
    return -1;
}

void Character::LearnSpell(const SpellTemplate* spell, int32_t slot)
{
    // The slot comes from FindFreeSpellSlot, which answers -1 for a full row.
    if (!spell || KnowsSpell(spell) || !ValidSlot(spell->sphere, slot))
        return;
    spells.spellSlots[spell->sphere][slot] = spell;
    if (!spells.activeSpell)
        spells.activeSpell = spell;
}

void Character::ClearSpellSlot(int32_t school, int32_t slot)
{
    if (!ValidSlot(school, slot))
        return;
    const SpellTemplate*& cleared = spells.spellSlots[school][slot];
    if (SameSpell(cleared, spells.activeSpell))
    {
        // The slot is emptied before the search, or the scan could pick the spell being removed.
        // The first spell left in row order takes over without a requirement test; with none left,
        // the active spell stays null.
        cleared = nullptr;
        spells.activeSpell = nullptr;
        for (const auto& row : spells.spellSlots)
            for (const SpellTemplate* spell : row)
                if (spell && !spells.activeSpell)
                    spells.activeSpell = spell;
    }
    cleared = nullptr;
}

bool Character::KnowsSpell(const SpellTemplate* spell) const
{
    for (const auto& row : spells.spellSlots)
        for (const SpellTemplate* known : row)
            if (SameSpell(known, spell))
                return true;
    return false;
}

bool Character::KnowsSpellNamed(const std::string& name)
{
    for (const auto& row : spells.spellSlots)
        for (const SpellTemplate* known : row)
            if (known && known->name == name)
                return true;
    return false;
}

void Character::SetActiveSpell(const SpellTemplate* spell)
{
    if (!spell)
        spells.activeSpell = nullptr;
    else if (KnowsSpell(spell))
        spells.activeSpell = spell;
}

void Character::SetActiveSpellByName(const std::string& name)
{
    if (name.empty())
        return;
    // The scan does not stop at a match, so the last slot holding that name wins. An unknown name
    // leaves the active spell as it was.
    for (const auto& row : spells.spellSlots)
        for (const SpellTemplate* spell : row)
            if (spell && spell->name == name)
                spells.activeSpell = spell;
}

void Character::EnsureActiveSpell()
{
    if (spells.activeSpell)
        return;
    for (const auto& row : spells.spellSlots)
        for (const SpellTemplate* spell : row)
            if (spell && spell->MeetsRequirements(*this))
            {
                spells.activeSpell = spell;
                return;
            }
}

void Character::CycleActiveSpell(int32_t direction)
{
    std::array<const SpellTemplate*, kSlotCount> order{};
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        // Direction 1 walks forwards and any other value backwards. With rows of 5, flat index 7
        // would be slot 2 of row 1.
        const int32_t at = direction == 1 ? i : kSlotCount - 1 - i;
        order[i] = spells.spellSlots[at / kSpellRowLength][at % kSpellRowLength];
    }

    const SpellTemplate* active = spells.activeSpell;
    const SpellTemplate* chosen = nullptr;
    const SpellTemplate* first = nullptr;
    int32_t known = 0;
    bool passedActive = false;
    for (const SpellTemplate* spell : order)
    {
        if (!spell)
            continue;
        ++known;
        if (!first)
            first = spell;
        // This test comes before passedActive is set, so the active spell cannot choose itself.
        // With A, B and C held and B active, forwards gives C and backwards gives A.
        if (!chosen && (!active || passedActive))
            chosen = spell;
        if (SameSpell(spell, active))
            passedActive = true;
    }
    // Past the last spell in the order, or from a spell no slot holds, the walk starts over.
    if (!chosen && known > 1)
        chosen = first;
    if (chosen && KnowsSpell(chosen))
        spells.activeSpell = chosen;
}
