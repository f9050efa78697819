#pragma once

#include <array>
#include <string>
#include <vector>

// The texts the quest generator gives new quests: for each kind of quest a list of
// alternatives, read once from "QUESTS\quests.dat" (one "<KILLMONSTER>:text" line per
// text, keys matched exactly) and drawn from at random. A missing file gives empty lists;
// nothing is reported.

enum class QuestKind
{
    KillMonster,
    KillMonsters,
    MonsterItem,
    FindItem,
    KillArmy,
    ArmyItem,
    MasterQuest,
};
inline constexpr int kQuestKindCount = 7;

// Turns every backslash-n into a line break, then every backslash-b into 0x08, the
// switch between plain and highlighted drawing. Quest texts and tips are written that way
// because their file format cannot hold either character.
std::string ResolveTextEscapes(std::string text);
// Only the line breaks, for texts that keep a backslash-b as written (spell descriptions, item names).
std::string ResolveLineBreaks(const std::string& text);

class QuestTextTable
{
  public:
    // The name is taken relative to the program folder; a name that is absolute or climbs
    // with ".." counts as missing.
    explicit QuestTextTable(const std::string& fileName);

    // A uniformly drawn text of the kind: one draw when the kind has two or more texts,
    // none when it has one. A kind without texts gives "" without drawing.
    std::string PickRandom(QuestKind kind) const;
    // The kind's texts in file order (empty for an unknown kind).
    const std::vector<std::string>& Texts(QuestKind kind) const;

  private:
    void Load(const std::string& fileName);

    std::array<std::vector<std::string>, kQuestKindCount> texts;
};
