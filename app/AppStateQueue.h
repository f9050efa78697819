#pragma once

#include <deque>

class DownloadQueue;

// The application's current state and a first-in first-out list of timed
// transitions. Nothing changes the state directly: screens, windows and the game
// push a transition here and the application applies them one per frame, so a
// state change requested mid-frame never lands under the feet of the code that
// is still running that frame.
class AppStateQueue
{
  public:
    // Application states in use.
    static constexpr int kStateNone = 0;
    static constexpr int kStateEnterMenus = 3;
    static constexpr int kStateMenus = 5;
    static constexpr int kStateStartGame = 7;
    static constexpr int kStateGame = 8;
    static constexpr int kStateLeaveGame = 9;
    static constexpr int kStateQuit = 11;

    // Parameter carried by every transition that names no front-end screen.
    static constexpr int kDefaultParameter = 15;

    AppStateQueue() = default;

    void Push(int state, float countdown);
    void PushWithValues(int state, int parameter, float countdown);

    // Asks for a front-end screen: from a running game it has to pass through
    // leaving the game, everywhere else through entering the menus.
    void RequestMenu(int screen, float countdown);

    // Counts the first pending transition down and applies it when its time is
    // up; at most one transition per call.
    void Update(float seconds);

    int PendingCount() const { return static_cast<int>(states.size()); }

    // Borrowed; ticked first by every Update when attached. The program attaches none.
    DownloadQueue* downloads = nullptr;

    int currentState = kStateNone;
    int currentParameter = kDefaultParameter;

  private:
    // Parallel lists: entry i of each is one pending transition.
    std::deque<float> countdowns;
    std::deque<int> states;
    std::deque<int> parameters;
};
