// The level's characters and items: creating and adding, taking out and deleting, forgetting, the death
// notice, the per-frame passes and the merchant's stock order.
#include "world/level/Level.h"

#include "characters/Character.h"
#include "characters/Monster.h"
#include "data/Item.h"
#include "world/level/LevelWalks.h"

#include <algorithm>

namespace
{
// Walks from the head and compares addresses only, so the element is never read. Gives null when
// the list does not hold it, which callers use as the membership test.
template <class T> typename PointerList<T>::Node* FindNode(const PointerList<T>& list, const T* element)
{
    for (auto* node = list.Head(); node; node = node->next)
        if (node->element == element)
            return node;
    return nullptr;
}

// Does nothing when the view does not hold the element. The element itself stays alive:
// DeleteCharacter goes on using it after this call.
template <class T> void UnlinkFromView(PointerList<T>& view, const T* element)
{
    if (auto* node = FindNode(view, element))
        view.Unlink(node);
}
} // namespace

Character* Level::CreateCharacter(const MonsterTemplate& source, const Vec3& position)
{
    auto* character = new Monster(services, source);
    character->placement.currentLevel = this;
    character->SetPosition(position);
    character->PlaceAt(*this);
    character->LinkToLevel(*this);
    character->CreatePathGrid(*this);
    return contents.characters.AddToFront(character);
}

// Takes ownership, and gives null for a null character. The old links are dropped before the
// position changes and made anew once the character is placed.
Character* Level::AddCharacter(std::unique_ptr<Character> owned, const Vec3& position)
{
    if (!owned)
        return nullptr;
    Character* character = contents.characters.AddToFront(owned.release());
    character->placement.currentLevel = this;
    character->UnlinkFromLevel(*this);
    character->SetPosition(position);
    character->PlaceAt(*this);
    character->LinkToLevel(*this);
    character->CreatePathGrid(*this);
    return character;
}

// Occupancy comes last because the grid counts by tile: the item has to be at its final place on
// the ground before it is counted.
Item* Level::CreateItem(const ItemTemplate& source, const Vec3& position)
{
    Item* item = Item::CreateFromTemplate(services, source).release();
    item->SetInWorld(true);
    contents.items.AddToFront(item);
    item->SetPosition(*this, position);
    item->PlaceOnGround(*this);
    item->AddToOccupancy(*this);
    return item;
}

// Follows the steps of CreateItem except the last: no occupancy call is made for gold here.
Item* Level::CreateGold(int32_t amount, const Vec3& position)
{
    Item* item = Item::CreateGold(services, amount).release();
    item->SetInWorld(true);
    contents.items.AddToFront(item);
    item->SetPosition(*this, position);
    item->PlaceOnGround(*this);
    return item;
}

Item* Level::AddItem(std::unique_ptr<Item> owned, const Vec3& position)
{
    if (!owned)
        return nullptr;
    Item* item = owned.release();
    // Must precede SetPosition, while the item still has the position it was counted under.
    item->RemoveFromOccupancy(*this);
    contents.items.AddToFront(item);
    item->SetInWorld(true);
    item->SetPosition(*this, position);
    item->PlaceOnGround(*this);
    item->AddToOccupancy(*this);
    return item;
}

// Hands ownership to the caller, or gives null when the character is not in this level. Nothing is
// deferred here, so a caller inside a pass must keep the result alive for as long as the pass may
// still use it.
std::unique_ptr<Character> Level::RemoveCharacter(Character* character)
{
    std::unique_ptr<Character> removed;
    if (auto* node = FindNode(contents.characters, static_cast<const Character*>(character)))
    {
        character->UnlinkFromLevel(*this);
        UnlinkNode(contents.characters, characterWalks_, node);
        removed.reset(character);
        character->placement.currentLevel = nullptr;
        // Runs after the unlinking, so the walk no longer visits the character itself, and a
        // nested delete of it finds no node and cannot free it twice.
        ForgetCharacter(character);
    }
    DropFromViewLists(character);
    return removed;
}

// Unlike RemoveCharacter, this forgets first and unlinks afterwards, so the character is still in
// the list and is told to forget itself as well.
void Level::DeleteCharacter(Character* character)
{
    DropFromViewLists(character);
    auto* node = FindNode(contents.characters, static_cast<const Character*>(character));
    if (!node)
        return;
    character->UnlinkFromLevel(*this);
    ForgetCharacter(character);
    // Forgetting may have taken it out already (a character that deletes its own master, say).
    if ((node = FindNode(contents.characters, static_cast<const Character*>(character))) == nullptr)
        return;
    UnlinkNode(contents.characters, characterWalks_, node);
    character->placement.currentLevel = nullptr;
    // Freed on return when no pass is running. Otherwise it moves to deferredCharacters_, so
    // pointers held further up the call stack stay valid.
    std::unique_ptr<Character> owned(character);
    if (passDepth_ > 0)
        deferredCharacters_.push_back(std::move(owned));
}

std::unique_ptr<Item> Level::RemoveItem(Item* item)
{
    std::unique_ptr<Item> removed;
    if (auto* node = FindNode(contents.items, static_cast<const Item*>(item)))
    {
        item->SetInWorld(false);
        item->RemoveFromOccupancy(*this);
        UnlinkNode(contents.items, itemWalks_, node);
        removed.reset(item);
        ForgetItemEverywhere(item);
    }
    // Only the address matters here, and the view entry is dropped even when the level's own list
    // did not hold the item.
    DropFromViewLists(item);
    return removed;
}

// An item that is not in the level gives a null owner, so nothing is deleted. Inside a pass the
// item is kept in deferredItems_ instead of being freed on return.
void Level::DeleteItem(Item* item)
{
    std::unique_ptr<Item> owned = RemoveItem(item);
    if (owned && passDepth_ > 0)
        deferredItems_.push_back(std::move(owned));
}

void Level::ForgetCharacter(Character* character)
{
    Walk(contents.characters, characterWalks_, [character](Character* c) { c->ForgetCharacter(character); });
    ForgetCharacterInSpellInstances(character);
}

void Level::ForgetItemEverywhere(Item* item)
{
    Walk(contents.characters, characterWalks_, [item](Character* c) { c->ForgetObject(item); });
}

void Level::DropFromViewLists(const Character* character)
{
    UnlinkFromView(contents.charactersInView, character);
}

void Level::DropFromViewLists(const Item* item)
{
    UnlinkFromView(contents.itemsInView, item);
}

// Since only addresses are compared, a pointer kept from earlier can be asked about without being
// read, though a new character at the same address would match too.
bool Level::ContainsCharacter(const Character* character) const
{
    return character && FindNode(contents.characters, character) != nullptr;
}

bool Level::ContainsItem(const Item* item) const
{
    return item && FindNode(contents.items, item) != nullptr;
}

void Level::NotifyDeath(Character* dead)
{
    Walk(contents.characters, characterWalks_,
         [this, dead](Character* c)
         {
             if (c != dead)
                 c->CountQuestKill(*this, dead);
         });
}

void Level::FinishAllDying()
{
    Walk(contents.characters, characterWalks_,
         [this](Character* c)
         {
             if (c->ai.aiState == AiStates::kDying)
                 c->FinishDying(*this);
         });
}

void Level::UpdateCharacters(const Vec3& heroPosition, float dt)
{
    Walk(contents.characters, characterWalks_,
         [&](Character* c)
         {
             // The flag is tested before the update, so a marked character gets no further update.
             // The return leaves only this visit; the walk carries on with the next character.
             if (c->removeFromLevel)
             {
                 DeleteCharacter(c);
                 return;
             }
             c->Update(heroPosition, dt, *this);
             // Its own update may have taken it out of the level.
             const bool gone = std::any_of(deferredCharacters_.begin(), deferredCharacters_.end(),
                                           [c](const std::unique_ptr<Character>& d) { return d.get() == c; });
             // The gone test comes first, so a character deleted during its update triggers no
             // prop check. Its memory is still there because DeleteCharacter parks it in the
             // deferred list during a pass.
             if (!gone && c->ai.active && c->IsAlive())
                 CheckPropProximity(c->placement.position);
         });
}

void Level::AnimateCharacters(float dt)
{
    Walk(contents.characters, characterWalks_, [dt](Character* c) { c->Animate(dt); });
}

void Level::UpdateItems(float dt)
{
    // With no time passed, items are not updated at all, whereas UpdateCharacters has no such test
    // and still runs.
    if (dt == 0.0f)
        return;
    Walk(contents.items, itemWalks_, [this, dt](Item* item) { item->Update(*this, dt); });
}

void Level::UpdateTints(const Vec3& lightPosition, float dt, float radius)
{
    Walk(contents.characters, characterWalks_,
         [&](Character* c) { c->UpdateLightTint(render.torchLit, dt, lightPosition, radius); });
    Walk(contents.items, itemWalks_,
         [&](Item* item) { item->UpdateDistanceTint(render.torchLit, lightPosition, radius); });
}

// A strict order for sorting: higher category first, then taller icon, then higher type, then
// name. Two items equal in all four give false both ways round.
bool Level::MerchantStockBefore(const Item* a, const Item* b)
{
    if (a->category != b->category)
        return a->category > b->category;
    if (a->iconHeight != b->iconHeight)
        return a->iconHeight > b->iconHeight;
    if (a->type != b->type)
        return a->type > b->type;
    const std::string& x = a->name;
    const std::string& y = b->name;
    const size_t common = std::min(x.size(), y.size());
    // Compares only the shared length, so that names run backwards but a prefix still leads.
    // "Sword" precedes "Short Sword" because w is above h; "Sword" against "Sword of Fire" ties
    // over 5 characters and the shorter wins, where a plain reversed compare would put the longer
    // first.
    const int order = x.compare(0, common, y, 0, common);
    if (order != 0)
        return order > 0;
    return x.size() < y.size();
}
