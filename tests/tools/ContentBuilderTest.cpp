#include "tools/content/Modules.h"

#include "app/BitmapFont.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace
{
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

// Builds the whole sample content twice: its own ctest entry with a longer limit (tests/CMakeLists.txt).
TEST(ContentBuilderRepeatTest, TwoRunsGiveTheSameFiles)
{
    TempFolder first, second;
    content::ContentTree a(first.Path()), b(second.Path());
    content::BuildAllContent(a);
    content::BuildAllContent(b);
    for (const std::string& error : a.Errors())
        ADD_FAILURE() << error;
    ASSERT_TRUE(a.Ok());
    ASSERT_EQ(a.Names(), b.Names());
    for (const std::string& name : a.Names())
    {
        SCOPED_TRACE(name);
        const auto bytes = FileBytes(first.Path() + name);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, FileBytes(second.Path() + name));
    }
}

TEST(ContentBuilderTest, AWriterThatRefusedALineFailsTheTreeAndWritesNothing)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    formats::BlockTextWriter blocks;
    blocks.Open("ITEM").Line("NAME", "Short:Sword").Close();
    ASSERT_FALSE(blocks.Ok());
    EXPECT_FALSE(tree.WriteText("ITEMS/items.dat", blocks));
    EXPECT_FALSE(tree.Ok());
    EXPECT_TRUE(FileBytes(folder.Path() + "ITEMS/items.dat").empty());
    formats::AnimationListWriter list;
    list.Key("WALK", 0, "FOOT:STEP");
    ASSERT_FALSE(list.Ok());
    EXPECT_FALSE(tree.WriteText("MONSTERS/RAT/animation.dat", list));
    EXPECT_EQ(tree.Errors().size(), 2u);

    formats::BlockTextWriter good;
    good.Open("ITEM").Line("NAME", "Short Sword").Close();
    content::ContentTree clean(folder.Path());
    EXPECT_TRUE(clean.WriteText("ITEMS/good.dat", good));
    EXPECT_TRUE(clean.Ok());
    EXPECT_EQ(FileBytes(folder.Path() + "ITEMS/good.dat").size(), good.Str().size());
}

TEST(ContentBuilderTest, TheCommandLineNamesOneFolderAndNoOption)
{
    struct Case
    {
        std::vector<const char*> args;
        std::string folder;
    };
    const Case cases[] = {
        {{"contentgen", "build/game"}, "build/game"},
        {{"contentgen", "--help"}, ""},
        {{"contentgen", "-o"}, ""},
        {{"contentgen", ""}, ""},
        {{"contentgen"}, ""},
        {{"contentgen", "a", "b"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        EXPECT_EQ(content::ContentOutputFolder(static_cast<int>(c.args.size()), c.args.data()), c.folder);
    }
}

TEST(ContentBuilderTest, MakesTheFilesTheGameAsksFor)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildAllContent(tree);
    ASSERT_TRUE(tree.Ok());
    const char* expected[] = {"FONT/font.ini",        "FONT/font.png",         "FONT/fonta.png",
                              "PROPS/crate.mdl",      "PROPS/CHEST/chest.ams", "PROPS/CHEST/animation.dat",
                              "MONSTERS/RAT/rat.sms", "MONSTERS/RAT/walk.clp", "MONSTERS/RAT/animation.dat",
                              "TOWN/town.scn",        "TOWN/town.col",         "TOWN/splash.scn",
                              "SOUNDS/UI/click.wav",  "PARTICLES/spark.png",   "PARTICLES/smoke.png",
                              "PARTICLES/flare.png",  "MENUS/popup.png",       "MENUS/popup2.png",
                              "MENUS/popup3.png",     "MENUS/buttons.png",     "MENUS/buttonsa.png"};
    for (const char* name : expected)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(tree.Names().begin(), tree.Names().end(), name), tree.Names().end());
    }
    const std::string portalLoop = "SOUNDS/SPELLS/portalloop.wav";
    EXPECT_NE(std::find(tree.Names().begin(), tree.Names().end(), portalLoop), tree.Names().end());

    // The font's metrics cover the printable characters, and the pictures are the 16 x 16
    // grid the layout divides by.
    BitmapFont font;
    font.LoadMetrics(folder.Path() + "FONT/font.ini");
    EXPECT_GT(font.glyphWidths['A' - 32], 5u);
    EXPECT_EQ(font.glyphWidths['A' - 32], font.glyphWidths['A' - 32 + 128]);
    EXPECT_GT(font.glyphWidths['W' - 32], font.glyphWidths['i' - 32]);
    for (const char* name : {"FONT/font.png", "FONT/fonta.png", "FONT/font2.png"})
    {
        SCOPED_TRACE(name);
        const auto bytes = FileBytes(folder.Path() + name);
        Image image;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
        EXPECT_EQ(image.width, 512u);
        EXPECT_EQ(image.height, 512u);
    }
    // The second glyph set shares the coverage, so its plain glyphs are the first set's in another colour.
    const auto decode = [&](const char* name)
    {
        const auto bytes = FileBytes(folder.Path() + name);
        Image image;
        EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
        return image;
    };
    const Image first = decode("FONT/font.png");
    const Image second = decode("FONT/font2.png");
    const Image coverage = decode("FONT/fonta.png");
    int inked = 0, recoloured = 0;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 32; x < 64; ++x)
            if (((coverage.At(x, y) >> 8) & 0xFF) > 200)
            {
                ++inked;
                if ((first.At(x, y) & 0xFFFFFF) != (second.At(x, y) & 0xFFFFFF))
                    ++recoloured;
            }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(recoloured, inked);
}

// The readers take a sound that is not there for silence, so a template naming one the sound module never
// made would go unheard (and be looked for on disk at every creature made) without a word.
TEST(ContentBuilderTest, EverySoundTheDataFilesNameIsMade)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildAllContent(tree);
    ASSERT_TRUE(tree.Ok());
    const auto lower = [](std::string s)
    {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    };
    std::set<std::string> made;
    for (const std::string& name : tree.Names())
        made.insert(lower(name));
    const std::regex sound(R"(SOUNDS[/\\][^\s:,"<>]+\.(wav|ogg))", std::regex::icase);
    size_t named = 0;
    for (const std::string& name : tree.Names())
    {
        if (!lower(name).ends_with(".dat"))
            continue;
        const auto bytes = FileBytes(folder.Path() + name);
        const std::string text(bytes.begin(), bytes.end());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), sound); it != std::sregex_iterator();
             ++it)
        {
            ++named;
            EXPECT_TRUE(made.contains(lower(it->str()))) << name << " names " << it->str();
        }
    }
    EXPECT_GT(named, 40u);
}

TEST(ContentBuilderTest, FontGlyphsSitInTheBandTheTextLayoutReads)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildAllContent(tree);
    ASSERT_TRUE(tree.Ok());
    BitmapFont font;
    font.LoadMetrics(folder.Path() + "FONT/font.ini");
    const auto bytes = FileBytes(folder.Path() + "FONT/fonta.png");
    Image coverage;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), coverage));
    ASSERT_EQ(coverage.width, 512u);
    constexpr int kCell = 32;
    // A glyph is read from its cell's middle, as wide as its advance; ink outside that band (a pixel of
    // overhang aside) would never be seen, and the neighbouring band would show it instead.
    for (const char c : {'A', 'F', 'P', 'S', 'W', 'i', '0', '7', ':', '.'})
    {
        SCOPED_TRACE(std::string(1, c));
        const int index = c - 32;
        const int width = static_cast<int>(font.glyphWidths[index]);
        ASSERT_GT(width, 0);
        const double left = (index % 16) * kCell + kCell / 2.0 - width / 2.0 - 1.5;
        const double right = (index % 16) * kCell + kCell / 2.0 + width / 2.0 + 1.5;
        int inked = 0;
        for (int y = (index / 16) * kCell; y < (index / 16 + 1) * kCell; ++y)
            for (int x = (index % 16) * kCell; x < (index % 16 + 1) * kCell; ++x)
            {
                if (((coverage.At(x, y) >> 8) & 0xFF) < 64)
                    continue;
                ++inked;
                EXPECT_TRUE(x >= left && x + 1 <= right) << "ink at column " << x - (index % 16) * kCell;
            }
        EXPECT_GT(inked, 0);
    }
}

TEST(ContentBuilderTest, MenuArtIsKeyedOutsideItsPanelsAndCutWhereTheWindowsReadIt)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildMenuContent(tree);
    ASSERT_TRUE(tree.Ok());
    const auto decode = [&](const char* name)
    {
        const auto bytes = FileBytes(folder.Path() + name);
        Image image;
        EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), image)) << name;
        return image;
    };
    const struct
    {
        const char* name;
        uint32_t width, height;
    } frames[] = {
        {"MENUS/popup.png", 512, 256}, {"MENUS/popup2.png", 256, 512}, {"MENUS/popup3.png", 512, 512}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        const Image image = decode(frame.name);
        ASSERT_EQ(image.width, frame.width);
        ASSERT_EQ(image.height, frame.height);
        // The windows key their frames on opaque magenta: the rounded corners vanish, the panel stays.
        EXPECT_EQ(image.At(0, 0), 0xFFFF00FFu);
        EXPECT_EQ(image.At(frame.width - 1, frame.height - 1), 0xFFFF00FFu);
        for (uint32_t y = 0; y < frame.height; y += 7)
            for (uint32_t x = 24; x < frame.width - 24; x += 7)
                ASSERT_NE(image.At(x, y), 0xFFFF00FFu) << x << "," << y;
    }

    // Coverage where each button's rectangle lies, none between or beside them.
    const Image coverage = decode("MENUS/buttonsa.png");
    const Image buttons = decode("MENUS/buttons.png");
    ASSERT_EQ(coverage.width, 256u);
    const auto green = [&](uint32_t x, uint32_t y) { return (coverage.At(x, y) >> 8) & 0xFF; };
    const auto red = [&](uint32_t x, uint32_t y) { return (buttons.At(x, y) >> 16) & 0xFF; };
    const struct
    {
        uint32_t left, top, width;
    } rects[] = {{0, 0, 256}, {0, 49, 256}, {108, 97, 148}, {108, 145, 148}};
    for (const auto& rect : rects)
    {
        SCOPED_TRACE(rect.top);
        EXPECT_EQ(green(rect.left + rect.width / 2, rect.top + 24), 255u);
        EXPECT_EQ(green(rect.left + 12, rect.top + 4), 255u);
        EXPECT_EQ(green(rect.left, rect.top), 0u);
    }
    EXPECT_EQ(green(128, 48), 0u);
    EXPECT_EQ(green(50, 120), 0u);
    EXPECT_EQ(green(50, 220), 0u);
    // The tip window's check box, empty and ticked, in the row below the buttons: the tick is gold.
    EXPECT_EQ(green(145, 219), 255u);
    EXPECT_EQ(green(216, 219), 255u);
    EXPECT_EQ(green(111, 196), 0u);
    EXPECT_GT(red(209, 224), red(138, 224) + 100);
    // The load screen's row frames, plain and lit, and its arrows: each head covered along its middle, open
    // at its tip's corners; the lit frame is the golden one.
    EXPECT_GT(green(14, 111), 0u);
    EXPECT_GT(green(40, 111), 0u);
    EXPECT_EQ(green(27, 111), 0u);
    EXPECT_GT(red(40, 102), red(14, 102) + 80);
    for (const uint32_t top : {151u, 203u})
    {
        EXPECT_EQ(green(27, top + 30), 255u);
        EXPECT_EQ(green(2, top + 8), 0u);
        EXPECT_EQ(green(80, top + 20), 255u);
        EXPECT_EQ(green(56, top + 44), 0u);
    }

    // The pointers: an arrow from the top-left corner, see-through beside it.
    for (const char* pointer : {"MENUS/pointeralpha.png", "MENUS/pointerselectalpha.png"})
    {
        SCOPED_TRACE(pointer);
        const Image alpha = decode(pointer);
        ASSERT_EQ(alpha.width, 48u);
        ASSERT_EQ(alpha.height, 48u);
        EXPECT_EQ((alpha.At(4, 12) >> 8) & 0xFF, 255u);
        EXPECT_EQ((alpha.At(40, 4) >> 8) & 0xFF, 0u);
        EXPECT_EQ((alpha.At(4, 46) >> 8) & 0xFF, 0u);
    }
    // The hover form above each button is the brighter one.
    EXPECT_GT(red(128, 24), red(128, 73));
    EXPECT_GT(red(182, 121), red(182, 169));
}

TEST(ContentBuilderTest, ItemWindowArtHasItsWellsWhereTheWindowsPutTheirSlotsAndMarksSeeThroughAroundThem)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildInventoryArtContent(tree);
    // The item windows cut their Close button from the heads-up bar's sheet.
    content::BuildHudContent(tree);
    ASSERT_TRUE(tree.Ok());
    const auto decode = [&](const std::string& name)
    {
        const auto bytes = FileBytes(folder.Path() + name);
        Image image;
        EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), image)) << name;
        return image;
    };
    const auto brightness = [](uint32_t argb)
    { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); };
    // Points of each panel, from its own top-left corner: a well (a slot or a cell) is darker than the stone
    // between them, and the rounded corners are keyed out.
    const struct
    {
        const char* stem;
        int wellX, wellY, stoneX, stoneY;
    } panels[] = {
        {"inventory", 212 + 48, 53 + 48, 180, 120},              // the helmet's well, the stone beside it
        {"inventory", 15 + 24, 378 + 24, 250, 360},              // the first cell, the stone above the grid
        {"petinventory", 149 + 24, 128 + 24, 120, 140},          // a ring, the stone left of it
        {"sell", 13 + 48 * 9 + 24, 41 + 48 * 10 + 24, 250, 600}, // the last cell, the stone below the grid
    };
    for (const auto& p : panels)
    {
        SCOPED_TRACE(p.stem);
        const auto part = [&](int y) -> std::pair<Image, int>
        {
            const std::string base = std::string("MENUS/") + p.stem;
            if (y < 256)
                return {decode(base + "top.png"), y};
            if (y < 512)
                return {decode(base + "center.png"), y - 256};
            return {decode(base + "bottom.png"), y - 512};
        };
        const auto [wellPart, wellY] = part(p.wellY);
        const auto [stonePart, stoneY] = part(p.stoneY);
        EXPECT_LT(brightness(wellPart.At(p.wellX, wellY)) + 20, brightness(stonePart.At(p.stoneX, stoneY)));
        const Image top = decode(std::string("MENUS/") + p.stem + "top.png");
        ASSERT_EQ(top.width, 512u);
        ASSERT_EQ(top.height, 256u);
        EXPECT_EQ(top.At(0, 0), 0xFFFF00FFu);
        EXPECT_EQ(decode(std::string("MENUS/") + p.stem + "bottom.png").height, 128u);
    }
    // Each mark covers its middle and leaves its corner clear, at the size the windows draw it.
    const struct
    {
        const char* alpha;
        uint32_t width, height;
        uint32_t insideX, insideY;
    } marks[] = {{"MENUS/socketa.png", 48, 48, 24, 24},      {"MENUS/questitema.png", 32, 32, 16, 10},
                 {"MENUS/stara.png", 32, 32, 16, 17},        {"MENUS/swordicona.png", 48, 144, 24, 60},
                 {"MENUS/shieldicona.png", 96, 144, 48, 60}, {"MENUS/belticona.png", 96, 48, 20, 24},
                 {"MENUS/uibuttonsa.png", 256, 256, 26, 77}};
    for (const auto& m : marks)
    {
        SCOPED_TRACE(m.alpha);
        const Image alpha = decode(m.alpha);
        ASSERT_EQ(alpha.width, m.width);
        ASSERT_EQ(alpha.height, m.height);
        EXPECT_GT((alpha.At(m.insideX, m.insideY) >> 8) & 0xFF, 60u);
        EXPECT_EQ((alpha.At(0, 0) >> 8) & 0xFF, 0u);
    }
}
