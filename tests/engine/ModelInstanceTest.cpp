/*
 * Checks that a ModelInstance picks a static, animated or skinned model from the end of its path
 * and passes queries, animation calls and draws on to it. Each test builds a ModelWorld, which
 * puts content on disk and a cache over it, then makes handles and compares their answers with
 * those of the held model. Draws are compared as lists of recorded device calls, taken once
 * through the handle and once directly. Ownership is checked through the reference counts and list
 * sizes of the cache, so handles must be destroyed before their world.
 */
#include "engine/model/ModelInstance.h"

#include "MorphFixtures.h"
#include "StaticMeshFixtures.h"
#include "app/CubeTexture.h"
#include "app/Material.h"
#include "engine/EngineLoaders.h"
#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"
#include "engine/scene/Marker.h"
#include "engine/skinned/SkinnedMesh.h"
#include "engine/skinned/SkinnedModel.h"
#include "engine/static/StaticMesh.h"
#include "platform/image/SurfaceCodec.h"
#include "support/TextureFixtures.h"
#include "tools/content/Modules.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/SkinnedMeshFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using formats::MaterialRecord;

namespace
{
// The kind of model found in a handle. Nothing is also an expected result, for paths whose ending
// selects no kind.
enum class Held
{
    Nothing,
    Static,
    Animated,
    Skinned
};

// Compares exactly, with no tolerance. That is enough here because both sides are either the same
// calculation or a plain identity.
bool SameMatrix(const Matrix& a, const Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

// Returns the first getter that answers, so a handle holding two kinds would go unnoticed here;
// the kind test covers that by checking the size of each cache list.
Held KindHeld(const ModelInstance& model)
{
    if (model.GetStaticMesh())
        return Held::Static;
    if (model.GetAnimatedModel())
        return Held::Animated;
    if (model.GetSkinnedModel())
        return Held::Skinned;
    return Held::Nothing;
}

// The sample props and monsters in a program folder, a cache with the program's engine loaders over it,
// and a reflective model (a colour and a reflection mask on every surface) of each kind,
// "SHINY/shiny.mdl", "SHINY/AMS/shiny.ams" (with one animation "SHINE") and
// "SHINY/SMS/shiny.sms", the last two with one tag "HAND".
struct ModelWorld
{
    ModelWorld()
    {
        // Only the sample models the cases name (the crate, the chest, the rat): every case
        // builds its own folder, and the whole sample content is far too much to make a dozen
        // times over in one test.
        content::ContentTree tree(fx.s.folder.Path());
        content::BuildPropContent(tree);
        content::BuildMonsterContent(tree);
        // The fatal ASSERT macros cannot be used in a constructor, so a failed build is only
        // recorded and the test carries on.
        EXPECT_TRUE(tree.Ok());
        cache.SetEngineResources(&GetEngineLoaders());

        // The shiny models name their textures without a folder, so each model's own folder gets a
        // copy of both images.
        for (const std::string folder : {"SHINY/", "SHINY/AMS/", "SHINY/SMS/"})
        {
            fx.Texture(folder + "colour.png", 0xFF806040u);
            fx.Texture(folder + "mask.png", 0xFF808080u);
        }
        // Six colours, one for each face of the cube. The missing-cube test deletes this file
        // before it makes any handle.
        fx.s.folder.Write("CUBEMAPS/envmap.dds", DdsFileBytes(surface::kA8R8G8B8, 4, 4,
                                                              {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                               0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu},
                                                              true));
        WriteShinyStatic();
        WriteShinyAnimated();
        WriteShinySkinned();
        // A static mesh with a marker, under every spelling the kind test uses.
        formats::StaticMeshFile gold = CubeFile();
        formats::MarkerRecord marker;
        marker.name = "GLINT";
        marker.position = {0, 1, 0};
        gold.records.markers.push_back(marker);
        // The same bytes go under all three names, so a difference between the cases can only come
        // from the path. "goldmdl" has no dot on purpose.
        for (const char* name : {"ITEMS/gold.mdl", "gold.mdl", "goldmdl"})
            fx.Write(name, formats::WriteStaticMesh(gold));
    }

    // Makes a new handle on every call, even for a repeated path, so any sharing the tests see
    // comes from the cache. The handle uses this world's cache and device and must go first; the
    // tests declare the world before the handles, and locals are destroyed in reverse order.
    std::unique_ptr<ModelInstance> Make(const std::string& path)
    {
        return std::make_unique<ModelInstance>(fx.device, cache, fx.s.settings, path, "", "");
    }

    void WriteShinyStatic() const
    {
        formats::StaticMeshFile file = CubeFile();
        file.textures = {{"colour.png", 0}, {"mask.png", 1}};
        // Each pair ties a texture slot to an index in the list above: the colour slot takes entry
        // 0 and the reflection mask slot takes entry 1.
        file.materials = {
            MaterialWith("SHINY", 0, {{MaterialRecord::Colour, 0}, {MaterialRecord::ReflectionMask, 1}})};
        fx.Write("SHINY/shiny.mdl", formats::WriteStaticMesh(file));
    }

    void WriteShinyAnimated() const
    {
        // One quad over three frames. QuadStrip also supplies the "HAND" tag, whose origin moves
        // with the frame; the tag test relies on that.
        formats::AnimatedMeshFile file = QuadStrip(formats::AnimatedMeshFile::Version::V4, 1, 3);
        file.textures = {{"colour.png", 0}, {"mask.png", 1}};
        // The numbers are indices into the texture list, one for each slot: the first slot takes
        // entry 0, the third takes entry 1, and -1 leaves a slot unused.
        file.materials = {MaterialWith("SHINY", {0, -1, 1, -1, -1, -1, -1})};
        fx.Write("SHINY/AMS/shiny.ams", formats::WriteAnimatedMesh(file));
        fx.s.folder.Write("SHINY/AMS/animation.dat",
                          formats::AnimationListWriter().Animated("SHINE", 0, 2, 10).Str());
    }

    void WriteShinySkinned() const
    {
        formats::SkinnedMeshFile file;
        file.textures = {{"colour.png", 0}, {"mask.png", 1}};
        MaterialRecord m;
        m.name = "SHINY";
        m.textures[MaterialRecord::Colour] = 0;
        m.textures[MaterialRecord::ReflectionMask] = 1;
        file.materials = {m};
        // This tag carries data, unlike the one QuadStrip makes, so the tag test can look for a
        // definite string.
        file.tags = {{"HAND", std::string("GLOWTORCH")}};
        formats::SkinnedMeshFile::Segment segment;
        segment.triangles = {{0, 1, 2, 0}};
        for (int k = 0; k < 3; ++k)
        {
            // The three positions come out as (0,0,0), (1,1,0) and (2,0,0); k % 2 lifts the middle
            // one so that the triangle has an area.
            segment.vertices.push_back(
                {{0, {float(k), float(k % 2), 0}, formats::EncodeAngleNormal({0, 1, 0}), 1}});
            segment.texCoords.push_back({float(k), 0});
        }
        file.segments = {segment};
        file.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
        fx.Write("SHINY/SMS/shiny.sms", formats::WriteSkinnedMesh(file));
    }

    // Must stay declared before cache, which binds to a member of it: members are initialised in
    // the order of their declaration.
    StaticMeshFixture fx;
    RefManager& cache = *fx.cache;
};

// Both sides of a comparison draw with this one matrix and light, so a difference in the logs must
// come from the calls themselves.
const Matrix kModelView = MatrixTranslation(0, 0, 5);
const Vec3 kLight{0, -1, 0};

// The calls the handle's draws make, next to the calls the held model's own draws make with
// the same arguments. The model is drawn once first, so both sides find its vertices already
// posed (a repeated pose writes nothing the second time).
struct DrawLogs
{
    std::vector<std::string> handle, direct;
};

// Draws through the handle and then directly, choosing the direct call by the held kind and by
// whether the handle has a cube. The caller compares the two logs. A handle holding nothing gives
// two empty logs, which are equal, so callers that expect a picture also check HasDraw.
DrawLogs CompareRender(ModelWorld& w, ModelInstance& model)
{
    RecordingDevice* device = w.fx.device;
    CubeTexture* cube = model.GetEnvironmentMap();
    model.Render(device, kModelView, kLight, true);
    // Drops the calls of the warm-up draw, leaving only the second one to compare.
    device->ClearLog();
    DrawLogs logs;
    model.Render(device, kModelView, kLight, true);
    // Taken before the direct draw, so that the calls of the two sides do not end up in one list.
    logs.handle = device->TakeLog();
    if (SkinnedModel* skinned = model.GetSkinnedModel())
        cube ? skinned->RenderEnvMapped(device, kModelView, cube->GetCubeTexture(), kLight, true)
             : skinned->Render(device, kModelView, kLight, true);
    else if (AnimatedModel* animated = model.GetAnimatedModel())
        cube ? animated->RenderWithCubeMap(device, kModelView, cube, kLight, true)
             : animated->Render(device, kModelView, kLight, true);
    else if (StaticMesh* mesh = model.GetStaticMesh())
        cube ? mesh->RenderWithCube(device, kModelView, cube->GetCubeTexture(), kLight)
             : mesh->RenderWithoutCube(device, kModelView, kLight);
    logs.direct = device->TakeLog();
    return logs;
}

// Does for the additive and simple draws what CompareRender does for the main one. Both go into
// one log, so the direct side has to make them in the same order as the handle.
DrawLogs CompareOtherDraws(ModelWorld& w, ModelInstance& model)
{
    RecordingDevice* device = w.fx.device;
    // One warm-up draw is enough for both kinds of draw, since no time passes between them and the
    // pose stays the same.
    model.RenderSimple(device, kModelView, true);
    device->ClearLog();
    DrawLogs logs;
    model.RenderAdditive(device, kModelView, kLight, true);
    model.RenderSimple(device, kModelView, true);
    logs.handle = device->TakeLog();
    if (SkinnedModel* skinned = model.GetSkinnedModel())
    {
        skinned->RenderAdditive(device, kModelView, kLight, true);
        skinned->RenderSimple(device, kModelView, true);
    }
    else if (AnimatedModel* animated = model.GetAnimatedModel())
    {
        animated->RenderAdditive(device, kModelView, kLight, true);
        animated->RenderSimple(device, kModelView, true);
    }
    else if (StaticMesh* mesh = model.GetStaticMesh())
    {
        // The static mesh's draws lack the last argument that the other two kinds take, so the
        // handle has to drop it.
        mesh->RenderAdditive(device, kModelView, kLight);
        mesh->RenderSimple(device, kModelView);
    }
    logs.direct = device->TakeLog();
    return logs;
}

// Guards against a comparison that passes because both logs are empty. Calling rfind with position
// 0 tests only the start of the string, so a call matches by its name whatever arguments follow
// it.
bool HasDraw(const std::vector<std::string>& log)
{
    for (const std::string& call : log)
        if (call.rfind("DrawIndexedPrimitive", 0) == 0)
            return true;
    return false;
}

// Holds for a static handle as well as an empty one. It asks the queries first, then makes the
// play, queue and blend calls and an update, and asks again to show that none of them left a
// channel behind.
void ExpectNoAnimations(ModelInstance& model)
{
    EXPECT_EQ(0, model.GetAnimationCount());
    EXPECT_EQ(0, model.GetChannelCount());
    EXPECT_EQ(0, model.GetTagCount());
    EXPECT_EQ(0, model.GetFiredKeyCount());
    EXPECT_FALSE(model.IsPlaying());
    EXPECT_FALSE(model.HasAnimation("OPEN"));
    EXPECT_FALSE(model.IsAnimationPlaying("OPEN"));
    EXPECT_FALSE(model.IsAnimationQueued("OPEN"));
    EXPECT_FALSE(model.IsAnimationIndexPlaying(0));
    model.PlayAnimation(0, true, 1.0f);
    model.PlayAnimationByName("OPEN", true, 1.0f);
    model.QueueAnimation(0, false, 0.2f, 1.0f);
    model.QueueAnimationByName("OPEN", false, 0.2f, 1.0f);
    model.BlendToAnimation(0, false, 0.2f, 1.0f);
    model.BlendToAnimationByName("OPEN", false, 0.2f, 1.0f);
    model.Update(1.0f);
    EXPECT_EQ(0, model.GetChannelCount());
    EXPECT_FALSE(model.IsPlaying());
    EXPECT_EQ(-1, model.FindAnimation("OPEN"));
    EXPECT_EQ("", model.GetAnimationName(0));
    EXPECT_EQ(0.0f, model.GetAnimationLength(0));
    EXPECT_EQ("", model.GetFiredKey(0));
    // Starts away from identity, so a call that handed the matrix back untouched would fail. The
    // vector below starts at sevens for the same reason.
    Matrix tag = MatrixTranslation(7, 7, 7);
    EXPECT_TRUE(SameMatrix(MatrixIdentity(), model.GetTagTransform(tag, 0)));
    Vec3 where{7, 7, 7};
    EXPECT_EQ(Vec3{}, model.GetTagPosition(where, 0));
}
} // namespace

TEST(ModelInstance, TheLastThreeCharactersChooseTheKind)
{
    struct Case
    {
        const char* path;
        Held held;
    };
    // Letter case does not matter and no dot is needed, as "goldmdl" shows. The bare "mdl" is
    // expected to hold nothing although its three characters match, and "gold.mdl.bak" goes by its
    // last three, "bak".
    const Case cases[] = {
        {"ITEMS/gold.mdl", Held::Static},
        {"gold.MDL", Held::Static},
        {"goldmdl", Held::Static},
        {"ITEMS/GOLD.mDl", Held::Static},
        {"PROPS/CHEST/chest.ams", Held::Animated},
        {"MONSTERS/RAT/rat.SMS", Held::Skinned},
        {"abc", Held::Nothing},
        {".xyz", Held::Nothing},
        {"mdl", Held::Nothing},
        {"", Held::Nothing},
        {"ITEMS/gold.mdl.bak", Held::Nothing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A fresh world for each case lets the list sizes below count from zero.
        ModelWorld w;
        std::unique_ptr<ModelInstance> model = w.Make(c.path);
        EXPECT_EQ(c.held, KindHeld(*model));
        EXPECT_EQ(c.path, model->GetPath());
        EXPECT_EQ("", model->GetFolder());
        // The matching list has one entry and the other two have none, so the handle did not try
        // one kind after another.
        EXPECT_EQ(c.held == Held::Static ? 1u : 0u, w.cache.StaticMeshes().Size());
        EXPECT_EQ(c.held == Held::Animated ? 1u : 0u, w.cache.AnimatedModels().Size());
        EXPECT_EQ(c.held == Held::Skinned ? 1u : 0u, w.cache.SkinnedModels().Size());
        // Having a mesh pointer does not by itself show that the file was read, so that is checked
        // separately.
        if (c.held == Held::Static)
        {
            EXPECT_TRUE(model->GetStaticMesh()->IsLoaded());
        }
        if (c.held != Held::Nothing)
            continue;
        // Holding nothing: every answer neutral, nothing drawn.
        ExpectNoAnimations(*model);
        EXPECT_EQ(0, model->GetMarkerCount());
        EXPECT_EQ(nullptr, model->GetMarker(0));
        EXPECT_EQ(0, model->GetMaterialCount());
        EXPECT_EQ(nullptr, model->GetMaterialTexture(0));
        EXPECT_EQ(nullptr, model->GetSegmentTexture(0));
        EXPECT_EQ(Vec3{}, model->GetBoundsMin());
        EXPECT_EQ(Vec3{}, model->GetBoundsMax());
        EXPECT_EQ(nullptr, model->GetEnvironmentMap());
        // Removes whatever was recorded earlier, so that the empty log below speaks only for the
        // three draws.
        w.fx.device->ClearLog();
        model->Render(w.fx.device, kModelView, kLight, true);
        model->RenderAdditive(w.fx.device, kModelView, kLight, true);
        model->RenderSimple(w.fx.device, kModelView, true);
        EXPECT_TRUE(w.fx.device->GetLog().empty());
    }
}

TEST(ModelInstance, StaticHandleForwardsToItsMesh)
{
    ModelWorld w;
    std::unique_ptr<ModelInstance> model = w.Make("ITEMS/gold.mdl");
    StaticMesh* mesh = model->GetStaticMesh();
    // These two are fatal because the rest of the test reads through the pointer.
    ASSERT_NE(nullptr, mesh);
    ASSERT_TRUE(mesh->IsLoaded());

    ExpectNoAnimations(*model);
    ASSERT_EQ(1, model->GetMarkerCount());
    ASSERT_NE(nullptr, model->GetMarker(0));
    // Comparing addresses shows that the handle lends out the mesh's own marker and not a copy;
    // the mesh keeps ownership.
    EXPECT_EQ(mesh->markers[0].get(), model->GetMarker(0));
    EXPECT_EQ(Vec3(0, 1, 0), model->GetMarker(0)->position);
    // One past the end and a negative index both give null instead of reading outside the list.
    EXPECT_EQ(nullptr, model->GetMarker(1));
    EXPECT_EQ(nullptr, model->GetMarker(-1));
    EXPECT_EQ(mesh->boxMin, model->GetBoundsMin());
    EXPECT_EQ(mesh->boxMax, model->GetBoundsMax());
    // A fixed value as well, because the two checks above would also pass if mesh and handle both
    // reported empty bounds.
    EXPECT_EQ(Vec3(1, 1, 1), model->GetBoundsMax());

    const DrawLogs main = CompareRender(w, *model);
    EXPECT_TRUE(HasDraw(main.handle));
    EXPECT_EQ(main.direct, main.handle);
    const DrawLogs other = CompareOtherDraws(w, *model);
    EXPECT_TRUE(HasDraw(other.handle));
    EXPECT_EQ(other.direct, other.handle);
}

TEST(ModelInstance, MaterialCallsReachTheHeldMesh)
{
    for (const char* path : {"SHINY/shiny.mdl", "SHINY/AMS/shiny.ams", "SHINY/SMS/shiny.sms"})
    {
        SCOPED_TRACE(path);
        ModelWorld w;
        std::unique_ptr<ModelInstance> model = w.Make(path);
        ASSERT_EQ(1, model->GetMaterialCount());
        Material* own = model->GetMaterialTexture(0);
        ASSERT_NE(nullptr, own);
        // The model has one segment using its one material, so both getters must lead to the same
        // object.
        EXPECT_EQ(own, model->GetSegmentTexture(0));
        EXPECT_EQ(nullptr, model->GetSegmentTexture(1));
        EXPECT_EQ(nullptr, model->GetSegmentTexture(-1));
        EXPECT_EQ(nullptr, model->GetMaterialTexture(-1));

        // The test now holds one reference of its own to this material, which it gives back at the
        // end of the loop.
        const ResourceId other =
            w.cache.AddMaterial(w.fx.device, "PROPS/crate.png", "", "", "", "", false, false);
        ASSERT_NE(0u, other);
        model->SetMaterialTexture(0, FromId<Material>(other));
        EXPECT_EQ(FromId<Material>(other), model->GetMaterialTexture(0));
        // The segment took one reference of its own; the replaced one was given back.
        EXPECT_EQ(2, w.cache.Materials().FindId(other)->count);
        // The replaced material is still found, with a count of zero: releasing the last reference
        // leaves the entry in the cache until a purge. That is why the pointer can still be used
        // for the lookup.
        EXPECT_EQ(0, w.cache.Materials().FindId(IdOf(own))->count);
        w.cache.ReleaseTexture(other);
    }
}

TEST(ModelInstance, AnimatedKindsForwardAnimationCalls)
{
    struct Case
    {
        const char* path;
        Held held;
        const char* first;
        const char* second;
        const char* key; // fired while the second plays
        int count;
    };
    // The count column also fixes the first index past the end, 2 for the chest and 4 for the rat.
    const Case cases[] = {
        {"PROPS/CHEST/chest.ams", Held::Animated, "CLOSED", "OPEN", "CREAK", 2},
        {"MONSTERS/RAT/rat.sms", Held::Skinned, "IDLE", "WALK", "FOOTSTEP", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ModelWorld w;
        std::unique_ptr<ModelInstance> model = w.Make(c.path);
        ASSERT_EQ(c.held, KindHeld(*model));
        AnimatedModel* animated = model->GetAnimatedModel();
        SkinnedModel* skinned = model->GetSkinnedModel();
        // The check above leaves just one of the two pointers non-null, so the lambda can choose
        // by testing one of them.
        const auto modelLength = [&](int i)
        { return animated ? animated->AnimationLength(i) : skinned->AnimationLength(i); };

        ASSERT_EQ(c.count, model->GetAnimationCount());
        EXPECT_EQ(c.first, model->GetAnimationName(0));
        EXPECT_EQ(c.second, model->GetAnimationName(1));
        EXPECT_EQ("", model->GetAnimationName(c.count));
        EXPECT_EQ("", model->GetAnimationName(-1));
        EXPECT_EQ(1, model->FindAnimation(c.second));
        // For the chest this shows that names are case sensitive: it has "OPEN", yet "open" is not
        // found.
        EXPECT_EQ(-1, model->FindAnimation("open"));
        EXPECT_TRUE(model->HasAnimation(c.first));
        EXPECT_FALSE(model->HasAnimation("NONE"));
        EXPECT_GT(model->GetAnimationLength(1), 0.0f);
        EXPECT_EQ(modelLength(1), model->GetAnimationLength(1));
        EXPECT_EQ(modelLength(1), model->GetAnimationLengthByName(c.second));
        EXPECT_EQ(0.0f, model->GetAnimationLengthByName("NONE"));
        EXPECT_EQ(0, model->GetMarkerCount());
        EXPECT_EQ(nullptr, model->GetMarker(0));
        EXPECT_EQ(1, model->GetMaterialCount());
        // The skinned model gives its bounds as pointers and the animated one as values, hence the
        // dereference on one side only.
        EXPECT_EQ(animated ? animated->GetBoundsMax() : *skinned->GetBoundsMax(), model->GetBoundsMax());
        EXPECT_EQ(animated ? animated->GetBoundsMin() : *skinned->GetBoundsMin(), model->GetBoundsMin());
        EXPECT_NE(model->GetBoundsMin(), model->GetBoundsMax());

        // From here the channel count tells the calls apart. Playing leaves 1, queueing makes 2,
        // clearing the queue returns to 1, queueing again makes 2, the two blends make 3 and 4,
        // and the last play brings it back to 1.
        model->PlayAnimationByName(c.first, true, 1.0f);
        EXPECT_EQ(1, model->GetChannelCount());
        EXPECT_TRUE(model->IsPlaying());
        EXPECT_TRUE(model->IsAnimationPlaying(c.first));
        EXPECT_TRUE(model->IsAnimationIndexPlaying(0));
        model->QueueAnimationByName(c.second, true, 0.1f, 1.0f);
        EXPECT_EQ(2, model->GetChannelCount());
        EXPECT_TRUE(model->IsAnimationQueued(c.second));
        // A queued animation has a channel but does not count as playing yet.
        EXPECT_FALSE(model->IsAnimationPlaying(c.second));
        model->ClearQueuedAnimations();
        EXPECT_EQ(1, model->GetChannelCount());
        EXPECT_FALSE(model->IsAnimationQueued(c.second));
        model->QueueAnimation(1, true, 0.1f, 1.0f);
        EXPECT_TRUE(model->IsAnimationQueued(c.second));
        // A blend adds a channel and removes neither the playing one nor the queued one, so the
        // count goes from 2 to 3.
        model->BlendToAnimation(0, true, 0.1f, 1.0f);
        EXPECT_EQ(3, model->GetChannelCount());
        model->BlendToAnimationByName(c.second, true, 0.1f, 1.0f);
        EXPECT_EQ(4, model->GetChannelCount());
        EXPECT_TRUE(model->IsAnimationPlaying(c.second));
        // Playing replaces every channel, which is why animation 0 is no longer playing
        // afterwards.
        model->PlayAnimation(1, true, 1.0f);
        EXPECT_EQ(1, model->GetChannelCount());
        EXPECT_TRUE(model->IsAnimationIndexPlaying(1));
        EXPECT_FALSE(model->IsAnimationIndexPlaying(0));
        // Index 5 is out of range for both models, so the call is ignored and the current
        // animation goes on.
        model->PlayAnimation(5, true, 1.0f);
        EXPECT_TRUE(model->IsAnimationIndexPlaying(1));

        // Time moves only through Update; the key of the playing animation comes out of it.
        EXPECT_EQ(0, model->GetFiredKeyCount());
        bool fired = false;
        // Stops at the first step that fires a key, so the key is at index 0. The limit of 100
        // steps, two seconds of model time, keeps a model that never fires from looping forever.
        for (int step = 0; step < 100 && !fired; ++step)
        {
            model->Update(0.02f);
            fired = model->GetFiredKeyCount() > 0;
        }
        ASSERT_TRUE(fired);
        EXPECT_EQ(c.key, model->GetFiredKey(0));
        // The count itself is the first index past the end, and it gives an empty name just as -1
        // does.
        EXPECT_EQ("", model->GetFiredKey(model->GetFiredKeyCount()));
        EXPECT_EQ("", model->GetFiredKey(-1));
        model->ClearFiredKeys();
        EXPECT_EQ(0, model->GetFiredKeyCount());

        // Compared after the updates, so the draws are also checked with the animation under way.
        const DrawLogs main = CompareRender(w, *model);
        EXPECT_TRUE(HasDraw(main.handle));
        EXPECT_EQ(main.direct, main.handle);
        const DrawLogs other = CompareOtherDraws(w, *model);
        EXPECT_TRUE(HasDraw(other.handle));
        EXPECT_EQ(other.direct, other.handle);
    }
}

TEST(ModelInstance, TagCallsReachTheAnimatedKinds)
{
    for (const char* path : {"SHINY/AMS/shiny.ams", "SHINY/SMS/shiny.sms"})
    {
        SCOPED_TRACE(path);
        ModelWorld w;
        std::unique_ptr<ModelInstance> model = w.Make(path);
        ASSERT_EQ(1, model->GetTagCount());
        EXPECT_EQ("HAND", model->GetTagName(0));
        EXPECT_EQ("", model->GetTagName(1));
        EXPECT_EQ("", model->GetTagName(-1));
        Matrix expected, got;
        Vec3 expectedAt, gotAt;
        if (AnimatedModel* animated = model->GetAnimatedModel())
        {
            EXPECT_EQ(animated->GetTagData(0), model->GetTagData(0));
            // The tag origin in frame f is (f, 2f, 3f), which is zero in frame 0 and would look
            // like the neutral answer. Moving the pose on makes the position distinct, as the
            // check below confirms.
            animated->SetPoseAtTime(0, 2.0f);
            animated->GetTagTransform(expected, 0);
            animated->GetTagPosition(expectedAt, 0);
            EXPECT_NE(Vec3{}, expectedAt);
        }
        else
        {
            EXPECT_EQ("GLOWTORCH", model->GetTagData(0));
            model->GetSkinnedModel()->GetTagTransform(expected, 0);
            model->GetSkinnedModel()->GetTagPosition(expectedAt, 0);
        }
        EXPECT_TRUE(SameMatrix(expected, model->GetTagTransform(got, 0)));
        EXPECT_EQ(expectedAt, model->GetTagPosition(gotAt, 0));
        // The matrix still holds the result for tag 0, so an index out of range has to reset it to
        // identity.
        EXPECT_TRUE(SameMatrix(MatrixIdentity(), model->GetTagTransform(got, 1)));
    }
}

TEST(ModelInstance, AnimationStateCopiesOnlyBetweenHandlesOfOneAnimatedKind)
{
    ModelWorld w;
    std::unique_ptr<ModelInstance> chest = w.Make("PROPS/CHEST/chest.ams");
    std::unique_ptr<ModelInstance> chest2 = w.Make("PROPS/CHEST/chest.ams");
    std::unique_ptr<ModelInstance> rat = w.Make("MONSTERS/RAT/rat.sms");
    std::unique_ptr<ModelInstance> rat2 = w.Make("MONSTERS/RAT/rat.sms");
    std::unique_ptr<ModelInstance> crate = w.Make("PROPS/crate.mdl");
    std::unique_ptr<ModelInstance> none = w.Make("abc");
    // The chest gets two channels and the rat one, so a copy that wrongly went through between
    // them would change a count.
    chest->PlayAnimationByName("OPEN", false, 1.0f);
    chest->QueueAnimationByName("CLOSED", true, 0.1f, 1.0f);
    rat->PlayAnimationByName("WALK", true, 1.0f);

    // The copy brings the queued channel along with the playing one.
    chest2->CopyAnimationState(*chest);
    EXPECT_EQ(2, chest2->GetChannelCount());
    EXPECT_TRUE(chest2->IsAnimationPlaying("OPEN"));
    EXPECT_TRUE(chest2->IsAnimationQueued("CLOSED"));
    rat2->CopyAnimationState(*rat);
    EXPECT_EQ(1, rat2->GetChannelCount());
    EXPECT_TRUE(rat2->IsAnimationPlaying("WALK"));

    // Across kinds, and from or into a static or empty handle, nothing changes.
    for (ModelInstance* from : {rat.get(), crate.get(), none.get()})
        chest->CopyAnimationState(*from);
    EXPECT_EQ(2, chest->GetChannelCount());
    EXPECT_TRUE(chest->IsAnimationPlaying("OPEN"));
    for (ModelInstance* from : {chest.get(), crate.get(), none.get()})
        rat->CopyAnimationState(*from);
    EXPECT_EQ(1, rat->GetChannelCount());
    EXPECT_TRUE(rat->IsAnimationPlaying("WALK"));
    crate->CopyAnimationState(*chest);
    none->CopyAnimationState(*rat);
    EXPECT_EQ(0, crate->GetChannelCount());
    EXPECT_EQ(0, none->GetChannelCount());

    // A handle copying its own state keeps it (the skinned model would clear its channels first).
    chest->CopyAnimationState(*chest);
    rat->CopyAnimationState(*rat);
    EXPECT_EQ(2, chest->GetChannelCount());
    EXPECT_EQ(1, rat->GetChannelCount());
    EXPECT_TRUE(rat->IsAnimationPlaying("WALK"));
}

TEST(ModelInstance, EnvironmentCubeOnlyForReflectiveMeshesWithCubeMapping)
{
    struct Case
    {
        const char* path;
        int cubeMapping;
        bool cube;
    };
    // A cube needs both a reflective material and the setting. The cases take away the setting
    // first, then the reflection, and end with a handle that holds nothing.
    const Case cases[] = {
        {"SHINY/shiny.mdl", 1, true},       {"SHINY/AMS/shiny.ams", 1, true},
        {"SHINY/SMS/shiny.sms", 1, true},   {"SHINY/shiny.mdl", 0, false},
        {"SHINY/AMS/shiny.ams", 0, false},  {"SHINY/SMS/shiny.sms", 0, false},
        {"PROPS/crate.mdl", 1, false},      {"PROPS/CHEST/chest.ams", 1, false},
        {"MONSTERS/RAT/rat.sms", 1, false}, {"abc", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " CUBEMAPPING " + std::to_string(c.cubeMapping));
        ModelWorld w;
        // Has to come before Make, because the handle reads the setting when it is made.
        w.fx.s.settings.SetInt(IntSetting::CubeMapping, c.cubeMapping);
        std::unique_ptr<ModelInstance> model = w.Make(c.path);
        // Without a cube the list stays empty, so the cube is not even loaded when it is not
        // wanted.
        ASSERT_EQ(c.cube ? 1u : 0u, w.cache.CubeTextures().Size());
        ASSERT_EQ(c.cube, model->GetEnvironmentMap() != nullptr);
        if (c.cube)
        {
            EXPECT_EQ(IdOf(model->GetEnvironmentMap()), w.cache.CubeTextures().At(0).id);
            EXPECT_NE(nullptr, model->GetEnvironmentMap()->GetCubeTexture());
        }
        // The draw takes the cube path exactly when the cube is held.
        const DrawLogs main = CompareRender(w, *model);
        EXPECT_EQ(main.direct, main.handle);
        // The setting is read once: a later change leaves the handle as it was.
        w.fx.s.settings.SetInt(IntSetting::CubeMapping, 1 - c.cubeMapping);
        EXPECT_EQ(c.cube, model->GetEnvironmentMap() != nullptr);
        model.reset();
        if (c.cube)
        {
            // Destroying the handle gives its reference back, but the entry stays in the list at
            // zero, so At(0) is still valid.
            EXPECT_EQ(0, w.cache.CubeTextures().At(0).count);
        }
    }
}

TEST(ModelInstance, DestroyingGivesBackExactlyOneReference)
{
    ModelWorld w;
    std::vector<std::unique_ptr<ModelInstance>> models;
    // The indices matter below: 0 and 1 are gold, 2 the shiny static, 3 and 4 the shiny animated,
    // 5 the chest, 6 and 7 the rat, and 8 the shiny skinned model.
    for (const char* path :
         {"ITEMS/gold.mdl", "ITEMS/gold.mdl", "SHINY/shiny.mdl", "SHINY/AMS/shiny.ams", "SHINY/AMS/shiny.ams",
          "PROPS/CHEST/chest.ams", "MONSTERS/RAT/rat.sms", "MONSTERS/RAT/rat.sms", "SHINY/SMS/shiny.sms"})
        models.push_back(w.Make(path));
    // Gives -99 for a resource that is not in the list, so a missing entry cannot be mistaken for
    // one that is present with a count of zero.
    const auto count = [](auto& list, const void* resource)
    {
        const auto* entry = list.FindId(reinterpret_cast<ResourceId>(resource));
        return entry ? entry->count : -99;
    };
    StaticMesh* gold = models[0]->GetStaticMesh();
    EXPECT_EQ(gold, models[1]->GetStaticMesh());
    EXPECT_EQ(2, count(w.cache.StaticMeshes(), gold));
    // The four reflective handles share the one cube.
    ASSERT_EQ(1u, w.cache.CubeTextures().Size());
    // Handles 2, 3, 4 and 8.
    EXPECT_EQ(4, w.cache.CubeTextures().At(0).count);
    // Each animated or skinned handle has a model of its own over one shared mesh.
    EXPECT_NE(models[3]->GetAnimatedModel(), models[4]->GetAnimatedModel());
    EXPECT_EQ(1, count(w.cache.AnimatedModels(), models[3]->GetAnimatedModel()));
    EXPECT_EQ(2, count(w.cache.AnimatedMeshes(), models[3]->GetAnimatedModel()->GetMesh()));
    EXPECT_EQ(2, count(w.cache.SkinnedMeshes(), models[6]->GetSkinnedModel()->mesh));

    models[1].reset();
    EXPECT_EQ(1, count(w.cache.StaticMeshes(), gold));
    models[2].reset();
    EXPECT_EQ(3, w.cache.CubeTextures().At(0).count);
    // Saved before the reset because the handle cannot be asked afterwards; it serves only as a
    // key for the lookup.
    AnimatedModel* shinyAnimated = models[4]->GetAnimatedModel();
    models[4].reset();
    EXPECT_EQ(0, count(w.cache.AnimatedModels(), shinyAnimated));
    // Still 2 although one handle is gone: the released model stays in the cache at zero and keeps
    // its reference to the mesh until it is purged.
    EXPECT_EQ(2, count(w.cache.AnimatedMeshes(), models[3]->GetAnimatedModel()->GetMesh()));
    EXPECT_EQ(2, w.cache.CubeTextures().At(0).count);
    SkinnedModel* rat = models[7]->GetSkinnedModel();
    models[7].reset();
    EXPECT_EQ(0, count(w.cache.SkinnedModels(), rat));
    EXPECT_EQ(1, count(w.cache.SkinnedModels(), models[6]->GetSkinnedModel()));

    // With every handle gone the purge leaves nothing: no reference was lost or kept twice.
    models.clear();
    // The idle models still hold meshes, so the purge has to free those as well once the models
    // go. A single reference too many would leave an entry in one of the lists below.
    w.cache.PurgeAll();
    EXPECT_EQ(0u, w.cache.StaticMeshes().Size());
    EXPECT_EQ(0u, w.cache.AnimatedModels().Size());
    EXPECT_EQ(0u, w.cache.AnimatedMeshes().Size());
    EXPECT_EQ(0u, w.cache.SkinnedModels().Size());
    EXPECT_EQ(0u, w.cache.SkinnedMeshes().Size());
    EXPECT_EQ(0u, w.cache.AnimationClips().Size());
    EXPECT_EQ(0u, w.cache.CubeTextures().Size());
    EXPECT_EQ(0u, w.cache.Materials().Size());
}

TEST(ModelInstance, AMissingEnvironmentCubeIsStillOneReferenceAndDrawsSafely)
{
    ModelWorld w;
    // Done after the world has written the file and before the first handle asks for it.
    std::filesystem::remove(w.fx.s.folder.Path() + "CUBEMAPS/envmap.dds");
    for (const char* path : {"SHINY/shiny.mdl", "SHINY/AMS/shiny.ams", "SHINY/SMS/shiny.sms"})
    {
        SCOPED_TRACE(path);
        std::unique_ptr<ModelInstance> model = w.Make(path);
        ASSERT_NE(nullptr, model->GetEnvironmentMap());
        // The cube object exists and is counted, but has no device texture. The draws below
        // therefore take the cube path with a null texture.
        EXPECT_EQ(nullptr, model->GetEnvironmentMap()->GetCubeTexture());
        const DrawLogs main = CompareRender(w, *model);
        EXPECT_TRUE(HasDraw(main.handle));
        EXPECT_EQ(main.direct, main.handle);
        model.reset();
        EXPECT_EQ(0, w.cache.CubeTextures().At(0).count);
    }
}
