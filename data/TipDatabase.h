#pragma once

#include <array>
#include <string>
#include <vector>

// The help tips from "TIPS\tips.dat": general tips ("<TIP>:text"), one of which the
// loading screen shows at random, and one context tip per situation
// ("<CONTEXT_TIP>:INVENTORY:text"), each shown once per game. A missing file leaves every
// text empty; nothing is reported.

enum class TipContext
{
    Inventory,
    PetInventory,
    Identify,
    InventoryFull,
    HealthLow,
    Shopping,
    LevelUp,
    LevelUp2,
    Spell,
    WriteSpell,
    Gamble,
    Welcome,
    Fish,
    Gem,
    Stats,
    PetFlee,
    Stamina,
    PetFull,
    Stash,
};
inline constexpr int kTipContextCount = 19;

class TipDatabase
{
  public:
    // The name is taken relative to the program folder; a name that is absolute or climbs
    // with ".." counts as missing.
    explicit TipDatabase(const std::string& fileName);

    // "" for a context the file gave no tip (and for an unknown context).
    const std::string& GetContextTip(TipContext context) const;
    // A uniformly drawn general tip: one draw when there are two or more, none when there
    // is one; "" without drawing when there are none.
    std::string GetRandomTip() const;
    // Forgets which context tips were seen; a new or loaded game starts from here.
    void ResetShown();

    const std::vector<std::string>& GeneralTips() const { return generalTips; }

    // Per TipContext: its tip was shown in this game. The code that shows a context tip
    // tests and sets it; the saved game keeps all of them.
    std::array<bool, kTipContextCount> shown{};

  private:
    void Load(const std::string& fileName);

    std::array<std::string, kTipContextCount> contextTips;
    std::vector<std::string> generalTips;
};
