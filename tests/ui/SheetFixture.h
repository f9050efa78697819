#pragma once

// The interface owner with its hero and pet (InterfaceTest), the sheets' point sound in the program folder,
// and what a player does to one window: a click held over one frame of its own update, and a drawn frame.

#include "InterfaceFixture.h"
#include "characters/ProgressTables.h"

#include <string>

class SheetTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        const std::vector<uint8_t> pluck = MakeWavBytes(MakeTone(22050, 1, 40), 22050, 1);
        f.folder.Write("SOUNDS/UI/givepoint.wav", std::string(pluck.begin(), pluck.end()));
        InterfaceTest::SetUp();
    }

    // The left button goes down over the point for one update of the window, then up.
    static void ClickIn(GameWindow& window, int x, int y)
    {
        WindowFixture::PointAt(window, x, y);
        window.MouseEvent(msg::kLButtonDown, 0);
        window.Step({nullptr, 0.016f, nullptr});
        window.MouseEvent(msg::kLButtonUp, 0);
    }

    void Draw(GameWindow& window) { window.Draw(f.device, {}); }

    static std::string TooltipAt(GameWindow& window, int x, int y)
    {
        WindowFixture::PointAt(window, x, y);
        std::string text;
        window.HoveredTooltip(text);
        return text;
    }
};
