#include "data/NameGenerator.h"

#include "app/FileUtils.h"
#include "app/RandomUtils.h"
#include "app/TextFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"

namespace
{
struct WordFile
{
    NameList list;
    const char* fileName;
};
// The order the files are read in.
constexpr WordFile kWordFiles[] = {
    {NameList::Prefix, "prefix.dat"},   {NameList::Prefix2, "prefix2.dat"}, {NameList::Suffix, "suffix.dat"},
    {NameList::Suffix2, "suffix2.dat"}, {NameList::Title, "title.dat"},
};

// Spaces are part of a word ("of the Vale"), so only line ends and tabs separate.
constexpr char kWordSeparators[] = "\n\t\r";
constexpr char kRemark = '#';

int DrawModulo1000()
{
    return GameRand() % 1000;
}
} // namespace

NameGenerator::NameGenerator(const std::string& folder)
{
    Load(folder);
}

void NameGenerator::Load(const std::string& folder)
{
    if (!IsSafeDataName(folder))
        return;
    for (const WordFile& wordFile : kWordFiles)
    {
        TextFile file;
        if (!file.Open(GetExeDirectory() + folder + "/" + wordFile.fileName))
            continue;
        std::vector<std::string>& words = lists[static_cast<int>(wordFile.list)];
        TokenQueue tokens;
        for (;;)
        {
            ClearTokens(tokens);
            file.ReadTokens(tokens, kWordSeparators, kRemark);
            // An empty line ends the list: whatever follows it is notes, not words.
            if (tokens.empty())
                break;
            words.push_back(tokens.front());
        }
        file.Close();
    }
}

std::string NameGenerator::Pick(NameList list) const
{
    const std::vector<std::string>& words = lists[static_cast<int>(list)];
    const int pick = RandomInt(0, static_cast<int>(words.size()) - 1);
    return pick < static_cast<int>(words.size()) ? words[pick] : std::string();
}

// In the forms below every draw is its own statement: the order of draws is fixed by
// seeds, and the operands of one expression may be evaluated in any order.

std::string NameGenerator::MakeName() const
{
    std::string name;
    if (DrawModulo1000() >= 500)
    {
        const std::string first = Pick(NameList::Prefix2);
        const std::string second = Pick(NameList::Suffix2);
        name = first + second;
    }
    else
    {
        const std::string first = Pick(NameList::Prefix);
        const std::string second = Pick(NameList::Suffix);
        if (RandomInt(0, 100) < 30)
            name = first;
        else if (RandomInt(0, 100) < 20)
            name = first + "'" + second;
        else
            name = first + second;
    }
    if (!lists[static_cast<int>(NameList::Title)].empty())
    {
        const std::string title = Pick(NameList::Title);
        name += " the " + title;
    }
    return name;
}

std::string NameGenerator::MakeNameWithoutTitle() const
{
    if (DrawModulo1000() >= 500)
    {
        const std::string first = Pick(NameList::Prefix2);
        const std::string second = Pick(NameList::Suffix2);
        return first + second;
    }
    const std::string first = Pick(NameList::Prefix);
    const std::string second = Pick(NameList::Suffix);
    if (DrawModulo1000() < 200)
        return first + "'" + second;
    return first + second;
}

std::string NameGenerator::MakeHeroName() const
{
    const std::string first = Pick(NameList::Prefix);
    const std::string second = Pick(NameList::Suffix);
    const bool alone = RandomInt(0, 100) < 30;
    // A name needs its first half; without a second one it is the first alone, never a dangling apostrophe.
    if (alone || first.empty())
        return first;
    if (RandomInt(0, 100) >= 20 || second.empty())
        return first + second;
    return first + "'" + second;
}

const std::vector<std::string>& NameGenerator::Words(NameList list) const
{
    static const std::vector<std::string> kNone;
    const int index = static_cast<int>(list);
    return index >= 0 && index < kNameListCount ? lists[index] : kNone;
}
