/*
 * Exercises a popup that asks a question with two buttons: how the height of its message picks one
 * of two layouts, which points count as over it in each layout, and what a new showing resets.
 * Show does the work of laying out the widgets, so the tests call it first and then read those
 * widgets, or place the pointer and ask IsMouseOver or ClickedButton. One dialog is shown
 * repeatedly within a test, so each Show must leave nothing over from the layout before it.
 */
#include "ui/ConfirmDialog.h"

#include "WindowFixture.h"
#include "platform/core/WindowMessages.h"

#include <gtest/gtest.h>

namespace
{
class ConfirmDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dialog = std::make_unique<ConfirmDialog>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        // Starts the count after construction, so that the clicks counted in the last test are its
        // own.
        f.sound.ClearCalls();
    }

    // Declared before the dialog, which holds on to its device, cache, settings and queue, and
    // therefore destroyed after it.
    WindowFixture f;
    std::unique_ptr<ConfirmDialog> dialog;
};

TEST_F(ConfirmDialogTest, TheMessageHeightPicksTheSmallOrTheTallPopup)
{
    struct Case
    {
        const char* name;
        std::string text;
        float scale;
        bool tall;
        // Three lines give 32 + 24 + 24 = 80, which still fits the small popup; a fourth gives 104
        // and needs the tall one. At scale 2 two lines measure (32 + 24) * 2 = 112. The wrapped
        // text also reaches 104, so its four words take a line each.
        float textHeight;
    };
    // A line is 32 high at scale 1 and each further one 24 lower.
    const Case cases[] = {
        {"one line", "Really?", 1.0f, false, 32},
        {"exactly 80 units", "one\ntwo\nthree", 1.0f, false, 80},
        {"a fourth line", "a\nb\nc\nd", 1.0f, true, 104},
        {"two lines at double scale", "big\ntext", 2.0f, true, 112},
        {"wrapped past 490 units",
         std::string(30, 'w') + " " + std::string(30, 'w') + " " + std::string(30, 'w') + " " +
             std::string(30, 'w'),
         1.0f, true, 104},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dialog->Show(f.device, c.text, "Yes", 26, "No", 27, c.scale);
        EXPECT_TRUE(dialog->open);
        EXPECT_EQ(dialog->tall, c.tall);
        EXPECT_FLOAT_EQ(dialog->messageLabel->GetTextHeight(), c.textHeight);
        EXPECT_EQ(dialog->firstButton->GetY(), c.tall ? 588.0f : 460.0f);
        EXPECT_EQ(dialog->secondButton->GetY(), c.tall ? 588.0f : 460.0f);
        EXPECT_EQ(dialog->firstButton->GetX(), 424.0f);
        EXPECT_EQ(dialog->secondButton->GetX(), 600.0f);
        EXPECT_EQ(dialog->frameImage->GetHeight(), c.tall ? 512.0f : 256.0f);
        EXPECT_EQ(dialog->frameImage->material,
                  FromId<Material>(c.tall ? dialog->tallFrameTexture : dialog->smallFrameTexture));
        // The tall layout centres the message on the screen's middle.
        EXPECT_FLOAT_EQ(dialog->messageLabel->GetY(), c.tall ? 384.0f - c.textHeight / 2 : 300.0f);
        EXPECT_EQ(dialog->messageLabel->GetX(), 512.0f);
    }
}

TEST_F(ConfirmDialogTest, TheTallPopupReachesFurtherDown)
{
    // Both popups span x 256 to 768. The small one reaches from y 256 to 512 and the tall one from
    // 128 to 640, edges included, so 640 is inside and 641 is not.
    const struct
    {
        MousePoint cursor;
        bool small, tall;
    } cases[] = {{{512, 600}, false, true},  {{512, 512}, true, true},  {{512, 640}, false, true},
                 {{512, 641}, false, false}, {{256, 128}, false, true}, {{255, 384}, false, false},
                 {{768, 300}, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        WindowFixture::PointAt(*dialog, c.cursor.x, c.cursor.y);
        dialog->Show(f.device, "Short", "Yes", 26, "No", 27, 1.0f);
        WindowFixture::PointAt(*dialog, c.cursor.x, c.cursor.y);
        EXPECT_EQ(dialog->IsMouseOver(), c.small);
        // The pointer is not placed again after this Show, so its position has to survive the
        // clearing of the input.
        dialog->Show(f.device, "1\n2\n3\n4\n5", "Yes", 26, "No", 27, 1.0f);
        EXPECT_EQ(dialog->IsMouseOver(), c.tall);
    }
    // The last point was over the tall popup, so the closed state alone must turn the answer to
    // false.
    dialog->open = false;
    EXPECT_FALSE(dialog->IsMouseOver());
}

TEST_F(ConfirmDialogTest, ShowClearsTheDialogsInputAndGivesTheButtonsTheirCaptionsAndIds)
{
    dialog->open = true;
    dialog->KeyEvent(msg::kKeyDown, 'Y');
    dialog->MouseEvent(msg::kLButtonDown, 0);
    dialog->MouseEvent(msg::kRButtonDblClk, 0);
    // The wheel's turn travels in the high 16 bits of the parameter; 120 is one notch.
    dialog->MouseEvent(msg::kMouseWheel, static_cast<WParam>(120) << 16);
    dialog->Show(f.device, "Really delete \bHero\b forever?", "Delete", 2, "Cancel", 3, 1.0f);
    EXPECT_FALSE(dialog->keyboard.IsHeld('Y'));
    EXPECT_FALSE(dialog->keyboard.WasPressed('Y'));
    EXPECT_FALSE(dialog->mouse.IsHeld(0));
    EXPECT_FALSE(dialog->mouse.WasDoubleClicked(1));
    EXPECT_EQ(dialog->mouse.wheelDelta, 0);
    EXPECT_EQ(dialog->firstButton->GetCaption()->GetText(), "Delete");
    EXPECT_EQ(dialog->firstButton->GetHoverCaption()->GetText(), "Delete");
    EXPECT_TRUE(dialog->firstButton->GetCaption()->IsHighlighted());
    EXPECT_FALSE(dialog->firstButton->GetHoverCaption()->IsHighlighted());
    EXPECT_EQ(dialog->secondButton->GetCaption()->GetText(), "Cancel");

    // The top left corner of the first button, which already counts as a hit.
    WindowFixture::PointAt(*dialog, 424, 460);
    EXPECT_EQ(dialog->ClickedButton(true), 2);
    WindowFixture::PointAt(*dialog, 600, 470);
    EXPECT_EQ(dialog->ClickedButton(true), 3);
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 2);
    // Answering keeps it open until whoever asked closes it.
    EXPECT_TRUE(dialog->open);
}
} // namespace
