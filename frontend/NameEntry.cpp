/*
 * Edits one line of text from key-down messages and hands it back with a blinking caret. Typed and
 * drawn names share the same text, and the caret's timer runs apart from it.
 */
#include "frontend/NameEntry.h"

#include "app/KeyboardState.h"
#include "data/NameGenerator.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/VirtualKeys.h"

namespace
{
constexpr float kCaretPeriod = 1.0f;
constexpr float kCaretShown = 0.5f;
constexpr double kMillisecondsPerSecond = 1000.0;
} // namespace

NameEntry::Outcome NameEntry::OnKeyMessage(unsigned message, WParam key, const KeyboardState& keyboard)
{
    if (message != msg::kKeyDown)
        return Outcome::Nothing;
    const int code = static_cast<int>(key);
    // Caps Lock reverses Shift: with both on, the two are equal and the unshifted character is
    // typed.
    const bool shift = keyboard.IsHeld(key::kShift) != keyboard.capsLock;
    const int c = VirtualKeyToChar(code, shift);
    if (IsNameCharacter(c))
    {
        if (text.size() >= kMaxLength)
            return Outcome::Nothing;
        text += static_cast<char>(c);
        return Outcome::Changed;
    }
    if (code == key::kBackspace && !text.empty())
    {
        text.pop_back();
        return Outcome::Changed;
    }
    if (code == key::kReturn && !text.empty())
        return Outcome::Accept;
    return Outcome::Nothing;
}

void NameEntry::SetDrawn(const std::string& drawn)
{
    // Long word lists can join into more than the entry holds; the name stays one the player could type.
    if (!drawn.empty())
        text = drawn.substr(0, kMaxLength);
}

void NameEntry::Draw(const NameGenerator& names)
{
    // The cast goes through 64 bits so that a large millisecond count wraps into the seed.
    GameSrand(
        static_cast<unsigned>(static_cast<unsigned long long>(ClockSeconds() * kMillisecondsPerSecond)));
    SetDrawn(names.MakeHeroName());
}

void NameEntry::Advance(float seconds)
{
    caretTimer += seconds;
    // A long frame may span several periods: 0.25 plus 2.5 gives 2.75, which comes down to 0.75,
    // caret hidden.
    while (caretTimer > kCaretPeriod)
        caretTimer -= kCaretPeriod;
}

std::string NameEntry::Shown() const
{
    return text + (caretTimer < kCaretShown ? "|" : "  ");
}
