/*
 * Exercises a button through its public calls and judges it by what it leaves behind: texture
 * corners in its vertex buffer, calls recorded by a fake sound library, and lines in the test
 * device's log. Pointer positions go in through the hit test or UpdateHover, and the hover state,
 * the quad, the sound count and the drawn caption must then agree. GetHoverState and GetShownState
 * are read separately, because the quad can lag behind when its buffer refuses a write. Counts and
 * logs accumulate, so they are cleared before each stretch that is measured from zero.
 */
#include "app/widgets/UiButton.h"

#include "support/DeviceLog.h"
#include "support/WidgetFixture.h"
#include "tests/support/FakeSoundLibrary.h"

#include <gtest/gtest.h>

namespace
{
// The three rectangles differ pairwise, so the texture corners read back from the buffer tell
// which one was written last.
const TextureRect kNormal{0.0f, 0.5f, 1.0f, 1.0f};
const TextureRect kHover{0.0f, 0.0f, 1.0f, 0.5f};
const TextureRect kOther{0.5f, 0.5f, 0.75f, 0.75f};

// Rebuilds the texture rectangle from two opposite corners of the quad: vertex 0 is the top-left
// and vertex 2 the bottom-right.
TextureRect QuadRect(const UiButton& button)
{
    const std::vector<WidgetVertex> quad = VerticesOf(button.GetVertexBuffer());
    return {quad[0].u, quad[0].v, quad[2].u, quad[2].v};
}

class UiButtonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed Init or load must stop the test here, since the hover and click checks depend
        // on real sample ids.
        ASSERT_TRUE(sound.Init(44100, 16, 0));
        hoverSample = IdOf(sound.LoadSample("hover.wav", false));
        clickSample = IdOf(sound.LoadSample("click.wav", false));
        // Init and the loads are calls too; clearing them lets the tests count from the first
        // button action.
        sound.ClearCalls();
    }

    // Builds the common button: 64 by 64, centred on (100, 100), so it spans 68 to 132 on both
    // axes, and answers with id 7. A sample id of 0 means no sound.
    std::unique_ptr<UiButton> Make(Material* material, ResourceId hover, ResourceId click)
    {
        return std::make_unique<UiButton>(f.device, material, hover, click, 100.0f, 100.0f, 64.0f, 64.0f,
                                          kNormal, kHover, kAnchorCentre, 7, kVirtualScreenWidth,
                                          kVirtualScreenHeight);
    }

    WidgetFixture f;
    FakeSoundLibrary sound;
    // Initialised from the fake, so it must stay declared after it; it is then also destroyed
    // first.
    ScopedSoundLibrary scoped{sound};
    ResourceId hoverSample = 0;
    ResourceId clickSample = 0;
};

TEST_F(UiButtonTest, HitRectangleExcludesOrIncludesItsEdges)
{
    struct Case
    {
        MousePoint point;
        bool inside;
        bool insideInclusive;
    };
    // The edges lie at 68 and 132. A point on them, such as (68, 100) or the corner (132, 132),
    // counts only in inclusive mode, while 67 and 133 are outside in both modes.
    const Case centred[] = {
        {{100, 100}, true, true},   {{69, 69}, true, true},    {{131, 131}, true, true},
        {{68, 100}, false, true},   {{132, 100}, false, true}, {{100, 68}, false, true},
        {{100, 132}, false, true},  {{132, 132}, false, true}, {{67, 100}, false, false},
        {{100, 133}, false, false},
    };
    auto button = Make(f.art, 0, 0);
    for (const Case& c : centred)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        button->inclusiveEdges = false;
        EXPECT_EQ(button->HitTest(c.point), c.inside);
        // A miss is reported as -1 rather than 0, so it cannot be confused with the button's id.
        EXPECT_EQ(button->HitId(c.point), c.inside ? 7 : -1);
        button->inclusiveEdges = true;
        EXPECT_EQ(button->HitTest(c.point), c.insideInclusive);
    }
    // With the top-left anchor the position is a corner: x runs from 10 to 40 and y from 20 to 60.
    // Edges are exclusive by default, hence (10, 30) and (40, 59) miss while (39, 59) hits. No
    // material is needed for hit testing.
    UiButton topLeft(f.device, nullptr, 10.0f, 20.0f, 30.0f, 40.0f, kNormal, kHover, kAnchorTopLeft, 3,
                     kVirtualScreenWidth, kVirtualScreenHeight);
    EXPECT_FALSE(topLeft.HitTest({10, 30}));
    EXPECT_TRUE(topLeft.HitTest({11, 21}));
    EXPECT_TRUE(topLeft.HitTest({39, 59}));
    EXPECT_FALSE(topLeft.HitTest({40, 59}));
    // The hit rectangle has to move with the button, so the old inside point (11, 21) must now
    // miss.
    topLeft.SetPosition(100.0f, 100.0f);
    EXPECT_TRUE(topLeft.HitTest({101, 101}));
    EXPECT_FALSE(topLeft.HitTest({11, 21}));
}

TEST_F(UiButtonTest, HoverSoundPlaysOncePerEntryAndSwapsTheQuad)
{
    auto button = Make(f.art, hoverSample, clickSample);
    // The play counts are running totals. Moving about inside leaves the total at 1, leaving at
    // (200, 200) adds nothing, and coming back raises it to 2.
    const struct
    {
        MousePoint point;
        int plays;
        int hoverState;
    } steps[] = {
        {{0, 0}, 0, 0},     {{100, 100}, 1, 1}, {{101, 100}, 1, 1},
        {{120, 120}, 1, 1}, {{200, 200}, 1, 0}, {{100, 100}, 2, 1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.point.x << "," << step.point.y);
        button->UpdateHover(step.point);
        EXPECT_EQ(sound.CountCalls("PlaySample"), step.plays);
        EXPECT_EQ(button->GetHoverState(), step.hoverState);
        EXPECT_EQ(button->GetShownState(), step.hoverState);
        EXPECT_EQ(QuadRect(*button), step.hoverState == 1 ? kHover : kNormal);
    }
    // The click is the third play overall, after the two entries.
    button->PlayClickSound();
    EXPECT_EQ(sound.CountCalls("PlaySample"), 3);
    // The click sample was loaded second.
    EXPECT_EQ(sound.LastCall("PlaySample")->args, std::vector<long long>{2});

    // Two entries and a click with both ids 0 must not reach PlaySample at all.
    auto silent = Make(f.art, 0, 0);
    sound.ClearCalls();
    silent->UpdateHover({100, 100});
    silent->UpdateHover({0, 0});
    silent->UpdateHover({100, 100});
    silent->PlayClickSound();
    EXPECT_EQ(sound.CountCalls("PlaySample"), 0);
}

TEST_F(UiButtonTest, ARectangleChangedWhileItIsNotShownWaitsForItsState)
{
    auto button = Make(f.art, 0, 0);
    // The normal rectangle is the one on show, so the change reaches the buffer at once without an
    // UpdateHover.
    button->SetNormalRect(kOther);
    EXPECT_EQ(QuadRect(*button), kOther);
    EXPECT_EQ(button->GetShownState(), 0);

    button->SetNormalRect(kNormal);
    button->UpdateHover({100, 100});
    // Changed while the hover quad is on show: the value is only stored, and the buffer takes it
    // when the pointer leaves.
    button->SetNormalRect(kOther);
    EXPECT_EQ(QuadRect(*button), kHover);
    button->UpdateHover({0, 0});
    EXPECT_EQ(QuadRect(*button), kOther);

    // The mirrored case. kNormal is used as the hover rectangle because it differs from both
    // kOther, now on show, and the earlier kHover.
    button->SetHoverRect(kNormal);
    EXPECT_EQ(QuadRect(*button), kOther);
    button->UpdateHover({100, 100});
    EXPECT_EQ(QuadRect(*button), kNormal);
}

TEST_F(UiButtonTest, AQuadThatCouldNotBeWrittenIsWrittenAtTheNextRefresh)
{
    auto button = Make(f.art, 0, 0);
    uint8_t* held = nullptr;
    // Holding the lock makes the button's own attempts to write the quad fail until Unlock below.
    ASSERT_EQ(button->GetVertexBuffer()->Lock(0, 0, &held, LockFlag::kNone), kResultOk);
    button->UpdateHover({100, 100});
    EXPECT_EQ(button->GetShownState(), 0);
    // Still marked as waiting for its write.
    button->SetNormalRect(kOther);
    // Shown state 2 means that neither quad is known to be in the buffer, unlike 0 for normal and
    // 1 for hover.
    EXPECT_EQ(button->GetShownState(), 2);
    button->GetVertexBuffer()->Unlock();

    // The pointer has not moved since the failed attempt, so this write comes from the pending
    // state and not from a new entry.
    button->UpdateHover({100, 100});
    EXPECT_EQ(button->GetShownState(), 1);
    EXPECT_EQ(QuadRect(*button), kHover);
    // The normal rectangle set during the lock was kept although it could not be written then.
    button->UpdateHover({0, 0});
    EXPECT_EQ(QuadRect(*button), kOther);
}

TEST_F(UiButtonTest, CaptionsAreReplacedAndTheHoverCaptionShowsWithTheHoverQuad)
{
    auto button = Make(nullptr, 0, 0);
    // Changing the text needs an existing caption; without one the call creates nothing.
    button->SetCaptionText(f.device, "nothing to set");
    EXPECT_EQ(button->GetCaption(), nullptr);
    button->SetCaption(f.device, "First", f.fontTexture, &f.font, 0, -15, 1, true, TextLabel::kAlignCentre,
                       kVirtualScreenWidth, kVirtualScreenHeight);
    // A second SetCaption replaces the first. Its offset (0, -15) is added to the button's
    // position, giving (100, 85).
    button->SetCaption(f.device, "Second", f.fontTexture, &f.font, 0, -15, 1, true, TextLabel::kAlignCentre,
                       kVirtualScreenWidth, kVirtualScreenHeight);
    ASSERT_NE(button->GetCaption(), nullptr);
    EXPECT_EQ(button->GetCaption()->GetText(), "Second");
    EXPECT_EQ(button->GetCaption()->GetX(), 100.0f);
    EXPECT_EQ(button->GetCaption()->GetY(), 85.0f);
    button->SetHoverCaption(f.device, "Over", f.fontTexture, &f.font, 2, -10, 1, false,
                            TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    // Both captions keep their offsets when the button moves: 300 - 15 = 285 and 200 + 2 = 202.
    button->SetPosition(200.0f, 300.0f);
    EXPECT_EQ(button->GetCaption()->GetY(), 285.0f);
    EXPECT_EQ(button->GetHoverCaption()->GetX(), 202.0f);

    // Without art the quad is never drawn, yet the caption is and the button still answers.
    const auto drawnLabel = [&]
    {
        f.device->ClearLog();
        button->Render(f.device);
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleFan"), 0u);
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawIndexedPrimitive"), 1u);
        // Just one label is drawn per Render, so the first stream source in the log names the
        // buffer of the caption that was chosen.
        for (const std::string& line : f.device->GetLog())
            if (line.rfind("SetStreamSource", 0) == 0)
                return line;
        return std::string();
    };
    const std::string caption =
        "SetStreamSource 0 " + f.device->ResourceTag(button->GetCaption()->GetVertexBuffer());
    const std::string hover =
        "SetStreamSource 0 " + f.device->ResourceTag(button->GetHoverCaption()->GetVertexBuffer());
    // rfind with position 0 is a starts-with test, which leaves any further values on the log line
    // out of the comparison.
    EXPECT_EQ(drawnLabel().rfind(caption, 0), 0u);
    button->UpdateHover({200, 300});
    EXPECT_EQ(button->HitId({200, 300}), 7);
    EXPECT_EQ(drawnLabel().rfind(hover, 0), 0u);
    button->SetCaptionText(f.device, "Third");
    EXPECT_EQ(button->GetCaption()->GetText(), "Third");
}

TEST_F(UiButtonTest, ArtIsDrawnAsOneFanAtTheButtonsPlace)
{
    auto button = Make(f.art, 0, 0);
    f.device->ClearLog();
    button->Render(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture 0"), 1u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleFan 0 2"), 1u);
    // Render leaves its view transform on the device. Local (0, 0) is the centre of a centred
    // quad, so it must land on the button's position.
    Matrix view;
    f.device->GetTransform(TransformType::View, view);
    const Vec2 centre = OnScreen(0, 0, view);
    EXPECT_FLOAT_EQ(centre.x, 100.0f);
    EXPECT_FLOAT_EQ(centre.y, 100.0f);
    f.device->ClearLog();
    button->RenderUntextured(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture"), 0u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleFan 0 2"), 1u);

    // Set only now, because the first button needed its buffer. Without a quad buffer Render draws
    // nothing, the caption included, but hit testing uses the stored rectangle and still returns
    // 7.
    f.device->refuseBuffers = true;
    auto withoutBuffer = Make(f.art, 0, 0);
    withoutBuffer->SetCaption(f.device, "Hidden", f.fontTexture, &f.font, 0, 0, 1, false, 0,
                              kVirtualScreenWidth, kVirtualScreenHeight);
    f.device->ClearLog();
    withoutBuffer->Render(f.device);
    withoutBuffer->UpdateHover({100, 100});
    EXPECT_TRUE(f.device->GetLog().empty());
    EXPECT_EQ(withoutBuffer->HitId({100, 100}), 7);
}
} // namespace
