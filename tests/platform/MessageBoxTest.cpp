/*
 * Sends message boxes to a recording hook and checks the text, the title and the running count,
 * which is process-wide and therefore reset first.
 */
#include "platform/core/MessageBox.h"

#include <gtest/gtest.h>

namespace
{
std::string g_lastText, g_lastTitle;
void Capture(const std::string& text, const std::string& title)
{
    g_lastText = text;
    g_lastTitle = title;
}
} // namespace

TEST(MessageBoxTest, HookReceivesMessagesAndEveryCallIsCounted)
{
    SetMessageBoxHook(Capture);
    ResetMessageBoxCount();
    ShowMessageBox("Settings enumeration is out of order!", "SETUP ERROR");
    ShowMessageBox("second", "T");
    EXPECT_EQ(2, MessageBoxCount());
    EXPECT_EQ("second", g_lastText);
    EXPECT_EQ("T", g_lastTitle);
    ResetMessageBoxCount();
    EXPECT_EQ(0, MessageBoxCount());
    // Detaches Capture so that later tests do not write into these strings.
    SetMessageBoxHook(nullptr);
}
