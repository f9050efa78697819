/*
 * Feeds key messages, drawn names and time steps to the name entry and compares its text.
 * Characters come from the key-down messages together with the Shift and Caps Lock flags of a
 * KeyboardState, which the caller must set before each message. Typed and drawn names share one
 * text and the same limit of sixteen characters, while the caret is added only to the shown form.
 */
#include "frontend/NameEntry.h"

#include "app/KeyboardState.h"
#include "data/NameGenerator.h"
#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Press
{
    int key;
    bool shift = false;
    // Only key-down messages type. Character messages are ignored, so a key that sends both a
    // key-down and a character message is not entered twice.
    unsigned message = msg::kKeyDown;
};

TEST(NameEntryTest, KeysTypeOnlyTheNamesCharactersUpToSixteen)
{
    // Round brackets make seventeen copies of one press; one more than fits, so the last must be
    // dropped.
    const std::vector<Press> seventeen(17, Press{key::kA});
    std::vector<Press> seventeenThenBack = seventeen;
    seventeenThenBack.push_back({key::kBackspace});
    const struct
    {
        const char* name;
        bool capsLock;
        std::vector<Press> presses;
        std::string typed;
    } cases[] = {
        {"seventeen letters keep sixteen", false, seventeen, std::string(16, 'a')},
        {"Backspace then takes the sixteenth", false, seventeenThenBack, std::string(15, 'a')},
        {"Shift gives capitals", false, {{key::kA, true}, {key::kA}}, "Aa"},
        {"Caps Lock swaps Shift", true, {{key::kA, true}, {key::kA}}, "aA"},
        {"shifted digits are symbols a name never holds", false, {{'1', true}, {'1'}}, "1"},
        {"the marks a name may hold",
         false,
         {{key::kSpace}, {key::kMinus}, {key::kMinus, true}, {key::kApostrophe}},
         " -_'"},
        {"Backspace on nothing", false, {{key::kBackspace}, {'B', true}}, "B"},
        {"Alt held and keys coming up type nothing",
         false,
         {{key::kA, false, msg::kSysKeyDown}, {key::kA, false, msg::kKeyUp}, {key::kA, false, msg::kChar}},
         ""},
        {"keys without a character", false, {{key::kTab}, {key::kLeft}, {key::kEscape}}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NameEntry entry;
        KeyboardState keyboard;
        keyboard.capsLock = c.capsLock;
        for (const Press& press : c.presses)
        {
            // Written for every press, also when it is 0, so that Shift held for the first key
            // does not capitalise the next: A with Shift, then A without, gives "Aa".
            keyboard.held[key::kShift] = press.shift ? 1 : 0;
            entry.OnKeyMessage(press.message, static_cast<WParam>(press.key), keyboard);
        }
        EXPECT_EQ(entry.Text(), c.typed);
    }
}

TEST(NameEntryTest, EnterAcceptsAnyNameButAnEmptyOne)
{
    NameEntry entry;
    const KeyboardState keyboard;
    EXPECT_EQ(entry.OnKeyMessage(msg::kKeyDown, key::kReturn, keyboard), NameEntry::Outcome::Nothing);
    EXPECT_EQ(entry.OnKeyMessage(msg::kKeyDown, key::kSpace, keyboard), NameEntry::Outcome::Changed);
    EXPECT_EQ(entry.OnKeyMessage(msg::kKeyDown, key::kReturn, keyboard), NameEntry::Outcome::Accept);
    // A single space counts as a name, and accepting it leaves the text as it was.
    EXPECT_EQ(entry.Text(), " ");
}

TEST(NameEntryTest, ADrawnNameFitsTheEntryAndAnEmptyDrawKeepsTheTypedOne)
{
    NameEntry entry;
    entry.SetDrawn("Typed");
    entry.SetDrawn("");
    EXPECT_EQ(entry.Text(), "Typed");
    // Eighteen letters, so the last two are cut and sixteen remain.
    entry.SetDrawn("Aberforthinsworthy");
    EXPECT_EQ(entry.Text(), "Aberforthinswort");
    // Word lists that are missing draw nothing.
    entry.Draw(NameGenerator("NO SUCH FOLDER"));
    EXPECT_EQ(entry.Text(), "Aberforthinswort");
}

TEST(NameEntryTest, TheCaretBlinksEachSecond)
{
    NameEntry entry;
    entry.SetDrawn("Rex");
    const struct
    {
        // The steps add up to 0, 0.25, 0.5, 0.75, 1 and 1.25 seconds. The caret goes at exactly
        // 0.5, is still hidden at exactly 1 and is back once the second has been passed. Quarters
        // are exact in binary, so these edges are hit without rounding.
        float step;
        const char* shown;
    } steps[] = {{0.0f, "Rex|"},   {0.25f, "Rex|"},  {0.25f, "Rex  "},
                 {0.25f, "Rex  "}, {0.25f, "Rex  "}, {0.25f, "Rex|"}};
    for (const auto& s : steps)
    {
        entry.Advance(s.step);
        // Placed after Advance, so a failure reports the timer value the shown text was made from.
        SCOPED_TRACE(entry.caretTimer);
        EXPECT_EQ(entry.Shown(), s.shown);
        EXPECT_LE(entry.caretTimer, 1.0f);
    }
}
} // namespace
