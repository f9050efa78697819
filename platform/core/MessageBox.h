#pragma once

#include <string>

// The one way the game tells the player about a failure it cannot recover from quietly.
// It shows a modal box when there is a display and writes to stderr otherwise, so a
// headless run still says what went wrong.
void ShowMessageBox(const std::string& text, const std::string& title);

// How many times ShowMessageBox has been called since start or the last reset.
int MessageBoxCount();
void ResetMessageBoxCount();

// While a hook is set, ShowMessageBox passes the message to it instead of showing
// anything (tests count and read messages without a box blocking the run); nullptr
// restores normal display.
using MessageBoxHook = void (*)(const std::string& text, const std::string& title);
void SetMessageBoxHook(MessageBoxHook hook);
