#pragma once

// The manager with its real screens over a game object that is made but not loaded, in the front-end
// fixture's program folder with the creation screens' sheets and short name lists: what the new-game and
// descendant screens hand over lands in the game's choices, and what they ask for in the state queue.

#include "FrontEndFixture.h"
#include "app/SoundManager.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Paths.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/TextureFixtures.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <string>

class NewGameScreensTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetProgramDirectoryForTesting(f.folder.Path());
        for (const char* sheet :
             {"MENUS/buttons2.png", "MENUS/buttons2a.png", "MENUS/uibuttons.png", "MENUS/uibuttonsa.png"})
            f.folder.Write(sheet, PngBytes(256, 256, 0xFF806040u));
        f.folder.Write("PLAYERNAMES/prefix.dat", "Bran\n");
        f.folder.Write("PLAYERNAMES/suffix.dat", "wyn\n");
        client = std::make_unique<Client>(f.device, f.cache.get(), &f.settings, &f.stateQueue, nullptr,
                                          &music, ui, [] { return 7u; });
        frontEnd = std::make_unique<FrontEnd>(f.device, f.cache.get(), &f.settings, client.get(),
                                              &f.stateQueue, nullptr);
    }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // The screen of the table entry, entered as the manager enters it.
    template <class Screen> Screen& Enter(int index)
    {
        frontEnd->SwitchScreen(index);
        f.Asked();
        return *static_cast<Screen*>(frontEnd->GetScreen(index));
    }
    // A left click in the middle of the button with that id; false when the screen shows none.
    static bool Click(MenuScreen& screen, int id)
    {
        for (auto* node = screen.buttons.Head(); node; node = node->next)
        {
            const UiButton& button = *node->element;
            if (button.id != id)
                continue;
            for (const MousePoint at :
                 {MousePoint{static_cast<int>(button.GetX()), static_cast<int>(button.GetY())},
                  MousePoint{static_cast<int>(button.GetX() + button.GetWidth() / 2),
                             static_cast<int>(button.GetY() + button.GetHeight() / 2)}})
                if (button.HitId(at) == id)
                {
                    FrontEndFixture::ClickAt(screen, at.x, at.y);
                    return true;
                }
        }
        return false;
    }
    static void Type(MenuScreen& screen, const std::string& text)
    {
        for (const char c : text)
        {
            const WParam key = static_cast<WParam>(std::toupper(static_cast<unsigned char>(c)));
            screen.OnKeyMessage(msg::kKeyDown, key);
            screen.OnKeyMessage(msg::kKeyUp, key);
        }
    }
    std::vector<Transition> Menus(std::initializer_list<int> screens) const
    {
        std::vector<Transition> asked;
        for (const int index : screens)
            asked.push_back({AppStateQueue::kStateEnterMenus, index});
        return asked;
    }

    FrontEndFixture f;
    SoundManager music{f.settings, f.folder.Path()};
    RecordingGameUi ui;
    std::unique_ptr<Client> client;
    std::unique_ptr<FrontEnd> frontEnd;
};
