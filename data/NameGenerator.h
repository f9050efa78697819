#pragma once

#include <array>
#include <string>
#include <vector>

// Random proper names from five word lists in a names folder beside the program ("NAMES"
// for the game, "PLAYERNAMES" for the hero and pet screens). Each word file holds one
// word per line; "#" starts a remark, and the first empty line ends the list. A missing
// folder or file leaves its list empty; nothing is reported.
//
// Names are rebuilt from seeds, so the number and order of draws from the game's
// generator is part of each form's behaviour. Picking from an empty list gives an empty
// word without drawing.

enum class NameList
{
    Prefix,
    Suffix,
    Prefix2,
    Suffix2,
    Title,
};
inline constexpr int kNameListCount = 5;

class NameGenerator
{
  public:
    // The folder is taken relative to the program folder; one that is absolute or climbs
    // with ".." counts as missing.
    explicit NameGenerator(const std::string& folder);

    // Prefix and suffix (sometimes the prefix alone or joined by an apostrophe), or a word
    // of the second pair of lists; followed by " the " and a title when there are titles.
    std::string MakeName() const;
    // Either family of MakeName, never the prefix alone and never a title.
    std::string MakeNameWithoutTitle() const;
    // From the prefix and suffix lists only.
    std::string MakeHeroName() const;

    const std::vector<std::string>& Words(NameList list) const;

  private:
    void Load(const std::string& folder);
    std::string Pick(NameList list) const;

    std::array<std::vector<std::string>, kNameListCount> lists;
};
