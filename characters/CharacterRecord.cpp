/*
 * Holds a character's state as plain values, writes it to a byte stream and reads it back. Fields
 * have no tags in the stream, so Write and Read must name them in the same order and width. Read
 * takes the single values first, has FitsTheGame judge them, and only then goes on to the effects,
 * items and quests. A record owns its effects and quests through unique pointers, which is why
 * copying is spelled out and makes new objects throughout.
 */
#include "characters/CharacterRecord.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "app/StringUtils.h"
#include "data/ItemRecordFile.h"

namespace
{
// Both ends belong to the range. A float that is not a number fails both comparisons and so counts
// as outside.
template <typename T> bool InRange(T value, T low, T high)
{
    return value >= low && value <= high;
}

// The length is not written: it is fixed by the array's type on both sides. Changing N moves every
// field behind the array, and streams written before no longer line up.
template <std::size_t N> void WriteInts(ByteWriter& out, const std::array<int32_t, N>& values)
{
    for (const int32_t v : values)
        out.I32(v);
}

template <std::size_t N> void ReadInts(ByteReader& in, std::array<int32_t, N>& values)
{
    for (int32_t& v : values)
        v = in.ReadInt();
}
} // namespace

// Written by hand because the effects, the quests and the master quest are unique pointers, which
// cannot be copied member by member. A field added to the record must be added here too, or copies
// will silently hold its default.
CharacterRecord::CharacterRecord(const CharacterRecord& other)
    : templateName(other.templateName), ownTemplateName(other.ownTemplateName), isHero(other.isHero),
      statistics(other.statistics), age(other.age), transformTimer(other.transformTimer),
      summonTimeLeft(other.summonTimeLeft), scale(other.scale), bravery(other.bravery), name(other.name),
      nameCopy(other.nameCopy), generation(other.generation), isMerchant(other.isMerchant),
      merchantKind(other.merchantKind), masterIndex(other.masterIndex), gameSeed(other.gameSeed),
      townTripTimer(other.townTripTimer), depth(other.depth), isBoss(other.isBoss), gender(other.gender),
      hairIndex(other.hairIndex), headIndex(other.headIndex), portalOpen(other.portalOpen),
      portalDepth(other.portalDepth), portalPosition(other.portalPosition), position(other.position),
      world(other.world), level(other.level), experience(other.experience), fame(other.fame),
      fameRank(other.fameRank), life(other.life), maxLife(other.maxLife), stamina(other.stamina),
      maxStamina(other.maxStamina), mana(other.mana), maxMana(other.maxMana), toHit(other.toHit),
      toHitSaved(other.toHitSaved), armor(other.armor), armorSaved(other.armorSaved),
      experienceValue(other.experienceValue), fameValue(other.fameValue), statPoints(other.statPoints),
      skillPoints(other.skillPoints), resistances(other.resistances), skills(other.skills),
      spellSlotNames(other.spellSlotNames), activeSpellName(other.activeSpellName), strength(other.strength),
      strengthSaved(other.strengthSaved), dexterity(other.dexterity), dexteritySaved(other.dexteritySaved),
      vitality(other.vitality), vitalitySaved(other.vitalitySaved), magic(other.magic),
      magicSaved(other.magicSaved), walkSpeed(other.walkSpeed), runSpeed(other.runSpeed), gold(other.gold),
      items(other.items),
      masterQuest(other.masterQuest ? std::make_unique<Quest>(*other.masterQuest) : nullptr),
      difficulty(other.difficulty)
{
    // The new record's lists start empty, so appending gives the same order as in the other.
    // Entries are followed without a test, so the lists must hold no null pointers.
    for (std::size_t list = 0; list < effects.size(); ++list)
        for (const std::unique_ptr<ItemEffect>& effect : other.effects[list])
            effects[list].push_back(std::make_unique<ItemEffect>(*effect));
    for (const std::unique_ptr<Quest>& quest : other.quests)
        quests.push_back(std::make_unique<Quest>(*quest));
}

CharacterRecord& CharacterRecord::operator=(const CharacterRecord& other)
{
    // The temporary is an rvalue, so this calls the move assignment; without one the line would
    // call itself for ever. The copy is complete before anything here changes, so if making it
    // throws, this record keeps its old contents.
    if (this != &other)
        *this = CharacterRecord(other);
    return *this;
}

CharacterRecord::~CharacterRecord() = default;

// Looks at single values only, not at effects, items or quests, so Read can call it before those
// are filled. One value out of range refuses the whole record; nothing is clamped.
bool CharacterRecord::FitsTheGame() const
{
    const bool hero = isHero != 0;
    // A head goes with the hero and with nobody else: a creature with headIndex 2 gives false !=
    // true and is refused, while a hero with 2 passes on to the next test. Gender must be settled
    // here, before it is used as an index into the face and hairstyle counts below.
    if (hero != (headIndex != -1) || !InRange(gender, 0, kGenderCount - 1))
        return false;
    // The hero's head and hair are the hero screen's models; nobody else has either. Only experience raises
    // the hero, while a creature is raised as far as the deepest boss.
    const bool looks = hero ? InRange(headIndex, 0, kFaceCounts[gender] - 1) &&
                                  InRange(hairIndex, 0, kHairstyleCounts[gender] - 1)
                            : hairIndex == -1;
    const bool levels = InRange(level, 1, hero ? kMaxCharacterLevel : kHighestCreatureLevel) &&
                        InRange(fameRank, 1, kMaxFameRank) && experience >= 0 && fame >= 0 &&
                        statPoints >= 0 && skillPoints >= 0;
    // Counters only grow, and the deepest depth is a depth.
    bool counted = statistics[kStatisticDeepestDepth] <= kDeepestDepth;
    // Read fills the statistics for a hero only; for a creature this tests whatever the record
    // already held.
    for (const int32_t count : statistics)
        counted = counted && count >= 0;
    // The hero is never summoned nor sent to town; a pet's trip is at most the longest.
    const bool timers =
        age >= 0.0f && (hero ? summonTimeLeft == 0.0f && townTripTimer == 0.0f
                             : townTripTimer >= 0.0f && townTripTimer <= Character::kLongestTownTrip);
    // A body is a template's size, a champion's growth on top; a pace is a template's or the hero's.
    const bool body =
        scale >= kSmallestCreatureScale && scale <= kLargestCreatureScale + 2.0f * kChampionScaleGrowth &&
        InRange(walkSpeed, 0.0f, kFastestCreatureSpeed) && InRange(runSpeed, 0.0f, kFastestCreatureSpeed);
    // The portal's depth is tested whether or not a portal is open, so a record without one must
    // still carry a depth within range.
    return looks && levels && counted && timers && body && InRange(depth, 0, kDeepestDepth) &&
           InRange(portalDepth, 0, kDeepestDepth) && generation >= kRetiredGeneration &&
           InRange(merchantKind, 0, MerchantKinds::kCount - 1) &&
           InRange(difficulty, 0, kDifficultyCount - 1);
}

// The order of these calls is the format. A field added, moved or given another width here needs
// the same change in Read, or everything after it is read from the wrong bytes.
void CharacterRecord::Write(ByteWriter& out) const
{
    WriteRecordString(out, templateName);
    WriteRecordString(out, ownTemplateName);
    out.F32(age).U8(isHero);
    // Left out for creatures, so isHero has to stand before them in the stream: Read needs it to
    // know whether they follow.
    if (isHero != 0)
        WriteInts(out, statistics);
    out.F32(transformTimer).F32(summonTimeLeft).F32(townTripTimer).I32(difficulty).F32(scale).F32(bravery);
    out.I32(masterIndex).U32(gameSeed);
    WriteRecordString(out, name);
    WriteRecordString(out, nameCopy);
    out.I32(generation).U8(isMerchant).I32(merchantKind).I32(gender).I32(headIndex).I32(hairIndex);
    out.I32(depth).U8(portalOpen).I32(portalDepth);
    WriteRecordVec3(out, portalPosition);
    WriteRecordVec3(out, position);
    WriteRecordMatrix(out, world);
    out.I32(level).I32(experience).F32(life).I32(maxLife).I32(fame).I32(fameRank);
    out.F32(stamina).I32(maxStamina).F32(mana).I32(maxMana);
    out.I32(toHit).I32(toHitSaved).I32(armor).I32(armorSaved).I32(experienceValue).I32(fameValue);
    out.I32(statPoints).I32(skillPoints).U8(isBoss);
    WriteInts(out, resistances);
    WriteInts(out, skills);
    for (const auto& row : spellSlotNames)
        for (const std::string& spell : row)
            WriteRecordString(out, spell);
    WriteRecordString(out, activeSpellName);
    out.I32(strength).I32(strengthSaved).I32(dexterity).I32(dexteritySaved);
    out.I32(vitality).I32(vitalitySaved).I32(magic).I32(magicSaved);
    out.F32(walkSpeed).F32(runSpeed).I32(gold);
    // The number of lists is fixed by the record's type and not written; the items and quests
    // below vary in number, so each of those groups has its count in front.
    for (const auto& list : effects)
        WriteEffectList(out, list);
    out.I32(static_cast<int32_t>(items.size()));
    for (const ItemRecord& item : items)
        item.Write(out);
    out.I32(static_cast<int32_t>(quests.size()));
    for (const std::unique_ptr<Quest>& quest : quests)
        quest->Write(out);
    // A flag of four bytes, written even when there is no master quest, so that Read knows whether
    // to expect one.
    out.I32(masterQuest ? 1 : 0);
    if (masterQuest)
        masterQuest->Write(out);
}

// Meant for a fresh record: items and quests are appended to what is there, not replaced. On false
// the record may be half filled, with some fields new and some old, and should be thrown away.
bool CharacterRecord::Read(ByteReader& in)
{
    ReadRecordString(in, templateName);
    ReadRecordString(in, ownTemplateName);
    // Template names come out in upper case however they were stored, while the character's own
    // name keeps its case.
    templateName = StringToUpper(templateName);
    ownTemplateName = StringToUpper(ownTemplateName);
    age = ReadFiniteFloat(in);
    isHero = in.ReadByte();
    // Any byte but zero marks a hero, here as in Write and FitsTheGame, so all three agree on
    // whether the statistics are present.
    if (isHero != 0)
        ReadInts(in, statistics);
    transformTimer = ReadFiniteFloat(in);
    summonTimeLeft = ReadFiniteFloat(in);
    townTripTimer = ReadFiniteFloat(in);
    difficulty = in.ReadInt();
    scale = ReadFiniteFloat(in);
    bravery = ReadFiniteFloat(in);
    masterIndex = in.ReadInt();
    gameSeed = in.ReadUInt();
    ReadRecordString(in, name);
    ReadRecordString(in, nameCopy);
    generation = in.ReadInt();
    isMerchant = in.ReadByte();
    merchantKind = in.ReadInt();
    gender = in.ReadInt();
    headIndex = in.ReadInt();
    hairIndex = in.ReadInt();
    depth = in.ReadInt();
    portalOpen = in.ReadByte();
    portalDepth = in.ReadInt();
    portalPosition = ReadPlace(in, kFarthestPlace);
    position = ReadPlace(in, kFarthestPlace);
    // A body's turn is a turn about its feet, or a marker's of the town; never a size beyond a body's. A
    // broken one is mended when the record is applied.
    world = ReadTurn(in, kLargestCreatureScale, kFarthestPlace, true);
    level = in.ReadInt();
    experience = in.ReadInt();
    life = ReadFiniteFloat(in);
    maxLife = in.ReadInt();
    fame = in.ReadInt();
    fameRank = in.ReadInt();
    stamina = ReadFiniteFloat(in);
    maxStamina = in.ReadInt();
    mana = ReadFiniteFloat(in);
    maxMana = in.ReadInt();
    // The list's order is the stream's order, toHit first and skillPoints last, just as Write puts
    // them out. Sorting it otherwise would swap values without any error, since all are of the
    // same width.
    for (int32_t* value :
         {&toHit, &toHitSaved, &armor, &armorSaved, &experienceValue, &fameValue, &statPoints, &skillPoints})
        *value = in.ReadInt();
    isBoss = in.ReadByte();
    ReadInts(in, resistances);
    ReadInts(in, skills);
    for (auto& row : spellSlotNames)
        for (std::string& spell : row)
            ReadRecordString(in, spell);
    activeSpellName.clear();
    ReadRecordString(in, activeSpellName);
    for (int32_t* value : {&strength, &strengthSaved, &dexterity, &dexteritySaved, &vitality, &vitalitySaved,
                           &magic, &magicSaved})
        *value = in.ReadInt();
    walkSpeed = ReadFiniteFloat(in);
    runSpeed = ReadFiniteFloat(in);
    gold = in.ReadInt();

    // Stands after the speeds because they are among the values judged; any earlier and it would
    // test what the record held before. It does not return at once: the failure is kept in the
    // reader and comes out through its Ok state.
    if (!FitsTheGame())
        in.Fail();

    for (auto& list : effects)
        if (!ReadEffectList(in, list))
            return false;
    const int32_t itemCount = in.ReadCount(kItemRecordBytes);
    // The reader's state is tested before each item, so a count read from a broken stream does not
    // go on adding empty records after the failure.
    for (int32_t i = 0; i < itemCount && in.Ok(); ++i)
        if (!items.emplace_back().Read(in))
            return false;
    const int32_t questCount = in.ReadCount(kQuestRecordBytes);
    for (int32_t i = 0; i < questCount && in.Ok(); ++i)
        if (!quests.emplace_back(std::make_unique<Quest>())->Read(in))
            return false;
    // Write puts 1 or 0 here, but any number above zero is taken as a quest. Otherwise masterQuest
    // is left as it was, which is null in a fresh record.
    if (in.ReadInt() > 0 && in.Ok())
    {
        masterQuest = std::make_unique<Quest>();
        masterQuest->Read(in);
    }
    // Gathers up failures that did not return on the way, such as values refused by FitsTheGame or
    // a stream that failed while the master quest was read.
    return in.Ok();
}
