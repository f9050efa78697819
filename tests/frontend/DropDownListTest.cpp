/*
 * Checks a drop-down list's geometry, its late building of items and its answers to clicks, on a
 * recording device whose log shows what was drawn. Items added to the list become buttons only at
 * the end of the next Render while it is open, so a test must render before it measures or clicks
 * them. The expected coordinates all follow from the one layout set in the fixture.
 */
#include "frontend/DropDownList.h"

#include "FrontEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
class DropDownListTest : public ::testing::Test
{
  protected:
    // The box covers x 100 to 356 and y 200 to 217. Items start at 217 and take 20 each, and the
    // bottom cap adds 17 below them.
    DropDownListTest()
    {
        layout.x = 100;
        layout.y = 200;
        layout.width = 256;
        layout.boxHeight = 17;
        layout.bottomHeight = 17;
        layout.itemHeight = 20;
        layout.captionScale = 0.75f;
        layout.captionOffsetX = 25;
        list = std::make_unique<DropDownList>(f.device, nullptr, f.FontTexture(), f.Font(), layout);
    }

    // The draw calls one Render of the list makes.
    int DrawsOfOneRender()
    {
        // The log is emptied first, so the count holds this Render's calls and none from earlier
        // draws or from building the list.
        f.device->ClearLog();
        list->Render(f.device);
        const std::vector<std::string>& log = f.device->GetLog();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [](const std::string& line) { return line.rfind("Draw", 0) == 0; }));
    }

    // Declared before the list because members are destroyed in reverse order: the list is built
    // on this fixture's device and font and must go first.
    FrontEndFixture f;
    DropDownLayout layout;
    std::unique_ptr<DropDownList> list;
};

// With no items the body is still 1 high, from 217 to 218. The last row that counts as inside is
// 234, which is 200 + 17 + 17.
TEST_F(DropDownListTest, AnEmptyOpenListIsTheBoxAndItsBottomCap)
{
    list->open = true;
    list->Render(f.device);
    EXPECT_FLOAT_EQ(list->GetBodyImage().GetY(), 217.0f);
    EXPECT_FLOAT_EQ(list->GetBodyImage().GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(list->GetBottomImage().GetY(), 218.0f);
    // Borders included, as floats.
    const struct
    {
        MousePoint point;
        bool inside;
    } cases[] = {{{100, 200}, true},  {{356, 234}, true}, {{357, 220}, false},
                 {{200, 235}, false}, {{99, 210}, false}, {{200, 199}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(list->HitTest(c.point), c.inside);
    }
    list->open = false;
    EXPECT_FALSE(list->HitTest({200, 210}));
}

TEST_F(DropDownListTest, ItemsAreLaidOutAtTheEndOfTheDrawAfterTheyWereAdded)
{
    list->AddItem("640 x 480", 0);
    list->open = true;
    // A closed list draws nothing and builds nothing.
    list->open = false;
    EXPECT_EQ(DrawsOfOneRender(), 0);
    EXPECT_TRUE(list->NeedsRebuild());
    list->open = true;
    // This draw shows the old layout (the three parts, no item) and builds the items after it.
    EXPECT_EQ(DrawsOfOneRender(), 3);
    EXPECT_FALSE(list->NeedsRebuild());
    const int withOneItem = DrawsOfOneRender();
    EXPECT_GT(withOneItem, 3);

    list->AddItem("800 x 600", 1);
    list->AddItem("1024 x 768", 2);
    // The two new items do not show yet: this draw still has one item and builds the other two
    // when it is done.
    EXPECT_EQ(DrawsOfOneRender(), withOneItem);
    EXPECT_GT(DrawsOfOneRender(), withOneItem);
    // Three items of 20 make 60, so the cap starts at 217 + 60 = 277 and the last row inside is
    // 277 + 17 = 294.
    EXPECT_FLOAT_EQ(list->GetBodyImage().GetHeight(), 60.0f);
    EXPECT_FLOAT_EQ(list->GetBottomImage().GetY(), 277.0f);
    EXPECT_TRUE(list->HitTest({200, 294}));
    EXPECT_FALSE(list->HitTest({200, 295}));

    // Top to bottom in the order added, one step apart and one unit shorter than the step; the head of the
    // list is the item added last.
    std::vector<std::pair<int, float>> buttons;
    for (auto* node = list->GetItemButtons().Head(); node; node = node->next)
    {
        EXPECT_FLOAT_EQ(node->element->GetHeight(), 19.0f);
        EXPECT_FLOAT_EQ(node->element->GetX(), 100.0f);
        buttons.emplace_back(node->element->id, node->element->GetY());
    }
    EXPECT_EQ(buttons, (std::vector<std::pair<int, float>>{{2, 257.0f}, {1, 237.0f}, {0, 217.0f}}));
}

TEST_F(DropDownListTest, AClickAnswersTheValueOfTheItemUnderIt)
{
    list->AddItem("Off", 10);
    list->AddItem("On", 20);
    list->AddItem("Also on", 20);
    list->open = true;
    // Builds the item buttons; before this draw there is nothing for a click to hit.
    list->Render(f.device);
    // The first button covers 217 up to but not including 236 and the second starts at 237, so 236
    // hits neither. The answer is the item's value, not its place, so two items may give the same
    // one; -1 means no item was pressed.
    const struct
    {
        const char* name;
        MousePoint point;
        bool pressed;
        int answer;
    } cases[] = {
        {"first item", {150, 220}, true, 10},
        {"second item", {150, 240}, true, 20},
        {"third item, the same value", {150, 260}, true, 20},
        {"the gap below an item", {150, 236}, true, -1},
        {"the box", {150, 205}, true, -1},
        {"the bottom cap", {150, 285}, true, -1},
        {"no press", {150, 220}, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list->HandleClick(c.point, c.pressed), c.answer);
        // Choosing an item does not close the list by itself.
        EXPECT_TRUE(list->open);
    }
    list->open = false;
    EXPECT_EQ(list->HandleClick({150, 220}, true), -1);
}
} // namespace
