/*
 * Serialises a saved game into one byte stream, field after field, with no names or offsets
 * between them. The order of the calls is therefore the format: moving one shifts everything
 * written after it. Data nests from the game to characters and snapshots, and from those to items,
 * quests and effects, all appended to the same ByteWriter. The record writers call each other, so
 * a change to the item layout also reaches quests, characters and snapshots.
 */
#include "tools/formats/SaveGameFile.h"

namespace formats
{
namespace
{
// The length is in bytes and no terminating zero follows, so an empty string takes two bytes.
void WriteText(ByteWriter& out, const std::string& text)
{
    out.U16(static_cast<std::uint16_t>(text.size()));
    out.Bytes(text.data(), text.size());
}

template <typename T> std::int32_t Count(const std::vector<T>& list)
{
    return static_cast<std::int32_t>(list.size());
}

void WriteEffects(ByteWriter& out, const std::vector<SavedEffect>& effects)
{
    out.I32(Count(effects));
    for (const SavedEffect& effect : effects)
        WriteSavedEffect(out, effect);
}

void WriteMatrix(ByteWriter& out, const Matrix16& m)
{
    for (const float v : m)
        out.F32(v);
}
} // namespace

// With both strings empty this adds up to 4 + 14 + 12 + 12 + 36 + 4 = 82 bytes: lengths, flags and
// kinds, chances, durations, values, weight.
void WriteSavedEffect(ByteWriter& out, const SavedEffect& e)
{
    WriteText(out, e.name);
    WriteText(out, e.message);
    out.U8(e.exclusive).I32(e.type).I32(e.damageType).U8(e.positive).I32(e.activation);
    out.I32(e.chanceOfSuccess).I32(e.chanceBonus).I32(e.chanceBonusPercent);
    out.I32(e.duration).I32(e.durationBonus).I32(e.durationBonusPercent);
    for (const float v : e.values)
        out.F32(v);
    out.F32(e.weight);
}

void WriteSavedItem(ByteWriter& out, const SavedItem& i)
{
    WriteText(out, i.name);
    WriteText(out, i.fullName);
    out.I32(i.slot).U8(i.equipped).I32(i.value).U8(i.activated);
    WriteVec3(out, i.position);
    WriteMatrix(out, i.orientation);
    out.I32(i.usesLeft).I32(i.grade).U8(i.unique).U8(i.artifact).U8(i.identified);
    out.I32(i.armor).I32(i.sockets).U8(i.unopened).U8(i.interactive).U8(i.destructible).I32(i.trap);
    // The count is of pairs, not of numbers: two pairs store 2 and then four integers.
    out.I32(Count(i.damageKinds));
    for (const auto& pair : i.damageKinds)
        out.I32(pair[0]).I32(pair[1]);
    WriteEffects(out, i.passive);
    WriteEffects(out, i.usage);
    // Contents are written depth first through the same function, so a held item's own contents
    // come before its next sibling. An item holding nothing stores a 0, which ends the recursion.
    out.I32(Count(i.contents));
    for (const SavedItem& inner : i.contents)
        WriteSavedItem(out, inner);
}

void WriteSavedQuest(ByteWriter& out, const SavedQuest& q)
{
    out.U32(q.depth).U32(q.kind).U8(q.targetPlaced).U8(q.objectiveMet).U8(q.completionAnnounced);
    // The two arrays are interleaved, not written one after the other: required {3, 5, 0} with
    // progress {1, 2, 0} is stored as 3, 1, 5, 2, 0, 0.
    for (std::size_t i = 0; i < q.required.size(); ++i)
        out.U32(q.required[i]).U32(q.progress[i]);
    out.I32(q.rewardGold).I32(q.rewardExperience).I32(q.rewardFame);
    for (const std::string& text : q.texts)
        WriteText(out, text);
    // Each optional item gets a presence byte, with the required item first. An absent one costs
    // that single byte and no record.
    for (const std::optional<SavedItem>* item : {&q.requiredItem, &q.rewardItem})
    {
        out.U8(item->has_value() ? 1 : 0);
        if (item->has_value())
            WriteSavedItem(out, **item);
    }
}

void WriteSavedCharacter(ByteWriter& out, const SavedCharacter& c)
{
    WriteText(out, c.templateName);
    WriteText(out, c.ownTemplateName);
    out.F32(c.age).U8(c.isHero);
    // The 16 statistics take 64 bytes and exist in the stream just for heroes, so isHero has to be
    // written before them; this is the difference between 430 and 494 bytes.
    if (c.isHero != 0)
        for (const std::int32_t v : c.statistics)
            out.I32(v);
    out.F32(c.transformTimer).F32(c.summonTimeLeft).F32(c.townTripTimer).I32(c.difficulty);
    out.F32(c.scale).F32(c.bravery).I32(c.masterIndex).U32(c.gameSeed);
    WriteText(out, c.name);
    WriteText(out, c.nameCopy);
    out.I32(c.generation).U8(c.isMerchant).I32(c.merchantKind).I32(c.gender).I32(c.headIndex);
    out.I32(c.hairIndex).I32(c.depth).U8(c.portalOpen).I32(c.portalDepth);
    WriteVec3(out, c.portalPosition);
    WriteVec3(out, c.position);
    WriteMatrix(out, c.world);
    out.I32(c.level).I32(c.experience).F32(c.life).I32(c.maxLife).I32(c.fame).I32(c.fameRank);
    out.F32(c.stamina).I32(c.maxStamina).F32(c.mana).I32(c.maxMana);
    for (const std::int32_t v : c.combat)
        out.I32(v);
    out.U8(c.isBoss);
    for (const std::int32_t v : c.resistances)
        out.I32(v);
    for (const std::int32_t v : c.skills)
        out.I32(v);
    // Empty slots are written as empty strings, which keeps each spell at its fixed place without
    // a stored count.
    for (const std::string& spell : c.spellSlots)
        WriteText(out, spell);
    WriteText(out, c.activeSpell);
    for (const std::int32_t v : c.attributes)
        out.I32(v);
    out.F32(c.walkSpeed).F32(c.runSpeed).I32(c.gold);
    WriteEffects(out, c.passiveEffects);
    WriteEffects(out, c.usageEffects);
    out.I32(Count(c.items));
    for (const SavedItem& item : c.items)
        WriteSavedItem(out, item);
    out.I32(Count(c.quests));
    for (const SavedQuest& quest : c.quests)
        WriteSavedQuest(out, quest);
    // The presence mark here is a 32-bit integer, unlike the single byte used for a quest's items.
    out.I32(c.masterQuest ? 1 : 0);
    if (c.masterQuest)
        WriteSavedQuest(out, *c.masterQuest);
}

void WriteSavedSnapshot(ByteWriter& out, const SavedSnapshot& s)
{
    out.I32(s.depth).I32(s.width).I32(s.height).F32(s.timeStamp);
    // The cells carry no count of their own; the width and height just written are the sizes
    // stored for them.
    out.Bytes(s.cells);
    out.I32(Count(s.monsters));
    for (const SavedCharacter& monster : s.monsters)
        WriteSavedCharacter(out, monster);
    out.I32(Count(s.items));
    for (const SavedItem& item : s.items)
        WriteSavedItem(out, item);
}

std::vector<std::uint8_t> WriteSaveGame(const SaveGameFile& game)
{
    ByteWriter out;
    out.U8(game.mapShown).I32(game.mapZoom).U8(game.alwaysRun).U8(game.showAllItems);
    // The quick slots and the tip flags are fixed-size arrays, so no count precedes either of
    // them.
    for (const std::string& spell : game.quickSlots)
        WriteText(out, spell);
    for (const std::uint8_t shown : game.tipsShown)
        out.U8(shown);
    WriteSavedCharacter(out, game.hero);
    // An override goes into the stored count alone; the loop below still writes each follower in
    // the list. With two followers and an override of 5, two records follow. The snapshots work
    // the same way.
    out.I32(CountOf(game.followers.size(), game.followerCountOverride));
    for (const SavedCharacter& follower : game.followers)
        WriteSavedCharacter(out, follower);
    out.I32(CountOf(game.snapshots.size(), game.snapshotCountOverride));
    for (const SavedSnapshot& snapshot : game.snapshots)
        WriteSavedSnapshot(out, snapshot);
    return out.Take();
}
} // namespace formats
