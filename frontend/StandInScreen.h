#pragma once

#include "frontend/MenuScreen.h"

#include <functional>

// A screen of the table that is not built yet. It draws nothing; once each time it is entered it passes the
// player on along the road the real screen leads, in the first menu frame after the switch (never inside
// the frame that shows it, so the state queue takes its request after the return to the menus).
class StandInScreen : public MenuScreen
{
  public:
    // What the screen does in its place: asks the queue for the next screen or for the game, after filling
    // what the real screen would have handed the game.
    using Pass = std::function<void(StandInScreen&)>;

    StandInScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd,
                  Pass pass);

    void OnEnter() override;
    void Update(Window* window, float seconds) override;

  private:
    Pass pass;
    // The screen current at the start is never entered: it passes as soon as the menus run.
    bool pending = true;
};

// The stand-in of a screen number: where its road leads and what it hands over on the way (a new hero's
// save path and fresh names, the newest saved game to continue). Null for a number that names no screen.
std::unique_ptr<MenuScreen> MakeStandInScreen(int index, RefManager* resources, Settings* settings,
                                              AppStateQueue* stateQueue, FrontEnd* frontEnd);
