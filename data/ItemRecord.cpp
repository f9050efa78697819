/*
 * Gives item records their deep copy, which the compiler cannot supply because the effects are
 * held by unique_ptr. A field added to the record must be added to the copy constructor's list
 * too, or copies lose it.
 */
#include "data/ItemRecord.h"

ItemRecord::ItemRecord(const ItemRecord& other)
    : slot(other.slot), equipped(other.equipped), name(other.name), shortName(other.shortName),
      fullName(other.fullName), usesLeft(other.usesLeft), unique(other.unique), artifact(other.artifact),
      trap(other.trap), identified(other.identified), activated(other.activated),
      interactive(other.interactive), unopened(other.unopened), destructible(other.destructible),
      sockets(other.sockets), value(other.value), armor(other.armor), grade(other.grade),
      position(other.position), orientation(other.orientation), damageKinds(other.damageKinds),
      damageKindValues(other.damageKindValues), contents(other.contents)
{
    for (std::size_t list = 0; list < effects.size(); ++list)
        for (const std::unique_ptr<ItemEffect>& effect : other.effects[list])
            effects[list].push_back(std::make_unique<ItemEffect>(*effect));
}

ItemRecord& ItemRecord::operator=(const ItemRecord& other)
{
    // The copy is finished before the move replaces anything, so assigning a record from its own
    // contents works.
    if (this != &other)
        *this = ItemRecord(other);
    return *this;
}
