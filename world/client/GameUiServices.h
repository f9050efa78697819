#pragma once

// What the running game asks of the in-game interface: the interface owns the windows, dialogs, cursor and
// quick slots and sits a floor above the game, so the game reaches it only through this face, which the
// interface implements. One method per call the running game makes, under the interface's own names; the
// interface in turn sees the level and the characters directly.
class GameUiServices
{
  public:
    virtual ~GameUiServices() = default;
};
