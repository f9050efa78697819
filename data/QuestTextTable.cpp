/*
 * Loads the quest texts into one list per kind and hands them out singly at random or as a whole
 * list. Loading resolves the written escapes once, so readers get finished text. Both readers pass
 * the kind through the same range check before it indexes the lists.
 */
#include "data/QuestTextTable.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "app/RandomUtils.h"
#include "platform/core/Paths.h"

#include <string_view>

namespace
{
// Indexed by QuestKind.
constexpr std::array<std::string_view, kQuestKindCount> kQuestKindKeywords = {
    "KILLMONSTER", "KILLMONSTERS", "MONSTERITEM", "FINDITEM", "KILLARMY", "ARMYITEM", "MASTERQUEST",
};

// One pass from the left gives what repeated searching from the start would: the
// replacement character is never part of a new escape.
std::string ReplaceEscape(const std::string& text, char letter, char replacement)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has no letter after it and is copied as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == letter)
        {
            result += replacement;
            // Skips the letter as well: the four characters a, backslash, n, b become three, with
            // a line break in the middle.
            ++i;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

// Gives -1 for a value cast from outside the enum, which callers must test before indexing.
int KindIndex(QuestKind kind)
{
    const int index = static_cast<int>(kind);
    return index >= 0 && index < kQuestKindCount ? index : -1;
}
} // namespace

std::string ResolveLineBreaks(const std::string& text)
{
    return ReplaceEscape(text, 'n', '\n');
}

std::string ResolveTextEscapes(std::string text)
{
    return ReplaceEscape(ReplaceEscape(text, 'n', '\n'), 'b', '\x08');
}

QuestTextTable::QuestTextTable(const std::string& fileName)
{
    Load(fileName);
}

void QuestTextTable::Load(const std::string& fileName)
{
    if (!IsSafeDataName(fileName))
        return;
    const DataFile file(GetExeDirectory() + fileName);
    for (int kind = 0; kind < kQuestKindCount; ++kind)
    {
        // The keyword's position is also the list index, so the keyword table must keep the order
        // of QuestKind.
        const std::string keyword(kQuestKindKeywords[kind]);
        const int count = file.CountBlocks(keyword);
        for (int n = 0; n < count; ++n)
        {
            const DataBlock* entry = file.FindBlock(keyword, n);
            // A key line without a text, or a block of that name, has nothing to offer.
            if (entry && !entry->values.empty())
                texts[kind].push_back(ResolveTextEscapes(entry->values.front()));
        }
    }
}

std::string QuestTextTable::PickRandom(QuestKind kind) const
{
    const int index = KindIndex(kind);
    if (index < 0)
        return std::string();
    const std::vector<std::string>& list = texts[index];
    // An empty list makes the upper bound -1; the size test below then yields the empty text.
    const int pick = RandomInt(0, static_cast<int>(list.size()) - 1);
    return pick < static_cast<int>(list.size()) ? list[pick] : std::string();
}

const std::vector<std::string>& QuestTextTable::Texts(QuestKind kind) const
{
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> kNone;
    const int index = KindIndex(kind);
    return index < 0 ? kNone : texts[index];
}
