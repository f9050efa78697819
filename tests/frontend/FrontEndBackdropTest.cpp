/*
 * Checks the menus' 3D backdrop: how a scene's marks place the camera, previews, glows and sounds,
 * what each frame draws, and how the content is let go and read again around a game. Scenes are
 * written into the test's content folder and loaded through the shared cache, so a test that swaps
 * the scene must drop the old backdrop and purge the cache first. The recording device's log
 * stands in for the picture, and the fake sound library's calls for what is heard. Both gather
 * lines until cleared, so they are emptied just before the step under test.
 */
#include "app/AppStateQueue.h"
#include "app/SoundEmitterList.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "engine/effects/GlowManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneLighting.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Log.h"
#include "tests/data/RecordingServices.h"
#include "tests/frontend/BackdropFixture.h"
#include "tools/content/ContentArt.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace
{
using content::MarkerAt;
using formats::MarkerRecord;
using formats::PathRecord;
using formats::SceneFile;
using formats::Vec3f;

// Hear has no object of its own to write to, so the lines go into one static list. It outlives
// each test, which is why the tests clear it before they set the hook.
std::vector<std::string>& HeardLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void Hear(std::string_view line)
{
    // Makes a string of its own from the view, which need not stay valid after the call.
    HeardLines().emplace_back(line);
}

// Points half a unit apart along x.
PathRecord StraightPath(const char* name, const Vec3f& origin)
{
    PathRecord path;
    path.name = name;
    path.origin = origin;
    PathRecord::SubPath line;
    // k runs from 0 to 19, so the path is 9.5 long. Its points all have y 0, so the height of a
    // camera on it comes from the origin and tells which path it follows.
    for (int k = 0; k < 20; ++k)
        line.points.push_back({0.5f * static_cast<float>(k), 0, 0});
    path.subPaths.push_back(line);
    return path;
}

// A scene of no geometry, only the records under test.
SceneFile MarkedScene(std::vector<MarkerRecord> markers, std::vector<PathRecord> paths = {})
{
    SceneFile scene;
    scene.records.markers = std::move(markers);
    scene.records.paths = std::move(paths);
    return scene;
}

std::string Lower(std::string text)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which a plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The length is compared first: with a longer tail the unsigned subtraction would wrap round
    // and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

size_t CountGlows(const GlowManager& glows)
{
    size_t count = 0;
    // A type may have no emitter, which counts as no glows.
    for (uint32_t type = 0; type < glows.TypeCount(); ++type)
        if (const GlowEmitter* emitter = glows.Emitter(static_cast<int32_t>(type)))
            for (auto* node = emitter->glows.Head(); node; node = node->next)
                ++count;
    return count;
}

// The samples the looping sounds loaded, in lower case, as the sound library was asked for them.
std::vector<std::string> LoopedSamples(const FakeSoundLibrary& sound)
{
    std::vector<std::string> paths;
    // The argument 1 picks out the looping loads; other samples and other calls are passed over.
    for (const FakeSoundLibrary::Call& call : sound.Calls())
        if (call.name == "LoadSample" && call.args == std::vector<long long>{1})
            paths.push_back(Lower(call.path));
    return paths;
}

// Needs no fixture, since ReadSoundSettings is static and works on the text alone.
TEST(BackdropSoundSettings, ReadsPathRadiusAndVolumeUpperCasedUntilTheFirstHash)
{
    struct Case
    {
        const char* text;
        const char* path;
        float radius;
        int32_t volume;
    };
    // Tokens are parted by '=', tabs and line ends and read in pairs of key and value, in any case
    // of letters. The first '#' ends the whole text, not just its line, so the VOLUME=3 after
    // "#near" is not read and 255 stays. A key without a value keeps its default, as RADIUS does
    // at 100. A refused path leaves the path empty, but the settings after it still count, so
    // RADIUS=5 gives 5.
    const Case cases[] = {
        {"PATH=sounds/fire.wav\nRADIUS=40#near", "SOUNDS/FIRE.WAV", 40.0f, 255},
        {"PATH=sounds/fire.wav\nRADIUS=40#near\nVOLUME=3", "SOUNDS/FIRE.WAV", 40.0f, 255},
        // Spaces belong to the tokens: the key "PATH " matches nothing and its value is skipped.
        {"PATH = x", "", 100.0f, 255},
        {"", "", 100.0f, 255},
        {"volume=90\r\npath=a.wav\r\nradius=12.5", "A.WAV", 12.5f, 90},
        {"NOISE=1\nPATH=b.wav\nRADIUS", "B.WAV", 100.0f, 255},
        {"PATH\tc.wav\tVOLUME\t7", "C.WAV", 100.0f, 7},
        // Only the program folder's own files: absolute names and climbs are refused.
        {"PATH=../../etc/passwd\nRADIUS=5", "", 5.0f, 255},
        {"PATH=/etc/passwd", "", 100.0f, 255},
        {"PATH=SOUNDS/../../x.wav", "", 100.0f, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const SoundMarkerSettings sound = FrontEndBackdrop::ReadSoundSettings(c.text);
        EXPECT_EQ(sound.path, c.path);
        EXPECT_FLOAT_EQ(sound.radius, c.radius);
        EXPECT_EQ(sound.volume, c.volume);
    }
}

TEST_F(BackdropTest, TheSampleBackdropLoadsWhollyWithEveryKindOfMark)
{
    // Forgets the calls made while the world was set up, so that the two loops counted below
    // belong to this load.
    world->sample.sound.ClearCalls();
    HeardLines().clear();
    SetLogHook(Hear);
    FrontEndBackdrop& backdrop = Enter();
    SetLogHook(nullptr);
    // A good load says nothing: each line logged during Enter is reported as a failure of its own.
    for (const std::string& line : HeardLines())
        ADD_FAILURE() << line;
    // -1 would mean that the scene has no camera path.
    EXPECT_GE(backdrop.CameraPathIndex(), 0);
    EXPECT_GT(CountGlows(*world->client->glows), 0u);
    EXPECT_EQ(LoopedSamples(world->sample.sound).size(), 2u);
    ASSERT_NE(backdrop.HeroPreview(), nullptr);
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    // Both stand on the ground, away from each other.
    EXPECT_NEAR(backdrop.HeroPreview()->placement.groundPoint.y, 0.0f, 1e-4f);
    EXPECT_NEAR(backdrop.PetPreview()->placement.groundPoint.y, 0.0f, 1e-4f);
    EXPECT_GT(Vec3Length(backdrop.HeroStandPoint().position - backdrop.PetStandPoint().position), 3.0f);
    const Vec3 look = backdrop.GetCamera().target - backdrop.GetCamera().eye;
    EXPECT_GT(Vec3Length(look), 10.0f);
}

TEST_F(BackdropTest, MarkersPlaceTheCameraThePreviewsTheGlowsAndTheSounds)
{
    // A quarter turn about the y axis. The first row ends in -1, which comes back as
    // world.m[0][2], and the last row, 1 0 0, comes back as the direction the hero faces.
    MarkerRecord turned = MarkerAt("player", {6, 1.5f, 7});
    turned.rotation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    // Case does not matter in the names, as "player" and "Pet" show. Glow and sound marks are
    // known by how their names begin, but the camera's must match whole: CAMERA2 comes last and
    // still does not move the eye to 9, 9, 9. GLOWNONE names a glow that does not exist, and
    // SOUNDESCAPE a file outside the program folder.
    ASSERT_TRUE(WriteScene(MarkedScene({
        MarkerAt("CAMERA", {1, 2, 3}),
        MarkerAt("TARGET", {4, 5, 6}),
        MarkerAt("PLAYER", {-5, 1.5f, -5}),
        turned,
        MarkerAt("Pet", {2, 1.2f, 2}),
        MarkerAt("GLOWLAMP", {0, 3, 0}, "TORCH"),
        MarkerAt("GLOWNONE", {0, 3, 0}, "NO SUCH GLOW"),
        MarkerAt("SOUNDFIRE", {0, 0, 0}, "PATH=sounds/ambient/fire.wav\nRADIUS=40#near"),
        MarkerAt("SOUNDESCAPE", {0, 0, 0}, "PATH=../../outside.wav"),
        MarkerAt("PARTICLESMOKE", {0, 0, 0}, "SMOKE"),
        MarkerAt("CAMERA2", {9, 9, 9}),
    })));
    world->sample.sound.ClearCalls();
    HeardLines().clear();
    SetLogHook(Hear);
    FrontEndBackdrop& backdrop = Enter();
    SetLogHook(nullptr);

    const Camera& camera = backdrop.GetCamera();
    EXPECT_FLOAT_EQ(camera.eye.x, 1.0f);
    EXPECT_FLOAT_EQ(camera.eye.z, 3.0f);
    EXPECT_FLOAT_EQ(camera.target.y, 5.0f);
    // Of two PLAYER marks the later one wins, with its turn.
    ASSERT_NE(backdrop.HeroPreview(), nullptr);
    const Character::Placement& hero = backdrop.HeroPreview()->placement;
    EXPECT_FLOAT_EQ(hero.position.x, 6.0f);
    EXPECT_FLOAT_EQ(hero.position.z, 7.0f);
    EXPECT_FLOAT_EQ(hero.world.m[0][2], -1.0f);
    EXPECT_FLOAT_EQ(hero.forward.x, 1.0f);
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    const Character::Placement& pet = backdrop.PetPreview()->placement;
    EXPECT_FLOAT_EQ(pet.position.x, 2.0f);
    // The pet stands 1.2 above its feet, so a mark 1.2 up puts it on the ground.
    EXPECT_NEAR(pet.groundPoint.y, 0.0f, 1e-6f);

    // Two glow marks but one glow: the unknown name spawns nothing and does not stop the load.
    EXPECT_EQ(CountGlows(*world->client->glows), 1u);
    const std::vector<std::string> samples = LoopedSamples(world->sample.sound);
    // The refused path never reaches the sound library, so only the fire is loaded.
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_TRUE(EndsWith(samples.front(), "sounds/ambient/fire.wav")) << samples.front();
    const bool refusalNoted = std::any_of(
        HeardLines().begin(), HeardLines().end(),
        [](const std::string& line) { return line.find("outside the program folder") != std::string::npos; });
    EXPECT_TRUE(refusalNoted);
    EXPECT_FLOAT_EQ(world->client->lighting->defaultMaterial.ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(world->client->lighting->defaultMaterial.specular.g, 0.5f);
}

TEST_F(BackdropTest, TheCameraGlidesAlongTheLastCameraPathAndStaysWithoutOne)
{
    ASSERT_TRUE(
        WriteScene(MarkedScene({MarkerAt("CAMERA", {1, 2, 3})}, {StraightPath("CAMERAPATH", {0, 10, 0}),
                                                                 StraightPath("cameraPath", {0, 20, 0}),
                                                                 StraightPath("OTHERPATH", {0, 30, 0})})));
    FrontEndBackdrop& gliding = Enter();
    // Index 1 is the second path: the name matches in any case, the later of two matches wins, and
    // OTHERPATH is no camera path although it comes last.
    EXPECT_EQ(gliding.CameraPathIndex(), 1);
    // The camera moves 0.25 a second, so 2 seconds bring it 0.5 along the path. Its y of 20 comes
    // from the second path's origin.
    gliding.Update(2.0f);
    EXPECT_FLOAT_EQ(gliding.PathDistance(), 0.5f);
    EXPECT_NEAR(gliding.GetCamera().eye.x, 0.5f, 1e-4f);
    EXPECT_NEAR(gliding.GetCamera().eye.y, 20.0f, 1e-4f);

    // From here on `gliding` refers to a backdrop that is gone. The purge matters too: a scene
    // still in the cache would hide the file written next.
    world->backdrop.reset();
    world->sample.cache.PurgeAll();
    ASSERT_TRUE(WriteScene(MarkedScene({MarkerAt("CAMERA", {1, 2, 3})})));
    FrontEndBackdrop& still = Enter();
    EXPECT_EQ(still.CameraPathIndex(), -1);
    // Time passes as before, but the camera stays at its mark.
    still.Update(2.0f);
    EXPECT_FLOAT_EQ(still.GetCamera().eye.x, 1.0f);
    EXPECT_FLOAT_EQ(still.GetCamera().eye.z, 3.0f);
}

TEST_F(BackdropTest, TheBlurPassRunsOnceItsClockGatheredAnInterval)
{
    world->sample.settings.SetInt(IntSetting::MotionBlur, 1);
    // The shadow pass also begins a render target and would be counted as a blur pass.
    world->sample.settings.SetInt(IntSetting::ProjectedShadows, 0);
    FrontEndBackdrop& backdrop = Enter();
    // Without a usable blur target the counts below would say nothing about the clock.
    ASSERT_TRUE(world->client->blurTarget && world->client->blurTarget->IsAvailable());
    struct Case
    {
        float step;
        bool shown;
        size_t passes;
        float remainder;
    };
    // From a clock of 0. A screen without the backdrop runs no pass and its time waits for the next one,
    // which still runs once.
    for (const Case& c :
         {Case{0.05f, true, 1, 0.005f}, Case{0.005f, true, 0, 0.01f}, Case{0.01f, true, 1, 0.005f},
          Case{0.05f, false, 0, 0.055f}, Case{0.0f, true, 1, 0.01f}})
    {
        SCOPED_TRACE(c.step);
        recording->ClearLog();
        backdrop.Update(c.step);
        backdrop.RenderOffscreen(device, c.shown);
        EXPECT_EQ(Lines("BeginRenderTarget").size(), c.passes);
        EXPECT_NEAR(backdrop.BlurClock(), c.remainder, 1e-5f);
    }
    // With the setting off even a full second brings no pass, neither before the frame nor inside
    // it.
    world->sample.settings.SetInt(IntSetting::MotionBlur, 0);
    recording->ClearLog();
    backdrop.Update(1.0f);
    backdrop.RenderOffscreen(device, true);
    backdrop.RenderBackdrop(device, true);
    EXPECT_TRUE(Lines("BeginRenderTarget").empty());
}

TEST_F(BackdropTest, ShadowsNeedProjectedShadowsAndSomeDetail)
{
    // Either setting at 0 turns the shadow off. When it is drawn it leaves two traces: one render
    // target for the shadow map, from RenderOffscreen, and one depth bias of 16 when
    // RenderBackdrop lays it on the ground.
    struct Case
    {
        int projected;
        int detail;
        bool drawn;
    };
    FrontEndBackdrop& backdrop = Enter();
    for (const Case& c : {Case{1, 0, false}, Case{0, 3, false}, Case{1, 1, true}, Case{1, 3, true}})
    {
        SCOPED_TRACE(testing::Message() << c.projected << " " << c.detail);
        world->sample.settings.SetInt(IntSetting::ProjectedShadows, c.projected);
        world->sample.settings.SetInt(IntSetting::ShadowDetail, c.detail);
        // No Update runs between the cases, so the blur clock gathers nothing and no blur pass
        // mixes into the count.
        recording->ClearLog();
        backdrop.RenderOffscreen(device, true);
        backdrop.RenderBackdrop(device, true);
        EXPECT_EQ(Lines("BeginRenderTarget").size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(Lines("SetRenderState ZBias 16").size(), c.drawn ? 1u : 0u);
    }
    // Straight down onto the hero's mark.
    const Vec3& at = backdrop.HeroStandPoint().position;
    // The light looks from 35 above the mark: that point falls at depth 0, the mark itself at
    // depth 35, and x stays 0 because it looks along the vertical.
    const Vec3 above = Vec3TransformCoord(at + Vec3{0.0f, 35.0f, 0.0f}, backdrop.LightView());
    const Vec3 below = Vec3TransformCoord(at, backdrop.LightView());
    EXPECT_NEAR(above.z, 0.0f, 1e-3f);
    EXPECT_NEAR(below.z, 35.0f, 1e-3f);
    EXPECT_NEAR(below.x, 0.0f, 1e-3f);
}

TEST_F(BackdropTest, ThePetStandsIdleInEveryDraw)
{
    FrontEndBackdrop& backdrop = Enter();
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    for (const int32_t state : {AiStates::kWander, AiStates::kInTown, AiStates::kIdle})
    {
        SCOPED_TRACE(state);
        // Each state is set from outside just before the draw, and RenderBackdrop itself puts the
        // pet back to idle.
        backdrop.PetPreview()->SetState(state);
        backdrop.RenderBackdrop(device, true);
        EXPECT_EQ(backdrop.PetPreview()->ai.aiState, AiStates::kIdle);
    }
}

TEST_F(BackdropTest, TheSavesAreScannedOnceAtTheFirstBackdropDraw)
{
    int scans = 0;
    // Built by hand instead of through Enter(), because the scan must be hooked in and a draw
    // tried before anything is loaded.
    world->backdrop = std::make_unique<FrontEndBackdrop>(
        device, &world->sample.cache, &world->sample.settings, world->music.get(), world->client.get());
    FrontEndBackdrop* backdrop = world->backdrop.get();
    // The callback refers to a local of this test, so the backdrop must not be drawn after the
    // test body ends.
    backdrop->SetSaveRescan([&scans] { ++scans; });
    // Before the initial load nothing is drawn and nothing scanned.
    EXPECT_FALSE(backdrop->RenderBackdrop(device, true));
    backdrop->Enter(device);
    EXPECT_FALSE(backdrop->RenderBackdrop(device, false));
    // Neither the draw before the load nor the draw with the backdrop hidden used up the first
    // scan.
    EXPECT_EQ(scans, 0);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(backdrop->RenderBackdrop(device, true));
    EXPECT_EQ(scans, 1);
    // After a game: not at once, at the next draw.
    backdrop->RequestSaveRescan();
    // The request is only noted. Of the two draws that follow, the first scans and clears it, so
    // the count rises by one.
    EXPECT_EQ(scans, 1);
    backdrop->RenderBackdrop(device, true);
    backdrop->RenderBackdrop(device, true);
    EXPECT_EQ(scans, 2);
}

TEST_F(BackdropTest, ASceneThatFailsToLoadStillCountsAsLoaded)
{
    // One scene file is empty and one holds two bytes, too few for any scene. The backdrop must
    // still count as loaded and make its previews, so that the menus can be used without a scene.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'V', '2'}})
    {
        SCOPED_TRACE(bytes.size());
        world->backdrop.reset();
        ASSERT_TRUE(WriteSceneBytes(bytes));
        // Purged after the old backdrop is gone; a scene left in the cache would be used in place
        // of the broken file.
        world->sample.cache.PurgeAll();
        FrontEndBackdrop& empty = Enter();
        EXPECT_TRUE(empty.IsLoaded());
        ASSERT_NE(empty.HeroPreview(), nullptr);
        // No CAMERA mark either: the camera is put where it sees the hero.
        empty.GetCamera().eye = {0, 5, -30};
        // With no scene to draw, each step of a frame must still get through, and the hero must
        // really be drawn.
        empty.Update(0.1f);
        empty.RenderOffscreen(device, true);
        // The screen's own 3D part is drawn too, over the previews.
        EXPECT_TRUE(empty.RenderBackdrop(device, true));
        EXPECT_TRUE(empty.HeroPreview()->visuals.drawnThisFrame);
    }
}

TEST_F(BackdropTest, PreviewsFollowTheScreensChoices)
{
    FrontEndBackdrop& backdrop = Enter();
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    EXPECT_EQ(backdrop.PetPreview()->GetTemplateName(), "Terrier");

    // Without a record the flag alone chooses the kind: false gives the cat, where the terrier
    // stood until now.
    backdrop.CreatePetPreview(nullptr, false);
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    EXPECT_EQ(backdrop.PetPreview()->GetTemplateName(), "Cat");
    // A new hero keeps the pet kind last chosen, and stands on the hero's mark.
    backdrop.CreateHeroPreview(nullptr, nullptr, 1, 2, 3);
    // Asked for only after the new hero is made, since the hero before him is replaced and a
    // pointer to him would be stale.
    const Player* hero = backdrop.HeroPreview();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->identity.gender, 1);
    EXPECT_EQ(hero->identity.headIndex, 2);
    EXPECT_EQ(hero->identity.hairIndex, 3);
    EXPECT_FLOAT_EQ(hero->placement.position.x, backdrop.HeroStandPoint().position.x);
    EXPECT_FLOAT_EQ(hero->placement.position.z, backdrop.HeroStandPoint().position.z);
    ASSERT_NE(backdrop.PetPreview(), nullptr);
    EXPECT_EQ(backdrop.PetPreview()->GetTemplateName(), "Cat");
    EXPECT_FALSE(backdrop.PetIsDog());
}

TEST_F(BackdropTest, APetRecordNamesItsTemplateOrGivesNoPreview)
{
    FrontEndBackdrop& backdrop = Enter();
    struct Case
    {
        const char* name;
        const char* templateName;
        bool made;
    };
    // The pet's name first, then its template's; the record's names stay on the preview.
    for (const Case& c :
         {Case{"Terrier", "NOBODY", true}, Case{"Rex", "CAT", true}, Case{"Rex", "NOBODY", false}})
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.templateName);
        CharacterRecord record;
        record.name = c.name;
        record.templateName = c.templateName;
        record.headIndex = -1;
        record.hairIndex = -1;
        backdrop.CreatePetPreview(&record, true);
        ASSERT_EQ(backdrop.PetPreview() != nullptr, c.made);
        if (c.made)
        {
            // The template gives only the body, so a cat made for "Rex" is still called Rex.
            EXPECT_EQ(backdrop.PetPreview()->identity.name, c.name);
            EXPECT_EQ(backdrop.PetPreview()->placement.world.m[3][0], 0.0f);
        }
    }
    // Without a pet every step of the frame goes on.
    world->sample.settings.SetInt(IntSetting::MotionBlur, 1);
    // The blur interval is far shorter than 0.1, so with the setting on the blur pass is due in
    // this frame as well.
    backdrop.AnimatePreviews(0.1f);
    backdrop.Update(0.1f);
    backdrop.RenderOffscreen(device, true);
    EXPECT_TRUE(backdrop.RenderBackdrop(device, true));
}

TEST_F(BackdropTest, LeavingAGameLoadsTheContentAgain)
{
    FrontEndBackdrop& backdrop = Enter();
    const std::vector<std::string> firstSamples = LoopedSamples(world->sample.sound);
    const size_t glows = CountGlows(*world->client->glows);
    EXPECT_GT(glows, 0u);
    const FakeSoundLibrary::Call* music = world->sample.sound.LastCall("OpenStream");
    ASSERT_NE(music, nullptr);
    std::string musicPath = Lower(music->path);
    // The path may come with either kind of slash, so it is brought to one before the comparison.
    std::replace(musicPath.begin(), musicPath.end(), '\\', '/');
    EXPECT_TRUE(EndsWith(musicPath, "music/title.ogg")) << music->path;
    EXPECT_EQ(music->args, std::vector<long long>{1});

    // The game takes the scene and moves everything; the previews outlive it.
    backdrop.ReleaseBackdropScene();
    EXPECT_FALSE(backdrop.HoldsScene());
    // Moved away on purpose: only a reload that really puts the hero back on his mark can pass the
    // position checks at the end.
    backdrop.HeroPreview()->SetPosition({50, 50, 50});
    world->client->soundEmitters->Clear();
    world->client->glows->ClearAll();
    // A draw without the scene still succeeds; it has only the previews to show.
    EXPECT_TRUE(backdrop.RenderBackdrop(device, true));
    // Without the purge the scene could come back from the cache and nothing would be read again.
    world->sample.cache.PurgeAll();

    world->sample.sound.ClearCalls();
    // The scene comes first, because the content is placed by the scene's marks.
    backdrop.LoadBackdropScene(device);
    backdrop.LoadBackdropContent();
    EXPECT_TRUE(backdrop.HoldsScene());
    EXPECT_EQ(world->sample.sound.CountCalls("OpenStream"), 1);
    // The same number as at first: the reload neither loses glows nor adds a second set.
    EXPECT_EQ(CountGlows(*world->client->glows), glows);
    EXPECT_EQ(LoopedSamples(world->sample.sound).size(), firstSamples.size());
    EXPECT_FLOAT_EQ(backdrop.HeroPreview()->placement.position.x, backdrop.HeroStandPoint().position.x);
    EXPECT_FLOAT_EQ(backdrop.HeroPreview()->placement.position.y, backdrop.HeroStandPoint().position.y);
}
TEST_F(BackdropTest, TheMenusStepCapsTheCameraPathsGlideToo)
{
    // Declared before the menus, which keep using it through a pointer, so that it is destroyed
    // after them.
    AppStateQueue queue;
    FrontEnd menus(device, &world->sample.cache, &world->sample.settings, world->client.get(), &queue,
                   world->music.get());
    menus.Enter(device);
    ASSERT_GE(menus.Backdrop().CameraPathIndex(), 0);
    // A frame of 2 seconds moves the camera as one of 0.3 does.
    menus.Update(device, nullptr, 2.0f);
    // 0.3 seconds at 0.25 a second make 0.075; without the cap the full 2 seconds would give 0.5.
    EXPECT_FLOAT_EQ(menus.Backdrop().PathDistance(), 0.075f);
}
// The sample bodies and items have no glow points, so the test gives the hero and an item of his one each by
// hand, as models with a glow mark would.
TEST_F(BackdropTest, ThePreviewsLetGoOfTheirGlowsBeforeTheManagerDeletesThemAll)
{
    FrontEndBackdrop& backdrop = Enter();
    GlowManager& glows = *world->client->glows;
    const ItemTemplate* axe = world->client->itemTemplates->FindByName("LIGHT HANDAXE");
    ASSERT_NE(axe, nullptr);
    std::unique_ptr<Item> made = Item::CreateFromTemplate(world->client->services, *axe);
    // Taken while `made` still owns the item, since PlaceItem is handed the unique_ptr itself. The
    // item is not touched again once the hero is replaced at the end.
    Item* item = made.get();
    RecordingLevel level;
    ASSERT_TRUE(backdrop.HeroPreview()->inventory->PlaceItem(made, Slots::kFirstBackpack, level));
    // A failed ASSERT leaves only this lambda, not the test, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto giveGlows = [&]
    {
        Character::Visuals& visuals = backdrop.HeroPreview()->visuals;
        visuals.attached.markerGlows.push_back(
            {glows.Spawn(glows.FindByName("TORCH"), Vec3{}, 1.0f), Vec3{0.0f, 5.0f, 0.0f}, 0});
        item->attached.markerGlows.push_back(
            {glows.Spawn(glows.FindByName("TORCH"), Vec3{}, 1.0f), Vec3{}, 0});
        // A glow that failed to spawn would make the test worthless, as there would be no pointer
        // that could go stale.
        ASSERT_NE(visuals.attached.markerGlows.back().glow, nullptr);
        ASSERT_NE(item->attached.markerGlows.back().glow, nullptr);
    };
    // The hero's own glows and those of an item in his backpack are held in separate lists, and
    // both must be empty.
    const auto holdNone = [&]
    {
        EXPECT_TRUE(backdrop.HeroPreview()->visuals.attached.markerGlows.empty());
        EXPECT_TRUE(item->attached.markerGlows.empty());
    };
    // The backdrop's content read again clears every glow.
    ASSERT_NO_FATAL_FAILURE(giveGlows());
    // Reading the content deletes the manager's glows and spawns new ones, so the previews must
    // give theirs up within this call.
    backdrop.LoadBackdropContent();
    holdNone();
    // A game enters its level, which clears every glow, and is left again.
    ASSERT_NO_FATAL_FAILURE(giveGlows());
    backdrop.ReleaseBackdropScene();
    // Checked before ClearAll on purpose: the glows must be let go when the scene is released. Let
    // go later, the lists would hold pointers to deleted glows.
    holdNone();
    glows.ClearAll();
    backdrop.LoadBackdropScene(device);
    backdrop.LoadBackdropContent();
    EXPECT_TRUE(backdrop.RenderBackdrop(device, true));
    // A preview replaced now lets go of nothing that is gone.
    backdrop.CreateHeroPreview(nullptr, nullptr, 1, 0, 0);
    EXPECT_NE(backdrop.HeroPreview(), nullptr);
}
} // namespace
