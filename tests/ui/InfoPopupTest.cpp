/*
 * Checks that the height of a popup's message picks one of two layouts, that the hover test
 * follows the layout shown, and that a click on the button either closes the popup or only answers
 * its id. Show sets text, layout, button and id together, so a second Show leaves nothing of the
 * first. Clicks go through PressAt, which steps the popup with a GameUI as its owner, so that a
 * dismissal can be seen wiping the owner's input.
 */
#include "ui/InfoPopup.h"

#include "WindowFixture.h"
#include "app/Material.h"
#include "platform/core/WindowMessages.h"
#include "ui/GameUI.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class InfoPopupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        popup = std::make_unique<InfoPopup>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        owner =
            std::make_unique<GameUI>(f.device, f.cache.get(), &f.settings, nullptr, nullptr, &f.stateQueue);
        // Drops the calls recorded during construction, so that the later count of one PlaySample
        // covers only what the test itself caused.
        f.sound.ClearCalls();
    }

    // Step runs between button down and button up because the popup has to see the press while it
    // is held.
    void PressAt(int x, int y)
    {
        WindowFixture::PointAt(*popup, x, y);
        popup->MouseEvent(msg::kLButtonDown, 0);
        // A key the owner holds tells whether it was made to forget its input.
        owner->keyboard.held['Z'] = 1;
        popup->Step({nullptr, 0.0f, owner.get()});
        popup->MouseEvent(msg::kLButtonUp, 0);
    }

    bool OwnerForgotItsInput() const { return owner->keyboard.held['Z'] == 0; }

    // Declared first and so destroyed last: the popup and the owner are built on its device, cache
    // and settings.
    WindowFixture f;
    std::unique_ptr<InfoPopup> popup;
    std::unique_ptr<GameUI> owner;
};

// Lines of `count` rows: a line is 32 high and each further one 24 lower.
std::string Lines(int count)
{
    std::string text = "line";
    for (int i = 1; i < count; ++i)
        text += "\nline";
    return text;
}

TEST_F(InfoPopupTest, TheMessageHeightPicksTheFrameTheButtonRowAndTheTextPlace)
{
    // Up to 80 units the small frame is used and the text starts at y 300. Above that the text is
    // centred on y 384: four lines are 32 + 3 * 24 = 104 high and start at 384 - 52 = 332.
    const struct
    {
        const char* name;
        std::string text;
        bool tall;
        float textHeight, textY;
    } cases[] = {
        {"one line", "You have perished!", false, 32, 300},
        {"exactly 80 units", Lines(3), false, 80, 300},
        {"a fourth line", Lines(4), true, 104, 384 - 52},
        {"200 units", Lines(8), true, 200, 284},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        popup->Show(f.device, c.text, "OK", 26);
        EXPECT_TRUE(popup->open);
        EXPECT_EQ(popup->tall, c.tall);
        EXPECT_FLOAT_EQ(popup->messageLabel->GetTextHeight(), c.textHeight);
        EXPECT_FLOAT_EQ(popup->messageLabel->GetY(), c.textY);
        EXPECT_EQ(popup->messageLabel->GetX(), 512.0f);
        EXPECT_EQ(popup->button->GetX(), 512.0f);
        // The tall frame is 256 higher about the same centre, so the button row moves down by half
        // of that, from 460 to 588.
        EXPECT_EQ(popup->button->GetY(), c.tall ? 588.0f : 460.0f);
        EXPECT_EQ(popup->frameImage->GetWidth(), 512.0f);
        EXPECT_EQ(popup->frameImage->GetHeight(), c.tall ? 512.0f : 256.0f);
        EXPECT_EQ(popup->frameImage->material,
                  FromId<Material>(c.tall ? popup->tallFrameTexture : popup->smallFrameTexture));
    }
}

TEST_F(InfoPopupTest, TheCursorIsOverTheFrameOfTheLayoutShown)
{
    // Both frames span x 256 to 768, edges included. The small one covers y 256 to 512 and the
    // tall one ends at 640, so (500, 600) is over the tall one only.
    const struct
    {
        MousePoint cursor;
        bool small, tall;
    } cases[] = {{{256, 256}, true, true},  {{255, 300}, false, false}, {{500, 600}, false, true},
                 {{768, 512}, true, true},  {{769, 400}, false, false}, {{512, 640}, false, true},
                 {{512, 641}, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        WindowFixture::PointAt(*popup, c.cursor.x, c.cursor.y);
        popup->Show(f.device, "Short", "OK", 26);
        EXPECT_EQ(popup->IsMouseOver(), c.small);
        popup->Show(f.device, Lines(5), "OK", 26);
        EXPECT_EQ(popup->IsMouseOver(), c.tall);
    }
    popup->open = false;
    EXPECT_FALSE(popup->IsMouseOver());
}

TEST_F(InfoPopupTest, TheUsualButtonClosesThePopupAndEveryWindowForgetsTheClick)
{
    // A button already down when the popup opens must not count as a click on it, so Show has to
    // clear the held state.
    popup->MouseEvent(msg::kLButtonDown, 0);
    popup->Show(f.device, "Your pet is already in town!", "Done", -1);
    EXPECT_FALSE(popup->mouse.IsHeld(0));
    EXPECT_EQ(popup->button->id, InfoPopup::kDismiss);
    EXPECT_EQ(popup->button->GetCaption()->GetText(), "Done");
    EXPECT_EQ(popup->button->GetHoverCaption()->GetText(), "Done");
    std::string tooltip = "untouched";
    WindowFixture::PointAt(*popup, 512, 460);
    EXPECT_EQ(popup->HoveredTooltip(tooltip), InfoPopup::kDismiss);
    EXPECT_EQ(tooltip, "");

    // Off the button the click does nothing.
    PressAt(300, 300);
    EXPECT_TRUE(popup->open);
    EXPECT_FALSE(OwnerForgotItsInput());
    PressAt(512, 460);
    EXPECT_FALSE(popup->open);
    EXPECT_TRUE(OwnerForgotItsInput());
    // One call for both presses: the miss at (300, 300) made no sound.
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 1);
    EXPECT_FALSE(popup->mouse.WasPressed(0));
}

TEST_F(InfoPopupTest, AnotherIdAnswersWithoutClosingAndASecondShowReplacesEverything)
{
    popup->Show(f.device, "You have perished!", "OK", 7);
    WindowFixture::PointAt(*popup, 512, 460);
    EXPECT_EQ(popup->ClickedButton(true), 7);
    PressAt(512, 460);
    EXPECT_TRUE(popup->open);
    EXPECT_FALSE(OwnerForgotItsInput());

    popup->Show(f.device, Lines(6), "Fine", 12);
    EXPECT_TRUE(popup->tall);
    EXPECT_EQ(popup->button->id, 12);
    EXPECT_EQ(popup->button->GetCaption()->GetText(), "Fine");
    WindowFixture::PointAt(*popup, 512, 588);
    EXPECT_EQ(popup->ClickedButton(true), 12);
}
} // namespace
