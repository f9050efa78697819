#pragma once

#include "platform/core/WindowMessages.h"

#include <cstddef>
#include <string>

class KeyboardState;
class NameGenerator;

// A name typed on a creation screen, with its blinking caret: what the hero and pet screens share. Only
// key-down messages type; a system key-down (Alt held) and a key-up never do. Auto-repeat types again.
class NameEntry
{
  public:
    static constexpr std::size_t kMaxLength = 16;

    enum class Outcome
    {
        Nothing,
        Changed,
        // Enter on a name that is not empty.
        Accept,
    };

    // The message after the keyboard state has taken it, so Shift and Caps Lock are as they are now.
    Outcome OnKeyMessage(unsigned message, WParam key, const KeyboardState& keyboard);
    // A drawn name, cut to what the entry holds. An empty draw (empty word lists) keeps the typed name.
    void SetDrawn(const std::string& drawn);
    // A new draw from the generator, reseeded from the clock so every press gives another name.
    void Draw(const NameGenerator& names);
    void Clear() { text.clear(); }
    // The caret's blink phase, kept within one second.
    void Advance(float seconds);
    // The name with its caret: "|" for the first half of each second, two spaces for the second.
    std::string Shown() const;

    const std::string& Text() const { return text; }
    float caretTimer = 0.0f;

  private:
    std::string text;
};
