/*
 * Writes item records and their effects to a byte stream and reads them back with checks on the
 * way. WriteItem and ReadItem mirror each other field by field and call themselves for nested
 * contents, so a change of order or width in one must be made in the other and in the minimum
 * sizes of the header. Failure lives in the reader: a bad value calls Fail, loops stop on Ok, and
 * the result travels up as false.
 */
#include "data/ItemRecordFile.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
bool InTable(int32_t value, int32_t count)
{
    return value >= 0 && value < count;
}

// Fails the reader for a value beyond the limit either way, or no number at all.
float ReadWithin(ByteReader& in, float limit)
{
    const float value = in.ReadFloat();
    // Written as a negated <= because a comparison with NaN is false; a plain > would let NaN
    // through.
    if (!(std::fabs(value) <= limit))
    {
        in.Fail();
        return 0.0f;
    }
    return value;
}

// The kinds are compared one by one, so a new trap kind has to be listed here or records that
// carry it are refused.
bool IsTrapKind(int32_t trap)
{
    return trap == TrapKinds::kNone || trap == TrapKinds::kExplosion || trap == TrapKinds::kPoison ||
           trap == TrapKinds::kCursedSword;
}

void WriteItem(ByteWriter& out, const ItemRecord& r)
{
    WriteRecordString(out, r.name);
    WriteRecordString(out, r.fullName);
    out.I32(r.slot).U8(r.equipped).I32(r.value).U8(r.activated);
    WriteRecordVec3(out, r.position);
    WriteRecordMatrix(out, r.orientation);
    out.I32(r.usesLeft).I32(r.grade).U8(r.unique).U8(r.artifact).U8(r.identified);
    out.I32(r.armor).I32(r.sockets).U8(r.unopened).U8(r.interactive).U8(r.destructible).I32(r.trap);
    // Only complete pairs are stored, should one list be longer than the other.
    const std::size_t pairs = std::min(r.damageKinds.size(), r.damageKindValues.size());
    out.I32(static_cast<int32_t>(pairs));
    for (std::size_t i = 0; i < pairs; ++i)
        out.I32(r.damageKinds[i]).I32(r.damageKindValues[i]);
    for (const auto& list : r.effects)
        WriteEffectList(out, list);
    out.I32(static_cast<int32_t>(r.contents.size()));
    for (const ItemRecord& inner : r.contents)
        WriteItem(out, inner);
}

// `depth` is this record's level in its tree (1 at the top); `count` the records of the tree read so far.
bool ReadItem(ByteReader& in, ItemRecord& r, int depth, int& count)
{
    // The count is shared by the whole tree, so the limit holds for all nested records together:
    // record 4096 passes and the next one fails. The depth test bounds the recursion before
    // anything is read.
    if (depth > kMaxRecordDepth || ++count > kMaxRecordItems)
    {
        in.Fail();
        return false;
    }
    ReadRecordString(in, r.name);
    ReadRecordString(in, r.fullName);
    r.slot = in.ReadInt();
    r.equipped = in.ReadByte();
    r.value = in.ReadInt();
    r.activated = in.ReadByte();
    r.position = ReadPlace(in, kFarthestHeldPlace);
    r.orientation = ReadTurn(in, kFarthestHeldPlace, kFarthestHeldPlace, false);
    r.usesLeft = in.ReadInt();
    r.grade = in.ReadInt();
    r.unique = in.ReadByte();
    r.artifact = in.ReadByte();
    r.identified = in.ReadByte();
    r.armor = in.ReadInt();
    r.sockets = in.ReadInt();
    r.unopened = in.ReadByte();
    r.interactive = in.ReadByte();
    r.destructible = in.ReadByte();
    r.trap = in.ReadInt();
    // The grade picks its word from the table of grade words. A slot is the heirloom's (-1), the floor's (0)
    // or one of the largest backpack's; no item has more sockets than its icon has rows.
    if (!InTable(r.grade, kItemGradeCount) || r.slot < -1 || r.slot > kLastSlot || r.sockets < 0 ||
        r.sockets > kMaxIconRows || !IsTrapKind(r.trap))
        in.Fail();
    // The check has to come before the next line, which indexes the grade names with the grade
    // just read.
    if (in.Failed())
        return false;
    r.shortName = r.grade == 0 ? r.name : "\b" + std::string(kItemGradeNames[r.grade]) + "\b" + r.name;

    // A pair is two 32-bit integers, hence 8 bytes as the smallest size per entry.
    const int32_t pairs = in.ReadCount(8);
    for (int32_t i = 0; i < pairs && in.Ok(); ++i)
    {
        const int32_t kind = in.ReadInt();
        const int32_t amount = in.ReadInt();
        // The bad pair is still appended, but the failed reader ends the loop and the record is
        // refused.
        if (!InTable(kind, DamageTypes::kCount))
            in.Fail();
        r.damageKinds.push_back(kind);
        r.damageKindValues.push_back(amount);
    }
    for (auto& list : r.effects)
        if (!ReadEffectList(in, list))
            return false;
    const int32_t contents = in.ReadCount(kItemRecordBytes);
    // The reference from emplace_back stays valid through the call, as the nested read adds only
    // to the inner record's own contents.
    for (int32_t i = 0; i < contents && in.Ok(); ++i)
        if (!ReadItem(in, r.contents.emplace_back(), depth + 1, count))
            return false;
    return in.Ok();
}
} // namespace

void WriteRecordString(ByteWriter& out, const std::string& text)
{
    // The length must fit the 16-bit count: 70000 bytes are stored as the first 65535, and the
    // count always matches the bytes that follow.
    const std::size_t length = std::min(text.size(), kRecordStringMaxBytes);
    out.U16(static_cast<uint16_t>(length));
    out.Bytes(text.data(), length);
}

void ReadRecordString(ByteReader& in, std::string& text)
{
    const uint16_t length = in.ReadUShort();
    if (length == 0 || in.Failed())
        return;
    std::string read = in.ReadFixedString(length);
    // The text is replaced only after a full read, so a string that is cut short leaves the old
    // one in place.
    if (in.Ok())
        text = std::move(read);
}

float ReadFiniteFloat(ByteReader& in)
{
    const float value = in.ReadFloat();
    if (!std::isfinite(value))
    {
        in.Fail();
        return 0.0f;
    }
    return value;
}

void WriteRecordVec3(ByteWriter& out, const Vec3& v)
{
    out.F32(v.x).F32(v.y).F32(v.z);
}

void WriteRecordMatrix(ByteWriter& out, const Matrix& m)
{
    for (const auto& row : m.m)
        for (const float v : row)
            out.F32(v);
}

Vec3 ReadPlace(ByteReader& in, float limit)
{
    Vec3 v;
    v.x = ReadWithin(in, limit);
    v.y = ReadWithin(in, limit);
    v.z = ReadWithin(in, limit);
    return v;
}

Matrix ReadTurn(ByteReader& in, float turnLimit, float placeLimit, bool keepBroken)
{
    Matrix m{};
    for (std::size_t row = 0; row < 4; ++row)
        for (float& v : m.m[row])
        {
            v = in.ReadFloat();
            const bool broken = !std::isfinite(v);
            // Rows 0 to 2 are held to turnLimit and row 3 to placeLimit. The size test skips
            // broken values, since an infinity would exceed the limit and fail even when
            // keepBroken asks for it to be kept.
            if ((broken && !keepBroken) || (!broken && std::fabs(v) > (row < 3 ? turnLimit : placeLimit)))
                in.Fail();
        }
    return m;
}

// With both strings empty this is 4 bytes of lengths, 2 of flags, 36 for nine integers and 40 for
// ten floats: the 82 of kEffectEntryBytes.
void WriteEffectEntry(ByteWriter& out, const ItemEffect& e)
{
    WriteRecordString(out, e.name);
    WriteRecordString(out, e.message);
    out.U8(e.exclusive ? 1 : 0).I32(e.type).I32(e.damageType).U8(e.positive ? 1 : 0).I32(e.activation);
    out.I32(e.chanceOfSuccess).I32(e.chanceBonus).I32(e.chanceBonusPercent);
    out.I32(e.duration).I32(e.durationBonus).I32(e.durationBonusPercent);
    out.F32(e.value).F32(e.valueBonus).F32(e.valueBonusPercent);
    out.F32(e.value2).F32(e.value2Bonus).F32(e.value2BonusPercent);
    out.F32(e.value3).F32(e.value3Bonus).F32(e.value3BonusPercent);
    out.F32(e.valueWeight);
}

std::unique_ptr<ItemEffect> ReadEffectEntry(ByteReader& in)
{
    std::string name, message;
    ReadRecordString(in, name);
    ReadRecordString(in, message);
    const bool exclusive = in.ReadByte() != 0;
    const int32_t type = in.ReadInt();
    const int32_t damageType = in.ReadInt();
    const bool positive = in.ReadByte() != 0;
    const int32_t activation = in.ReadInt();
    const int32_t chance = in.ReadInt();
    const int32_t chanceBonus = in.ReadInt();
    const int32_t chanceBonusPercent = in.ReadInt();
    const int32_t duration = in.ReadInt();
    const int32_t durationBonus = in.ReadInt();
    const int32_t durationBonusPercent = in.ReadInt();
    // Three groups of three in the order value, bonus, bonus percent, for value, value2 and
    // value3. The first goes to the constructor below, the others are assigned by index.
    float values[9];
    for (float& v : values)
        v = ReadFiniteFloat(in);
    const float weight = ReadFiniteFloat(in);
    // These three later serve as table indexes, so they are checked before an effect exists.
    if (!InTable(type, EffectTypes::kCount) || !InTable(activation, Activations::kCount) ||
        !InTable(damageType, DamageTypes::kCount))
        in.Fail();
    if (in.Failed())
        return nullptr;

    auto e = std::make_unique<ItemEffect>(type, positive, activation, duration, values[0], weight);
    e->name = std::move(name);
    e->message = std::move(message);
    e->exclusive = exclusive;
    e->damageType = damageType;
    e->chanceOfSuccess = chance;
    e->chanceBonus = chanceBonus;
    e->chanceBonusPercent = chanceBonusPercent;
    e->durationBonus = durationBonus;
    e->durationBonusPercent = durationBonusPercent;
    e->valueBonus = values[1];
    e->valueBonusPercent = values[2];
    e->value2 = values[3];
    e->value2Bonus = values[4];
    e->value2BonusPercent = values[5];
    e->value3 = values[6];
    e->value3Bonus = values[7];
    e->value3BonusPercent = values[8];
    return e;
}

void WriteEffectList(ByteWriter& out, const std::vector<std::unique_ptr<ItemEffect>>& effects)
{
    out.I32(static_cast<int32_t>(effects.size()));
    for (const std::unique_ptr<ItemEffect>& effect : effects)
        WriteEffectEntry(out, *effect);
}

bool ReadEffectList(ByteReader& in, std::vector<std::unique_ptr<ItemEffect>>& effects)
{
    const int32_t count = in.ReadCount(kEffectEntryBytes);
    // A null entry means the reader has failed, so the loop ends with it; entries read before it
    // stay in the list.
    for (int32_t i = 0; i < count && in.Ok(); ++i)
        if (std::unique_ptr<ItemEffect> effect = ReadEffectEntry(in))
            effects.push_back(std::move(effect));
    return in.Ok();
}

void ItemRecord::Write(ByteWriter& out) const
{
    WriteItem(out, *this);
}

bool ItemRecord::Read(ByteReader& in)
{
    // The count starts at 0 for each top-level record, so several records in one save do not share
    // the limit. The lists are appended to, which is why the record has to be fresh.
    int count = 0;
    return ReadItem(in, *this, 1, count);
}
