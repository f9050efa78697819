/*
 * Builds the sample content in the fixture's folder, hands the cache the program's loaders, then
 * asks for one item of each kind by relative path. Each request gives back a ResourceId, which
 * FromId turns into the object to inspect. The loaded set then goes through one invalidate and
 * restore, is released id by id, and is purged last.
 */
#include "engine/EngineLoaders.h"

#include "app/RefManager.h"
#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"
#include "engine/scene/CollisionModel.h"
#include "engine/scene/Scene.h"
#include "engine/skinned/SkinnedMesh.h"
#include "engine/static/StaticMesh.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

// The program's one set of engine loaders gives every kind of the sample content to the cache.
TEST(EngineLoaders, EverySampleKindLoadsThroughTheCache)
{
    StaticMeshFixture fx;
    content::ContentTree tree(fx.s.folder.Path());
    content::BuildAllContent(tree);
    ASSERT_TRUE(tree.Ok());
    RefManager& cache = *fx.cache;
    // The loaders go in before the first Add call, since the loads below are meant to run through
    // them.
    cache.SetEngineResources(&GetEngineLoaders());

    const ResourceId crate = cache.AddStaticMesh(fx.device, "PROPS/crate.mdl", "PROPS/", true, true, false);
    // An id of 0 means the load failed, so this stops the test before FromId's result is
    // dereferenced.
    ASSERT_NE(0u, crate);
    EXPECT_TRUE(FromId<StaticMesh>(crate)->IsLoaded());

    const ResourceId rat = cache.AddSkinnedMesh(fx.device, "MONSTERS/RAT/rat.sms", "MONSTERS/RAT/");
    ASSERT_NE(0u, rat);
    EXPECT_NE(nullptr, FromId<SkinnedMesh>(rat)->GetSkin());
    std::string ratList;
    const ResourceId ratModel =
        cache.CreateSkinnedModel(fx.device, "MONSTERS/RAT/rat.sms", "MONSTERS/RAT/", ratList);
    EXPECT_NE(0u, ratModel);

    const ResourceId chest = cache.AddAnimatedMesh(fx.device, "PROPS/CHEST/chest.ams", "PROPS/CHEST/");
    ASSERT_NE(0u, chest);
    EXPECT_GT(FromId<AnimatedMesh>(chest)->GetStoredFrameCount(), 0u);
    std::string chestList;
    // The list is read from the model's folder, named as the game names it from its program folder.
    const ResourceId chestModel = cache.CreateAnimatedModel(fx.device, "PROPS/CHEST/chest.ams",
                                                            fx.s.folder.Path() + "PROPS/CHEST/", chestList);
    ASSERT_NE(0u, chestModel);
    EXPECT_GT(FromId<AnimatedModel>(chestModel)->GetAnimationCount(), 1);

    const ResourceId town = cache.AddScene(fx.device, "TOWN/town.scn", "TOWN/", true, false, 0, false);
    ASSERT_NE(0u, town);
    EXPECT_TRUE(FromId<Scene>(town)->IsLoaded());
    const ResourceId townCollision = cache.AddCollisionModel("TOWN/town.col", 1, false);
    ASSERT_NE(0u, townCollision);
    EXPECT_TRUE(FromId<CollisionModel>(townCollision)->IsLoaded());

    // All seven ids are still held here, so the round trip covers each kind. No value is checked
    // afterwards; the test only has to get through it.
    cache.InvalidateAll();
    cache.RestoreAll(fx.device);
    cache.ReleaseStaticMesh(crate);
    // Each model is released before the mesh loaded from the same file.
    cache.ReleaseSkinnedModel(ratModel);
    cache.ReleaseSkinnedMesh(rat);
    cache.ReleaseAnimatedModel(chestModel);
    cache.ReleaseAnimatedMesh(chest);
    cache.ReleaseScene(town);
    cache.ReleaseCollisionModel(townCollision);
    cache.PurgeAll();
}
