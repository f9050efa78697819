/*
 * Checks the tip window: the layout it picks for a text, the check box that turns tips on and off,
 * and the button that closes it. The window is stepped directly, with a GameUI passed in as its
 * owner, because closing the tip reaches back into the owner and clears its held keys. The check
 * box writes to the settings shared by the fixture, and its picture is verified through the
 * texture coordinates of its vertices.
 */
#include "ui/TipWindow.h"

#include "WindowFixture.h"
#include "app/Material.h"
#include "platform/core/WindowMessages.h"
#include "support/WidgetFixture.h"
#include "ui/GameUI.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class TipWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Tips are switched on before the window is built, so the check box test starts from a
        // known 1.
        f.settings.SetInt(IntSetting::ShowTips, 1);
        tip = std::make_unique<TipWindow>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        owner =
            std::make_unique<GameUI>(f.device, f.cache.get(), &f.settings, nullptr, nullptr, &f.stateQueue);
    }

    void PressAt(int x, int y)
    {
        WindowFixture::PointAt(*tip, x, y);
        tip->MouseEvent(msg::kLButtonDown, 0);
        // A key the owner holds tells whether it was made to forget its input.
        owner->keyboard.held['Z'] = 1;
        // The step runs between button down and button up, so it sees the button held, and it gets
        // the owner whose keys it may clear.
        tip->Step({nullptr, 0.0f, owner.get()});
        tip->MouseEvent(msg::kLButtonUp, 0);
    }

    // Tells about the latest PressAt, which sets the key again before its step.
    bool OwnerForgotItsInput() const { return owner->keyboard.held['Z'] == 0; }

    TextureRect Rect(float left, float top, float right, float bottom) const
    {
        return TexelRect(FromId<Material>(tip->buttonsTexture), left, top, right, bottom);
    }

    static void ExpectRect(const UiButton& button, const TextureRect& rect)
    {
        const std::vector<WidgetVertex> quad = VerticesOf(button.GetVertexBuffer());
        ASSERT_EQ(quad.size(), 4u);
        // The smallest and largest coordinates are gathered, so the order of the four corners does
        // not matter. Starting at 1 and 0 works because texture coordinates inside the picture lie
        // between them.
        float minU = 1, minV = 1, maxU = 0, maxV = 0;
        for (const WidgetVertex& v : quad)
        {
            minU = std::min(minU, v.u);
            minV = std::min(minV, v.v);
            maxU = std::max(maxU, v.u);
            maxV = std::max(maxV, v.v);
        }
        EXPECT_FLOAT_EQ(minU, rect.u0);
        EXPECT_FLOAT_EQ(minV, rect.v0);
        EXPECT_FLOAT_EQ(maxU, rect.u1);
        EXPECT_FLOAT_EQ(maxV, rect.v1);
    }

    // Declared first and so destroyed last, since the owner and the tip are built with pointers
    // into it.
    WindowFixture f;
    std::unique_ptr<GameUI> owner;
    std::unique_ptr<TipWindow> tip;
};

TEST_F(TipWindowTest, TheTipsHeightPicksTheShortOrTheTallLayout)
{
    const struct
    {
        const char* name;
        std::string text;
        bool tall;
        float textY;
    } cases[] = {
        {"one line", "Press I for the inventory.", false, 300},
        {"exactly 80 units", "one\ntwo\nthree", false, 300},
        {"a fourth line", "a\nb\nc\nd", true, 384 - 52},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tip->Show(f.device, c.text);
        EXPECT_TRUE(tip->open);
        EXPECT_EQ(tip->tall, c.tall);
        EXPECT_FLOAT_EQ(tip->messageLabel->GetY(), c.textY);
        // The tall frame is 256 higher than the short one, and the button, check box and its label
        // all move down by half of that: 420 + 128 = 548, 460 + 128 = 588, 445 + 128 = 573.
        EXPECT_EQ(tip->doneButton->GetY(), c.tall ? 548.0f : 420.0f);
        EXPECT_EQ(tip->checkBox->GetX(), 690.0f);
        EXPECT_EQ(tip->checkBox->GetY(), c.tall ? 588.0f : 460.0f);
        EXPECT_EQ(tip->checkBoxLabel->GetY(), c.tall ? 573.0f : 445.0f);
        EXPECT_EQ(tip->frameImage->GetHeight(), c.tall ? 512.0f : 256.0f);
        EXPECT_EQ(tip->frameImage->material,
                  FromId<Material>(c.tall ? tip->tallFrameTexture : tip->smallFrameTexture));
        // The tall frame reaches up past y 130, while y 250 is still above the short one.
        WindowFixture::PointAt(*tip, 512, c.tall ? 130 : 250);
        EXPECT_EQ(tip->IsMouseOver(), c.tall);
    }
}

TEST_F(TipWindowTest, TheCheckBoxFlipsTheSettingAndItsArtTwiceBackToWhereTheyWere)
{
    tip->Show(f.device, "A tip.");
    ExpectRect(*tip->checkBox, Rect(182, 196, 251, 242));
    PressAt(690, 460);
    EXPECT_EQ(f.settings.GetInt(IntSetting::ShowTips), 0);
    ExpectRect(*tip->checkBox, Rect(111, 196, 180, 242));
    EXPECT_TRUE(tip->open);
    PressAt(690, 460);
    EXPECT_EQ(f.settings.GetInt(IntSetting::ShowTips), 1);
    ExpectRect(*tip->checkBox, Rect(182, 196, 251, 242));
    EXPECT_TRUE(tip->open);
    // Two clicks on the check box leave the owner's keys alone; the press on the done button below
    // closes the tip and clears them.
    EXPECT_FALSE(OwnerForgotItsInput());

    PressAt(512, 420);
    EXPECT_FALSE(tip->open);
    EXPECT_TRUE(OwnerForgotItsInput());
}
} // namespace
