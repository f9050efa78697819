/*
 * Loads two kinds of tips on construction and then hands them out. General tips form a list in
 * file order from which one is drawn; context tips fill a fixed array indexed by TipContext, their
 * slot found by matching the line's first value against a name table. The shown flags are kept
 * apart from the texts: this code only clears them.
 */
#include "data/TipDatabase.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "data/QuestTextTable.h"
#include "platform/core/Paths.h"

#include <string_view>

namespace
{
// Indexed by TipContext.
constexpr std::array<std::string_view, kTipContextCount> kTipContextNames = {
    "INVENTORY", "PETINVENTORY", "IDENTIFY",   "INVENTORYFULL", "HEALTHLOW", "SHOPPING", "LEVELUP",
    "LEVELUP2",  "SPELL",        "WRITESPELL", "GAMBLE",        "WELCOME",   "FISH",     "GEM",
    "STATS",     "PETFLEE",      "STAMINA",    "PETFULL",       "STASH",
};
} // namespace

TipDatabase::TipDatabase(const std::string& fileName)
{
    Load(fileName);
}

void TipDatabase::Load(const std::string& fileName)
{
    if (!IsSafeDataName(fileName))
        return;
    const DataFile file(GetExeDirectory() + fileName);

    const int tipCount = file.CountBlocks("TIP");
    for (int n = 0; n < tipCount; ++n)
    {
        const DataBlock* entry = file.FindBlock("TIP", n);
        if (entry && !entry->values.empty())
            generalTips.push_back(ResolveTextEscapes(entry->values.front()));
    }

    const int contextCount = file.CountBlocks("CONTEXT_TIP");
    for (int n = 0; n < contextCount; ++n)
    {
        const DataBlock* entry = file.FindBlock("CONTEXT_TIP", n);
        if (!entry || entry->values.size() < 2)
            continue;
        // The table is in upper case, so the file may write a context name in any case. A name
        // that matches no entry is dropped.
        const std::string name = StringToUpper(entry->values[0]);
        for (int context = 0; context < kTipContextCount; ++context)
        {
            // Later lines win, so a tip can be overridden by appending to the file.
            if (name == kTipContextNames[context])
            {
                contextTips[context] = ResolveTextEscapes(entry->values[1]);
                break;
            }
        }
    }
}

const std::string& TipDatabase::GetContextTip(TipContext context) const
{
    // Static, so that the reference returned for an unknown context outlives the call.
    static const std::string kNone;
    const int index = static_cast<int>(context);
    return index >= 0 && index < kTipContextCount ? contextTips[index] : kNone;
}

std::string TipDatabase::GetRandomTip() const
{
    // Both bounds are inclusive: five tips give an index from 0 to 4.
    const int pick = RandomInt(0, static_cast<int>(generalTips.size()) - 1);
    return pick < static_cast<int>(generalTips.size()) ? generalTips[pick] : std::string();
}

void TipDatabase::ResetShown()
{
    shown.fill(false);
}
