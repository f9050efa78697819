/*
 * Checks how RefManager shares, counts and frees resources. Engine kinds are made by a fake that
 * logs each creation, destruction and device call, while materials, cube maps, videos and fonts
 * are real. A request looks up a canonical name and either raises the count of an entry or makes a
 * new one; a release only lowers the count, and a purge later destroys entries at 0. Destroying an
 * owner gives back what it held, so the order in which the lists are purged matters and several
 * tests pin it down. The fixture ties cache, engine and device together, and the engine must
 * outlive the cache.
 */
#include "app/RefManager.h"

#include "app/BitmapFont.h"
#include "app/CubeTexture.h"
#include "app/EngineResources.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/VideoTexture.h"
#include "platform/image/DdsFile.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"
#include "support/TestVideo.h"
#include "support/TextureFixtures.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Stands in for every engine resource kind: it records what happens to it and gives back, when destroyed,
// the references it took from the cache while loading.
struct FakeObject
{
    std::string kind;
    std::string name;
    // Each pair holds a kind and an id. The kind picks the release call in Kill, so a new kind of
    // held resource needs a branch there as well, or its reference would never go back.
    std::vector<std::pair<std::string, ResourceId>> held;
};

// Makes FakeObjects in place of the engine's own classes and hands them out as pointers to those
// classes. Every call that reaches an object goes through Make, Kill or Mark, so one log shows the
// order across all kinds.
class FakeEngine : public EngineResources
{
  public:
    std::vector<std::string> log;
    RecordingDevice* marker = nullptr; // restore calls leave a mark in the device log
    // Skinned models take their mesh from the cache, and the mesh one material, the way the engine does.
    bool modelsTakeMeshes = false;

    // The pointer does not point to a real T. It may be compared or passed around, but only Kill
    // and Mark may look behind it, after casting it back to FakeObject.
    template <typename T> T* Make(const std::string& kind, const std::string& name)
    {
        log.push_back("create " + kind + " " + name);
        return reinterpret_cast<T*>(new FakeObject{kind, name, {}});
    }
    // The line is logged before the held references go back, so an owner appears ahead of anything
    // its release leads to. The releases only lower counts in the cache; the entries themselves
    // fall to a later step of the purge. The object is deleted as the FakeObject it was created
    // as.
    template <typename T> void Kill(T* object)
    {
        auto* fake = reinterpret_cast<FakeObject*>(object);
        log.push_back("destroy " + fake->kind + " " + fake->name);
        for (const auto& [kind, id] : fake->held)
        {
            if (kind == "skinned mesh")
                cache->ReleaseSkinnedMesh(id);
            else if (kind == "material")
                cache->ReleaseTexture(id);
            else if (kind == "clip")
                cache->ReleaseAnimationClip(id);
        }
        delete fake;
    }
    // Writes the log's current length to the device as a render state. That number links the two
    // logs: a device entry "AlphaRef 4" belongs to the fourth line here. Invalidate calls pass no
    // device and so leave no mark.
    template <typename T> void Mark(const char* what, T* object, GraphicsDevice* device)
    {
        log.push_back(std::string(what) + " " + reinterpret_cast<FakeObject*>(object)->kind);
        if (device && device == marker)
            device->SetRenderState(RenderState::AlphaRef, static_cast<uint32_t>(log.size()));
    }

    // The fixture sets this after making the cache. Kill needs it as soon as an object holds
    // references.
    RefManager* cache = nullptr;

    StaticMesh* CreateStaticMesh(RefManager&, Settings*, GraphicsDevice*, const std::string& name,
                                 const std::string&, bool, bool) override
    {
        return Make<StaticMesh>("static mesh", name);
    }
    Scene* CreateScene(RefManager&, Settings*, GraphicsDevice*, const std::string& name, const std::string&,
                       bool, bool, int) override
    {
        return Make<Scene>("scene", name);
    }
    CollisionModel* CreateCollisionModel(const std::string& name, int) override
    {
        return Make<CollisionModel>("collision model", name);
    }
    AnimatedMesh* CreateAnimatedMesh(RefManager&, Settings*, GraphicsDevice*, const std::string& name,
                                     const std::string&) override
    {
        return Make<AnimatedMesh>("animated mesh", name);
    }
    AnimatedModel* CreateAnimatedModel(RefManager&, Settings*, GraphicsDevice*, const std::string& name,
                                       const std::string&, std::string&) override
    {
        return Make<AnimatedModel>("animated model", name);
    }
    SkinnedMesh* CreateSkinnedMesh(RefManager& owner, Settings*, GraphicsDevice* device,
                                   const std::string& name, const std::string&) override
    {
        auto* mesh = Make<SkinnedMesh>("skinned mesh", name);
        // The empty name together with the forced-new flag gives the mesh a material of its own,
        // so that nothing but the mesh holds it.
        if (modelsTakeMeshes)
            reinterpret_cast<FakeObject*>(mesh)->held.push_back(
                {"material", owner.AddTexture(device, "", "", true, false)});
        return mesh;
    }
    SkinnedModel* CreateSkinnedModel(RefManager& owner, Settings*, GraphicsDevice* device,
                                     const std::string& name, const std::string& folder,
                                     std::string&) override
    {
        auto* model = Make<SkinnedModel>("skinned model", name);
        if (modelsTakeMeshes)
        {
            auto* fake = reinterpret_cast<FakeObject*>(model);
            // The cache is entered again while it is still creating the model, so its lists may
            // grow during a Create call. Mesh and clip are requested under the model's own name,
            // which is why a second model of the same file shares both.
            const ResourceId mesh = owner.AddSkinnedMesh(device, name, folder);
            fake->held.push_back({"skinned mesh", mesh});
            fake->held.push_back(
                {"clip", owner.AddAnimationClip("IDLE", name, FromId<SkinnedMesh>(mesh), 30.0f)});
        }
        return model;
    }
    AnimationClip* CreateAnimationClip(const std::string& clipName, const std::string& fileName, SkinnedMesh*,
                                       float) override
    {
        // The clip name and file are joined with "@" so that a single log line identifies the
        // clip.
        return Make<AnimationClip>("clip", clipName + "@" + fileName);
    }

    void Destroy(StaticMesh* o) override { Kill(o); }
    void Destroy(Scene* o) override { Kill(o); }
    void Destroy(CollisionModel* o) override { Kill(o); }
    void Destroy(AnimatedMesh* o) override { Kill(o); }
    void Destroy(AnimatedModel* o) override { Kill(o); }
    void Destroy(SkinnedMesh* o) override { Kill(o); }
    void Destroy(SkinnedModel* o) override { Kill(o); }
    void Destroy(AnimationClip* o) override { Kill(o); }

    void InvalidateDeviceObjects(AnimatedMesh* o) override { Mark("invalidate", o, nullptr); }
    void RestoreDeviceObjects(AnimatedMesh* o, GraphicsDevice* d) override { Mark("restore", o, d); }
    void InvalidateDeviceObjects(SkinnedMesh* o) override { Mark("invalidate", o, nullptr); }
    void RestoreDeviceObjects(SkinnedMesh* o, GraphicsDevice* d) override { Mark("restore", o, d); }
    void InvalidateDeviceObjects(StaticMesh* o) override { Mark("invalidate", o, nullptr); }
    void RestoreDeviceObjects(StaticMesh* o, GraphicsDevice* d) override { Mark("restore", o, d); }
};

class TestHardware : public HardwareInfo
{
  public:
    explicit TestHardware(bool dxt)
    {
        detected = true;
        caps[Cap::Dxt1Textures] = dxt;
        caps[Cap::Dxt3Textures] = dxt;
    }
};

// Builds a one-level cube map of six 4 by 4 faces in memory. The bytes travel as a string because
// TempFolder writes strings, and building it from iterators keeps the zero bytes.
std::string CubeDdsBytes()
{
    DdsTexture cube;
    cube.format = static_cast<uint32_t>(PixelFormat::A8R8G8B8);
    cube.width = cube.height = 4;
    cube.levels = 1;
    cube.cube = true;
    cube.surfaces.assign(6, std::vector<uint8_t>(4 * 4 * 4, 0x80));
    std::vector<uint8_t> bytes;
    WriteDds(cube, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class RefManagerTest : public ::testing::Test
{
  protected:
    // The cache gets hardware without DXT, so its materials are uncompressed unless a test makes
    // another cache. The engine has to be attached before any engine kind is requested; without it
    // those requests return 0.
    void SetUp() override
    {
        device = RecordingDevice::CreateStandalone();
        cache = std::make_unique<RefManager>(nullptr, &hardware, folder.Path());
        cache->SetEngineResources(&engine);
        engine.cache = cache.get();
        engine.marker = device;
        folder.Write("MENUS/black.png", PngBytes(4, 4, 0xFF000000u));
    }
    void TearDown() override
    {
        // The cache goes while the device and the engine still exist, since what it destroys may
        // need either of them.
        cache.reset();
        device->Release();
    }

    // The entry is used without a check, so the id must still be in the list. Tests that expect it
    // to be gone call FindId themselves.
    int MaterialCount(ResourceId id) { return cache->Materials().FindId(id)->count; }

    TempFolder folder;
    TestHardware hardware{false};
    FakeEngine engine;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RefManager> cache;
};

TEST_F(RefManagerTest, CanonicalNamesResolveUpperCaseAndUseSingleSlashes)
{
    const std::string base = cache->CanonicalName("");
    EXPECT_EQ(base, "");
    const std::string a = cache->CanonicalName("TOWN//splash.scn");
    EXPECT_EQ(a, cache->CanonicalName("town\\splash.scn"));
    EXPECT_EQ(a, cache->CanonicalName("Town\\\\SPLASH.scn"));
    EXPECT_EQ(a.find("//"), std::string::npos);
    EXPECT_EQ(a.find('\\'), std::string::npos);
    // The canonical name begins with the program's own folder, which differs from run to run, so
    // only the last 16 characters are compared.
    EXPECT_EQ(a.substr(a.size() - 16), "/TOWN/SPLASH.SCN");
}

TEST_F(RefManagerTest, SameImageTwiceSharesOneMaterialUntilPurged)
{
    const ResourceId id = cache->AddTexture(device, "MENUS/black.png", "", false, false);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(cache->AddTexture(device, "menus\\BLACK.png", "", false, false), id);
    EXPECT_EQ(MaterialCount(id), 2);
    EXPECT_TRUE(FromId<Material>(id)->hasMainTexture);

    // Two releases undo the two requests, but an entry at 0 is not destroyed at once. The next
    // request finds it again under the same id without loading, and only PurgeAll takes it away.
    cache->ReleaseTexture(id);
    cache->ReleaseTexture(id);
    EXPECT_EQ(MaterialCount(id), 0);
    EXPECT_EQ(cache->AddTexture(device, "MENUS/black.png", "", false, false), id)
        << "found again before a purge";
    cache->ReleaseTexture(id);
    cache->PurgeAll();
    EXPECT_EQ(cache->Materials().Size(), 0u);
}

TEST_F(RefManagerTest, DifferentSpellingsOfOneSceneAreOneEntry)
{
    const ResourceId first = cache->AddScene(device, "TOWN//splash.scn", "TOWN/", false, false, 0, false);
    const ResourceId second = cache->AddScene(device, "town\\splash.scn", "TOWN/", false, false, 0, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache->Scenes().Size(), 1u);
    EXPECT_EQ(cache->Scenes().FindId(first)->count, 2);
    // The loader gets the canonical name, not the caller's spelling.
    EXPECT_EQ(engine.log.front(), "create scene " + cache->CanonicalName("TOWN/SPLASH.SCN"));
}

TEST_F(RefManagerTest, ForcedNewEntriesAreSharedInListOrderAfterAPurge)
{
    // The last argument forces a new entry even when the name is known. A plain request takes the
    // first match in the list, which is a, and raises its count to 2, so it needs two releases.
    const ResourceId a = cache->AddStaticMesh(device, "rock.mdl", "", false, true, false);
    const ResourceId b = cache->AddStaticMesh(device, "rock.mdl", "", false, true, true);
    const ResourceId c = cache->AddStaticMesh(device, "rock.mdl", "", false, true, true);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(cache->AddStaticMesh(device, "rock.mdl", "", false, true, false), a);
    cache->ReleaseStaticMesh(a);
    cache->ReleaseStaticMesh(a);
    // The list is a, b, c. Removing a moves the last entry into its place, which leaves c, b, so
    // the next plain request finds c rather than b.
    cache->PurgeAll(); // c moves into a's place
    EXPECT_EQ(cache->AddStaticMesh(device, "ROCK.MDL", "", false, true, false), c);
}

TEST_F(RefManagerTest, ModelsAreNeverSharedButTheirMeshIsLoadedOnce)
{
    engine.modelsTakeMeshes = true;
    std::string animations;
    // The two spellings have one canonical name, so the second model asks for a mesh and a clip
    // that already exist and only raises their counts to 2.
    const ResourceId first = cache->CreateSkinnedModel(device, "hero.sms", "", animations);
    const ResourceId second = cache->CreateSkinnedModel(device, "HERO.sms", "", animations);
    EXPECT_NE(first, second);
    EXPECT_NE(cache->CreateAnimatedModel(device, "bat.ams", "", animations),
              cache->CreateAnimatedModel(device, "bat.ams", "", animations));
    ASSERT_EQ(cache->SkinnedMeshes().Size(), 1u);
    EXPECT_EQ(cache->SkinnedMeshes().At(0).count, 2);
    ASSERT_EQ(cache->AnimationClips().Size(), 1u);
    EXPECT_EQ(cache->AnimationClips().At(0).count, 2);
}

// Purging after the last handle on a model is given back takes the model, then its mesh and clip, then the
// material only the mesh held, all in the one pass.
TEST_F(RefManagerTest, OnePurgeFreesAModelAndEverythingOnlyItHeld)
{
    engine.modelsTakeMeshes = true;
    std::string animations;
    const ResourceId model = cache->CreateSkinnedModel(device, "hero.sms", "", animations);
    ASSERT_EQ(cache->Materials().Size(), 1u);
    cache->ReleaseSkinnedModel(model);
    engine.log.clear();
    cache->PurgeAll();
    const std::string name = cache->CanonicalName("hero.sms");
    // The model goes first and its releases bring the mesh and the clip to 0 before their lists
    // are visited. The material follows once the mesh is gone; it is a real Material, so only the
    // empty list shows it.
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"destroy skinned model " + name, "destroy skinned mesh " + name,
                                        "destroy clip IDLE@" + name}));
    EXPECT_EQ(cache->SkinnedMeshes().Size(), 0u);
    EXPECT_EQ(cache->AnimationClips().Size(), 0u);
    EXPECT_EQ(cache->Materials().Size(), 0u);
}

// Owners go before what they hold, whatever order they were made in, both in a purge and when everything
// is cleared.
TEST_F(RefManagerTest, PurgeAndClearTakeTheEngineListsOwnersFirst)
{
    // This is both the expected order and the list of kinds that destroyedKinds looks for, so a
    // kind missing here would go unnoticed in the log.
    const std::vector<std::string> order = {"static mesh",    "scene",         "collision model",
                                            "animated model", "animated mesh", "skinned model",
                                            "skinned mesh",   "clip"};
    std::string animations;
    // Makes one entry of each kind, held things first. The order of creation is thus the opposite
    // of the expected order of destruction, so a cache that simply followed creation order would
    // fail.
    auto makeAllInReverse = [&]
    {
        std::vector<std::pair<std::string, ResourceId>> made;
        made.push_back({"clip", cache->AddAnimationClip("IDLE", "a.anm", nullptr, 30.0f)});
        made.push_back({"skinned mesh", cache->AddSkinnedMesh(device, "a.sms", "")});
        made.push_back({"skinned model", cache->CreateSkinnedModel(device, "a.sms", "", animations)});
        made.push_back({"animated mesh", cache->AddAnimatedMesh(device, "a.ams", "")});
        made.push_back({"animated model", cache->CreateAnimatedModel(device, "a.ams", "", animations)});
        made.push_back({"collision model", cache->AddCollisionModel("a.col", 0, false)});
        made.push_back({"scene", cache->AddScene(device, "a.scn", "", false, false, 0, false)});
        made.push_back({"static mesh", cache->AddStaticMesh(device, "a.mdl", "", false, true, false)});
        return made;
    };
    // Reduces the log to the kinds destroyed, in order. Finding the text at position 0 means that
    // the line starts with it.
    auto destroyedKinds = [&]
    {
        std::vector<std::string> kinds;
        for (const std::string& line : engine.log)
            for (const std::string& kind : order)
                if (line.rfind("destroy " + kind + " ", 0) == 0)
                    kinds.push_back(kind);
        return kinds;
    };

    for (const auto& [kind, id] : makeAllInReverse())
    {
        if (kind == "clip")
            cache->ReleaseAnimationClip(id);
        else if (kind == "skinned mesh")
            cache->ReleaseSkinnedMesh(id);
        else if (kind == "skinned model")
            cache->ReleaseSkinnedModel(id);
        else if (kind == "animated mesh")
            cache->ReleaseAnimatedMesh(id);
        else if (kind == "animated model")
            cache->ReleaseAnimatedModel(id);
        else if (kind == "collision model")
            cache->ReleaseCollisionModel(id);
        else if (kind == "scene")
            cache->ReleaseScene(id);
        else
            cache->ReleaseStaticMesh(id);
    }
    engine.log.clear();
    cache->PurgeAll();
    EXPECT_EQ(destroyedKinds(), order);

    // This time nothing is released. ClearAll has to destroy entries that are still counted, and
    // in the same order as a purge.
    makeAllInReverse();
    engine.log.clear();
    cache->ClearAll();
    EXPECT_EQ(destroyedKinds(), order);
}

// The file name is compared in canonical form, so HERO.ANM finds hero.anm. A different rate or
// clip name makes a new entry, which gives three: WALK at 30, WALK at 15 and RUN at 30.
TEST_F(RefManagerTest, ClipsAreKeyedByFileClipNameAndRate)
{
    const ResourceId walk = cache->AddAnimationClip("WALK", "hero.anm", nullptr, 30.0f);
    EXPECT_EQ(cache->AddAnimationClip("WALK", "HERO.ANM", nullptr, 30.0f), walk);
    EXPECT_NE(cache->AddAnimationClip("WALK", "hero.anm", nullptr, 15.0f), walk);
    EXPECT_NE(cache->AddAnimationClip("RUN", "hero.anm", nullptr, 30.0f), walk);
    EXPECT_EQ(cache->AnimationClips().Size(), 3u);
}

TEST_F(RefManagerTest, WithoutTheEngineItsKindsGiveNoResource)
{
    // With nothing to create the objects, each request has to return 0. The log stays empty
    // because the fake is no longer called.
    cache->SetEngineResources(nullptr);
    std::string animations;
    EXPECT_EQ(cache->AddStaticMesh(device, "a.mdl", "", false, true, false), 0u);
    EXPECT_EQ(cache->AddScene(device, "a.scn", "", false, false, 0, false), 0u);
    EXPECT_EQ(cache->AddCollisionModel("a.col", 0, false), 0u);
    EXPECT_EQ(cache->AddAnimatedMesh(device, "a.ams", ""), 0u);
    EXPECT_EQ(cache->CreateAnimatedModel(device, "a.ams", "", animations), 0u);
    EXPECT_EQ(cache->AddSkinnedMesh(device, "a.sms", ""), 0u);
    EXPECT_EQ(cache->CreateSkinnedModel(device, "a.sms", "", animations), 0u);
    EXPECT_EQ(cache->AddAnimationClip("IDLE", "a.anm", nullptr, 30.0f), 0u);
    EXPECT_TRUE(engine.log.empty());
}

TEST_F(RefManagerTest, SamplesShareWhateverTheLoopModeAndMissingOnesAreNotEntered)
{
    FakeSoundLibrary sound;
    // Installs the fake for the length of the test body. The cache lives longer than that, so the
    // sample is purged below while its library still exists.
    ScopedSoundLibrary use(sound);
    sound.Init(44100, 16, 0);
    folder.Write("SOUNDS/hit.wav", "RIFF");
    const ResourceId hit = cache->AddSample("SOUNDS/hit.wav", false);
    ASSERT_NE(hit, 0u);
    // The loop mode is not part of the key. The second request shares the sample as first loaded,
    // so it still does not loop although this caller asked for it.
    EXPECT_EQ(cache->AddSample("sounds/HIT.WAV", true), hit);
    EXPECT_FALSE(sound.SampleLoops(FromId<SoundSample>(hit)));
    // A sample that fails to load gives 0 and leaves no entry, so the list still holds only the
    // first one.
    EXPECT_EQ(cache->AddSample("SOUNDS/missing.wav", false), 0u);
    EXPECT_EQ(cache->Samples().Size(), 1u);

    cache->ReleaseSample(hit);
    cache->ReleaseSample(hit);
    cache->PurgeAll();
    EXPECT_FALSE(sound.IsSampleLoaded(FromId<SoundSample>(hit)));
}

TEST_F(RefManagerTest, MissingFontIsStillEnteredAndShared)
{
    // The file does not exist, yet the font gets an entry and an id, and its glyph widths stay 0.
    // A second request under another spelling shares that entry instead of trying the file again.
    const ResourceId font = cache->AddFont("FONT/font.ini");
    ASSERT_NE(font, 0u);
    EXPECT_EQ(cache->AddFont("font\\FONT.INI"), font);
    EXPECT_EQ(FromId<BitmapFont>(font)->glyphWidths[65], 0u);
}

// A keyed request shares a material only when its main texture has alpha exactly when the key is asked
// for; a plain request shares whatever is there under the name.
TEST_F(RefManagerTest, ColorKeyedAndPlainRequestsOfOneImage)
{
    const ResourceId plain = cache->AddTexture(device, "MENUS/black.png", "", false, false);
    ASSERT_FALSE(FromId<Material>(plain)->mainHasAlpha);
    // The picture is black and so is matched by the default key, which gives the keyed copy an
    // alpha channel. The plain material has none, so it cannot serve this request and a second
    // entry is made under the same name.
    const ResourceId keyed =
        cache->AddColorKeyedTexture(device, "MENUS/black.png", true, kDefaultColorKey, false, false);
    EXPECT_NE(keyed, plain);
    EXPECT_TRUE(FromId<Material>(keyed)->mainHasAlpha);
    EXPECT_EQ(cache->AddColorKeyedTexture(device, "MENUS/black.png", false, kDefaultColorKey, false, false),
              plain);
    EXPECT_EQ(cache->AddTexture(device, "MENUS/black.png", "", false, false), plain) << "first in list order";
    // The next to last argument forces a new entry, which overrides a match that would otherwise
    // be shared.
    EXPECT_NE(cache->AddColorKeyedTexture(device, "MENUS/black.png", false, kDefaultColorKey, true, false),
              plain);
}

TEST_F(RefManagerTest, KeyedRequestsAfterAPlainOneShareOneKeyedMaterial)
{
    const ResourceId plain = cache->AddTexture(device, "MENUS/black.png", "", false, false);
    const ResourceId keyed =
        cache->AddColorKeyedTexture(device, "MENUS/black.png", true, kDefaultColorKey, false, false);
    ASSERT_NE(keyed, plain);
    // The plain material comes first under this name and does not fit, so the search must go on
    // past it. Stopping there would make a new keyed material on every request. One creation and
    // three shared requests give a count of 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            cache->AddColorKeyedTexture(device, "menus\\BLACK.PNG", true, kDefaultColorKey, false, false),
            keyed);
    int entries = 0;
    cache->Materials().ForEach([&](auto&) { ++entries; });
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(cache->Materials().FindId(keyed)->count, 4);
}

TEST_F(RefManagerTest, CompressionIsOnlyKeptWhenTheCardTakesBothBlockFormats)
{
    // Three caches cover a card without DXT, a card with both formats and a cache with no hardware
    // information. Only the second keeps the request; no information counts as no support.
    const ResourceId without = cache->AddTexture(device, "", "", true, true);
    EXPECT_FALSE(FromId<Material>(without)->GetCompress());
    TestHardware dxt(true);
    RefManager able(nullptr, &dxt, folder.Path());
    EXPECT_TRUE(FromId<Material>(able.AddTexture(device, "", "", true, true))->GetCompress());
    RefManager unknown(nullptr, nullptr, folder.Path());
    EXPECT_FALSE(FromId<Material>(unknown.AddTexture(device, "", "", true, true))->GetCompress());
}

TEST_F(RefManagerTest, HandedInMaterialsAreOwnedAndCounted)
{
    // The cache takes over the material, so the test must not delete it. Handing in the same
    // pointer again adds a reference instead of a second entry.
    auto* material = new Material(cache.get(), false);
    material->name = "water/Dark";
    const ResourceId id = cache->AddMaterialReference(material);
    EXPECT_EQ(id, IdOf(material));
    EXPECT_EQ(cache->AddMaterialReference(material), id);
    EXPECT_EQ(MaterialCount(id), 2);
    // The key is the material's own name in upper case, with no folder put in front of it.
    EXPECT_EQ(cache->Materials().FindId(id)->key[0], "WATER/DARK");
    EXPECT_EQ(cache->AddMaterialReference(nullptr), 0u);
}

TEST_F(RefManagerTest, HeldMaterialsOutliveAPurgeUntilGivenBack)
{
    folder.Write("MENUS/white.png", PngBytes(4, 4, 0xFFFFFFFFu));
    const ResourceId kept = cache->AddTexture(device, "MENUS/black.png", "", false, false);
    const ResourceId unheld = cache->AddTexture(device, "MENUS/white.png", "", false, false);
    cache->ReleaseTexture(unheld);
    auto* overReleased = new Material(cache.get(), false);
    const ResourceId negative = cache->AddMaterialReference(overReleased);
    // The reference from handing it in brings the count to 1, so two releases leave it at -1.
    cache->ReleaseTexture(negative);
    cache->ReleaseTexture(negative);

    // Takes one extra reference on each material with a count above 0 and returns their ids. Here
    // kept goes from 1 to 2, so it is still at 1 after its owner lets go and survives the purge.
    const std::vector<ResourceId> held = cache->HoldMaterialsInUse();
    EXPECT_EQ(held, std::vector<ResourceId>{kept}) << "nobody's material and one below 0 are not held";
    cache->ReleaseTexture(kept);
    cache->PurgeAll();
    ASSERT_NE(cache->Materials().FindId(kept), nullptr);
    EXPECT_EQ(cache->Materials().FindId(unheld), nullptr);
    // A purge takes entries at exactly 0, so one that was released too often stays in the list.
    EXPECT_EQ(MaterialCount(negative), -1);

    // Handing the same ids back undoes the hold. The count of kept reaches 0 and the next purge
    // takes it.
    cache->ReleaseTextures(held);
    cache->PurgeAll();
    EXPECT_EQ(cache->Materials().FindId(kept), nullptr);
}

TEST_F(RefManagerTest, UpdateAdvancesEachAutoVideoOnceAndEveryMaterial)
{
    WriteTestVideo(folder.Path() + "water.avi", TestVideoSpec{});
    WriteTestVideo(folder.Path() + "still.avi", TestVideoSpec{});
    // The last argument asks the cache to advance the video in Update. The second request passes
    // false but shares the entry, so the first caller's choice stands and the frame still moves
    // from 0 to 1.
    const ResourceId water = cache->AddVideoTexture(device, "water.avi", true);
    EXPECT_EQ(cache->AddVideoTexture(device, "WATER.AVI", false), water)
        << "shared with the first request's options";
    const ResourceId still = cache->AddVideoTexture(device, "still.avi", false);
    auto* material = FromId<Material>(cache->AddTexture(device, "", "", true, false));
    material->SetStageScroll(0, 1.0f, 0.0f);

    cache->Update(0.01f);
    EXPECT_EQ(FromId<VideoTexture>(water)->GetFrame(), 1u);
    EXPECT_EQ(FromId<VideoTexture>(still)->GetFrame(), 0u);
    // Update also runs the stage animation of each material: a scroll of 1.0 per second over 0.01
    // s moves U by 0.01.
    EXPECT_FLOAT_EQ(material->stages[0].offsetU, 0.01f);
}

TEST_F(RefManagerTest, ResetVisitsMeshesThenCubesThenMaterialTargets)
{
    cache->AddAnimatedMesh(device, "bat.ams", "");
    cache->AddSkinnedMesh(device, "hero.sms", "");
    cache->AddStaticMesh(device, "rock.mdl", "", false, true, false);
    folder.Write("SKY/env.dds", CubeDdsBytes());
    auto* cube = FromId<CubeTexture>(cache->AddCubeTexture(device, "SKY/env.dds"));
    ASSERT_TRUE(cube->IsCreated());
    auto* target = FromId<Material>(cache->AddTexture(device, "", "", true, false));
    target->CreateRenderTarget(device, 64, 0);
    ASSERT_TRUE(target->renderTargetCreated);

    engine.log.clear();
    cache->InvalidateAll();
    EXPECT_FALSE(cube->IsCreated());
    EXPECT_FALSE(target->renderTargetCreated);
    EXPECT_EQ(target->GetRenderTargetTexture(), nullptr);
    // The engine log is kept across both calls to show their order, while the device log restarts
    // here so that its first entries come from the restore.
    device->ClearLog();
    cache->RestoreAll(device);
    EXPECT_TRUE(cube->IsCreated());
    EXPECT_TRUE(target->renderTargetCreated);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"invalidate animated mesh", "invalidate skinned mesh",
                                                    "invalidate static mesh", "restore animated mesh",
                                                    "restore skinned mesh", "restore static mesh"}));
    // The meshes' marks, then the cube, then the material's new target, in what the device saw.
    const auto& log = device->GetLog();
    ASSERT_GE(log.size(), 5u);
    // Three invalidate lines come first in the engine log, so the three restored meshes leave the
    // marks 4, 5 and 6. The cube map must be the very next call the device sees.
    EXPECT_EQ(log[0], "SetRenderState AlphaRef 4");
    EXPECT_EQ(log[2], "SetRenderState AlphaRef 6");
    EXPECT_NE(log[3].find("CreateCubeTexture"), std::string::npos) << log[3];
    bool targetMade = false;
    // Other device calls may come between the cube and the render target, so the rest of the log
    // is searched instead of one fixed place. The text "CreateTexture" does not occur in
    // "CreateCubeTexture", so the cube cannot be mistaken for the target.
    for (size_t i = 4; i < log.size(); ++i)
        targetMade = targetMade || log[i].find("CreateTexture") != std::string::npos;
    EXPECT_TRUE(targetMade);
}

} // namespace
