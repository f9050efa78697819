// The initial load on sample content: the first start clears the stale caches, compresses every picture
// once with a progress frame after each and stores the data version; the next start finds nothing to do.
#include "GameAppFixture.h"

#include "app/FrameTimer.h"
#include "app/Material.h"
#include "app/VideoTexture.h"
#include "support/WidgetFixture.h"
#include "tests/support/TestVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace
{

const std::string kCompressingText = "\bCompressing Textures...\b\nThis will only happen once...";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cache of a picture, in whatever case it was written (the font's material writes it under the
// upper-cased name the cache hands it).
bool HasDdsCache(const std::string& picture)
{
    const std::string cache = FindOnDisk(picture.substr(0, picture.size() - 3) + "DDS");
    return !cache.empty() && ReadAll(cache).substr(0, 4) == "DDS ";
}

// Every file below the folder with its size and time of last write; the settings and the lock are left
// out, since every start writes them.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (!entry.is_regular_file() || name == "config.dat" || name == "game.lock")
            continue;
        files[name] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

class InitialLoadTest : public GameAppFixture
{
  protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        BuildSampleContent();
    }

    // Starts the game, lets the menus come up, asks for the main menu the way the first front-end screen
    // does when it ends, and runs the frame that brings it (and with it the initial load).
    void StartAndLoad(TestGameApp& app)
    {
        ASSERT_EQ(app.Create(), kResultOk);
        app.Frame();
        app.Frame();
        ASSERT_FALSE(app.InitialLoadDone());
        app.GetStateQueue()->RequestMenu(0, 0.0f);
        app.Frame();
        ASSERT_TRUE(app.InitialLoadDone());
    }

    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> list;
        GameApp::CollectImageFiles(folder.string(), list);
        return list;
    }
};

void ExpectLoadFrames(const std::vector<LoadingFrame>& frames, size_t from)
{
    ASSERT_EQ(frames.size(), from + 3);
    const float expected[] = {10.0f, 40.0f, 80.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(frames[from + i].progress, expected[i]);
        // A tip of the sample content, picked at the first frame with tips on and kept for 15 seconds.
        EXPECT_FALSE(frames[from + i].tipText.empty());
        EXPECT_EQ(frames[from + i].tipText, frames[from].tipText);
        EXPECT_TRUE(frames[from + i].tipsOn);
    }
}

TEST_F(InitialLoadTest, FirstStartCompressesEveryPictureOnceAndTheNextStartDoesNothing)
{
    // A stale cache from an older version and a cube map the game ships.
    Touch("TOWN/grass.DDS", "stale");
    Touch("TOWN/SKY_ENVMAP.DDS", "shipped cube map");
    const std::vector<std::string> pictures = Pictures();
    ASSERT_GE(pictures.size(), 8u);
    auto content = Snapshot(folder);
    content.erase("TOWN/grass.DDS");

    {
        TestGameApp app(LockPath());
        // The stale cache goes at construction, before anything could load it.
        EXPECT_FALSE(fs::exists(folder / "TOWN/grass.DDS"));
        StartAndLoad(app);

        // One frame before the load, one after each picture, then the game data and the front end.
        const std::vector<LoadingFrame>& frames = app.loadingFrames;
        ASSERT_EQ(frames.size(), 1 + pictures.size() + 3);
        EXPECT_EQ(frames[0].tipText, "");
        EXPECT_FALSE(frames[0].tipsOn);
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            SCOPED_TRACE(pictures[i]);
            EXPECT_FLOAT_EQ(frames[1 + i].progress,
                            static_cast<float>(i) / static_cast<float>(pictures.size()) * 100.0f);
            EXPECT_EQ(frames[1 + i].tipText, kCompressingText);
        }
        ExpectLoadFrames(frames, 1 + pictures.size());
        app.MsgProc(nullptr, msg::kClose, 0, 0);
    }
    for (const std::string& picture : pictures)
    {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(HasDdsCache(picture));
    }
    EXPECT_EQ(ReadAll(folder / "TOWN/SKY_ENVMAP.DDS"), "shipped cube map");
    // Everything else of the content is as it was.
    const auto afterFirst = Snapshot(folder);
    for (const auto& [name, file] : content)
    {
        SCOPED_TRACE(name);
        const auto found = afterFirst.find(name);
        ASSERT_NE(found, afterFirst.end());
        EXPECT_EQ(found->second, file);
    }
    EXPECT_NE(ReadAll(folder / "config.dat").find("VERSION:1.21"), std::string::npos);

    const auto before = Snapshot(folder);
    {
        TestGameApp app(LockPath());
        StartAndLoad(app);
        ExpectLoadFrames(app.loadingFrames, 1);
        app.MsgProc(nullptr, msg::kClose, 0, 0);
    }
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(InitialLoadTest, AdapterWithoutCompressedTexturesSkipsThePassButStillLoads)
{
    TestAppOptions options;
    auto& formats = options.adapter.textureFormats;
    formats.erase(std::remove(formats.begin(), formats.end(), PixelFormat::Dxt1), formats.end());
    TestGameApp app(LockPath(), options);
    StartAndLoad(app);
    ExpectLoadFrames(app.loadingFrames, 1);
    for (const std::string& picture : Pictures())
    {
        SCOPED_TRACE(picture);
        EXPECT_EQ(FindOnDisk(picture.substr(0, picture.size() - 3) + "DDS"), "");
    }
    EXPECT_FLOAT_EQ(app.GetSettings()->GetFloat(FloatSetting::Version), GameApp::kDataVersion);
}

TEST_F(InitialLoadTest, VideosAndAnimatedStagesMoveWhileTheGameRuns)
{
    TestVideoSpec spec;
    spec.codec = "rawvideo";
    spec.frames = 15;
    spec.rate = 10;
    fs::create_directories(folder / "MOVIES");
    ASSERT_TRUE(WriteTestVideo((folder / "MOVIES/flames.avi").string(), spec));

    TestGameApp app(LockPath());
    StartAndLoad(app);
    RefManager& cache = *app.GetRefManager();
    // What a screen of the front end asks for: a material showing the video, one with a scrolling stage.
    auto* video = FromId<Material>(cache.AddTexture(app.GetDevice(), "MOVIES/flames.avi", "", false, true));
    auto* scrolling = FromId<Material>(cache.AddTexture(app.GetDevice(), "TOWN/grass.png", "", false, true));
    ASSERT_NE(video->GetMainVideo(), nullptr);
    ASSERT_TRUE(video->GetMainVideo()->IsOpen());
    scrolling->SetStageScroll(0, 0.5f, 0.0f);

    const uint32_t firstFrame = video->GetMainVideo()->GetFrame();
    SteppedTimer timer;
    for (int i = 0; i < 5; ++i)
    {
        timer.Step();
        ASSERT_EQ(app.Frame(), kResultOk);
    }
    // Ten frames a second over half a second (give or take the frame the timer's rounding lands on).
    EXPECT_NEAR(static_cast<double>(video->GetMainVideo()->GetFrame() - firstFrame), 5.0, 1.0);
    EXPECT_NEAR(scrolling->stages[0].offsetU, 0.25f, 1e-4f);
}

TEST_F(InitialLoadTest, OverlayDrawsTheFpsLabelWithTheSampleFont)
{
    Touch("config.dat", "SHOWFPS:1\nFULLSCREEN:0\n");
    TestAppOptions options;
    options.recording = true;
    TestGameApp app(LockPath(), options);
    ASSERT_EQ(app.Create(), kResultOk);
    const TextLabel& label = *app.GetFpsLabel();
    const BitmapFont& font = *app.GetFont();
    // The sample font is a 512-pixel grid of 32-pixel cells with the glyph widths of its metrics file.
    EXPECT_EQ(label.GetText(), "FPS : 0");
    EXPECT_EQ(label.GetGlyphCount(), 7);
    EXPECT_EQ(label.GetAlignment(), TextLabel::kAlignLeft);
    EXPECT_FALSE(label.IsHighlighted());
    EXPECT_FLOAT_EQ(label.GetTranslation().m[3][0], -512.0f);
    EXPECT_FLOAT_EQ(label.GetTranslation().m[3][1], 384.0f - 16.0f);
    const std::vector<WidgetVertex> quads = VerticesOf(label.GetVertexBuffer());
    ASSERT_EQ(quads.size(), 28u);
    EXPECT_FLOAT_EQ(quads[1].x - quads[0].x, static_cast<float>(font.glyphWidths['F' - 32]));
    EXPECT_FLOAT_EQ(quads[4].x, static_cast<float>(font.glyphWidths['F' - 32]));
    EXPECT_FLOAT_EQ(quads[0].y - quads[3].y, 32.0f);

    app.Frame();
    app.Recorder()->ClearLog();
    app.Frame();
    const std::vector<std::string>& log = app.Recorder()->GetLog();
    const auto draw = std::find_if(log.begin(), log.end(),
                                   [](const std::string& line)
                                   { return line.rfind("DrawIndexedPrimitive TriangleList", 0) == 0; });
    ASSERT_NE(draw, log.end());
    const size_t glyphs = static_cast<size_t>(label.GetGlyphCount());
    EXPECT_EQ(*draw, "DrawIndexedPrimitive TriangleList 0 " + std::to_string(4 * glyphs) + " 0 " +
                         std::to_string(2 * glyphs));
    EXPECT_NE(std::find(log.begin(), draw,
                        "SetStreamSource 0 " + app.Recorder()->ResourceTag(label.GetVertexBuffer()) + " 24"),
              draw);
    // Inside the overlay pass: after blending is switched on, before the depth test is back.
    const auto blendOn = std::find(log.begin(), draw, "SetRenderState AlphaBlendEnable 1");
    EXPECT_NE(blendOn, draw);
    EXPECT_NE(std::find(draw, log.end(), "SetRenderState ZEnable 1"), log.end());

    app.GetSettings()->SetInt(IntSetting::ShowFps, 0);
    app.Recorder()->ClearLog();
    app.Frame();
    for (const std::string& line : app.Recorder()->GetLog())
        EXPECT_EQ(line.rfind("DrawIndexedPrimitive", 0), std::string::npos) << line;
}

} // namespace
