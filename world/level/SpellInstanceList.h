#pragma once

#include "app/PointerList.h"

class SpellInstance;

// A list that owns the spell instances in it: the level's live effects, and those the running game carries
// from one level to the next. Whatever is still in it when it goes is deleted with it.
class SpellInstanceList : public PointerList<SpellInstance>
{
  public:
    SpellInstanceList() = default;
    ~SpellInstanceList();
    SpellInstanceList(const SpellInstanceList&) = delete;
    SpellInstanceList& operator=(const SpellInstanceList&) = delete;

    // Every instance (its destructor ends its glows) and then its node, from the head on.
    void DeleteAll();
};
