/*
 * Builds real items from model files through the engine's model factory and checks what reaches
 * the item: bounds, collision, animations, drawing, particles and cache references. The fixture
 * writes sample content to a folder and gathers the device, cache and settings in a services
 * bundle, from which Make creates items. A model and a collision mesh each hold a reference on a
 * cache entry, so destroying an item has to lower those counts. The last test covers input for
 * which the factory gives nothing, and an item that is built without its collision mesh.
 */
#include "data/EngineItemModel.h"

#include "app/Material.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/EngineLoaders.h"
#include "engine/effects/ParticleManager.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/model/ModelInstance.h"
#include "engine/morph/AnimatedModel.h"
#include "engine/scene/Marker.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Random.h"
#include "tests/data/RecordingServices.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The sample content in a program folder, a cache with the program's engine loaders over it, a services
// bundle of the device, that cache and the settings (nothing installed anywhere: items get the engine's
// models through the bundle), and "PROPS/lantern.mdl": the crate's box with a marker that sheds "SPARK"
// particles from its lid.
class EngineItemModelTest : public ::testing::Test
{
  public:
    // The content has to be written and the loaders set before the first item is made, because
    // making one loads its files through this cache. The lantern is put in the same folder, so it
    // loads like the sample models.
    EngineItemModelTest()
    {
        content::ContentTree tree(fx.s.folder.Path());
        content::BuildAllContent(tree);
        EXPECT_TRUE(tree.Ok());
        fx.cache->SetEngineResources(&GetEngineLoaders());
        services.device = fx.device;
        services.cache = fx.cache.get();
        services.settings = &fx.s.settings;

        formats::StaticMeshFile lantern;
        lantern.objects.push_back(QuadObject(content::BoxQuads({-1, 0, -1}, {1, 2, 1})));
        formats::MarkerRecord marker;
        marker.name = "Particle01";
        // The box reaches from y 0 to y 2, so this puts the marker in the middle of its top face
        // and on the vertical axis through the model's origin.
        marker.position = {0, 2, 0};
        marker.data = "spark";
        lantern.records.markers.push_back(marker);
        fx.Write("PROPS/lantern.mdl", formats::WriteStaticMesh(lantern));
    }

    // Each template is kept by the fixture and so outlives the items a test holds. They are stored
    // through pointers, so adding another one does not move those already made. Passing a bundle
    // replaces the fixture's own for this one item.
    std::unique_ptr<Item> Make(const std::string& model, const std::string& collision, ItemType type,
                               const GameServices* with = nullptr)
    {
        templates.push_back(std::make_unique<ItemTemplate>(
            model, collision, "Thing", static_cast<int32_t>(type), 10, true, true, false, false, true, 0.0f));
        return Item::CreateFromTemplate(with ? *with : services, *templates.back());
    }

    // The cast is unchecked and relies on the engine's factory having made the model. Callers must
    // first assert that the item has one.
    static ModelInstance& InstanceOf(const Item& item) { return static_cast<ModelInstance&>(*item.model); }

    // Declared first and so destroyed last, since the services hold plain pointers to its cache
    // and settings.
    StaticMeshFixture fx;
    GameServices services;
    std::vector<std::unique_ptr<ItemTemplate>> templates;
    RecordingLevel level;
};

// Naming the same file for the model and for collision gives the item both a drawn mesh and one to
// collide with, with equal bounds.
TEST_F(EngineItemModelTest, CrateItemGetsTheMeshBoundsAndCollidesWithItsMesh)
{
    // A fixed seed keeps the item the same from run to run where building it draws random numbers.
    GameSrand(5);
    std::unique_ptr<Item> crate = Make("PROPS/crate.mdl", "PROPS/crate.mdl", ItemType::Generic);
    ASSERT_NE(nullptr, crate->model);
    ASSERT_NE(nullptr, crate->collisionMesh);
    EXPECT_EQ((Vec3{-1, 0, -1}), crate->model->GetBoundsMin());
    EXPECT_EQ((Vec3{1, 2, 1}), crate->model->GetBoundsMax());
    EXPECT_EQ((Vec3{-1, 0, -1}), crate->collisionMesh->GetBoundsMin());
    EXPECT_EQ((Vec3{1, 2, 1}), crate->collisionMesh->GetBoundsMax());
    EXPECT_TRUE(crate->model->HoldsStaticMesh());
    EXPECT_EQ(0, crate->model->GetAnimationCount());
    EXPECT_EQ(0, crate->model->GetChannelCount());
    EXPECT_TRUE(crate->collideable);

    // Away from the origin, a test that forgot to bring the segment into the crate's own space
    // would miss it.
    crate->position = {10.0f, 0.0f, 20.0f};
    crate->UpdateWorldMatrix();
    Vec3 hit, normal;
    // The segment falls straight through the middle, so it must meet the top face at y = 2 with
    // the normal pointing up.
    ASSERT_TRUE(crate->IntersectSegment({10.0f, 10.0f, 20.0f}, {10.0f, -10.0f, 20.0f}, hit, normal));
    EXPECT_NEAR(2.0f, hit.y, 1e-4f);
    EXPECT_NEAR(10.0f, hit.x, 1e-4f);
    EXPECT_NEAR(20.0f, hit.z, 1e-4f);
    EXPECT_NEAR(1.0f, normal.y, 1e-4f);
    // Beside the crate, though inside its enlarged picking box: the mesh, not the box, answers.
    const Vec2 beside[] = {{11.8f, 20.0f}, {8.2f, 20.0f}, {10.0f, 21.8f}, {10.0f, 18.2f}};
    // Each point is 1.8 from the crate's centre, while even its corners are only about 1.41 away,
    // so a vertical segment misses the mesh however the crate is turned about its upright axis.
    // The second coordinate of the point is used as world z.
    for (const Vec2& at : beside)
    {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        EXPECT_FALSE(crate->IntersectSegment({at.x, 10.0f, at.y}, {at.x, -10.0f, at.y}, hit, normal));
    }

    Vec3 centre;
    // The sphere touches the top at y = 2 while its centre is still one radius above, at 2.5. The
    // hit point and the centre are therefore separate results.
    ASSERT_TRUE(crate->IntersectSweptSphere({10.0f, 10.0f, 20.0f}, {10.0f, -10.0f, 20.0f}, 0.5f, hit, centre,
                                            normal));
    EXPECT_NEAR(2.0f, hit.y, 1e-4f);
    EXPECT_NEAR(2.5f, centre.y, 1e-4f);
    EXPECT_NEAR(1.0f, normal.y, 1e-4f);
}

// No collision file is named, so everything the item knows about its size comes from the animated
// model.
TEST_F(EngineItemModelTest, ChestItemPlaysItsOwnAnimationsAndGetsItsBox)
{
    GameSrand(5);
    std::unique_ptr<Item> chest = Make("PROPS/CHEST/chest.ams", "", ItemType::ChestSmall);
    ASSERT_NE(nullptr, chest->model);
    ASSERT_NE(nullptr, InstanceOf(*chest).GetAnimatedModel());
    EXPECT_FALSE(chest->model->HoldsStaticMesh());
    ASSERT_EQ(2, chest->model->GetAnimationCount());
    EXPECT_EQ("CLOSED", chest->model->GetAnimationName(0));
    EXPECT_EQ("OPEN", chest->model->GetAnimationName(1));
    EXPECT_TRUE(chest->hasOpenAnimation);
    // "CLOSED" is the pose of a shut chest and does not count as an animation for closing.
    EXPECT_FALSE(chest->hasCloseAnimation);
    EXPECT_EQ(nullptr, chest->collisionMesh);
    // No collision mesh and no static mesh: nothing to collide with.
    EXPECT_FALSE(chest->collideable);

    // The chest's box is wider than the fixed picking corners: its bounds reached the item.
    const Vec3 lo = chest->model->GetBoundsMin(), hi = chest->model->GetBoundsMax();
    EXPECT_NEAR(-1.2f, lo.x, 0.02f);
    // Over every frame: the opening lid reaches above the shut box.
    EXPECT_GT(hi.y, 1.5f);
    // The picking box is twice as wide as the model's bounds, so a left edge near -1.2 becomes
    // about -2.4.
    EXPECT_NEAR(2.0f * lo.x, chest->box->localMinimum.x, 1e-4f);
    EXPECT_NEAR(2.0f * hi.x, chest->box->localMaximum.x, 1e-4f);

    // Triggering the trap is what starts the lid moving. The update is short enough that "OPEN" is
    // still playing when it is checked.
    chest->TriggerTrap(level);
    chest->UpdateAnimation(0.05f);
    EXPECT_TRUE(chest->model->IsPlaying());
    EXPECT_TRUE(chest->model->IsAnimationPlaying("OPEN"));
    EXPECT_FALSE(chest->model->IsAnimationPlaying("CLOSED"));
    // "OPENED" is not among the chest's animations, so only "OPEN" was queued.
    EXPECT_EQ(1, chest->model->GetChannelCount());

    // The new animation takes over the one channel instead of being added beside the old one, so
    // the count stays at 1.
    chest->model->PlayAnimationByName("CLOSED", true, 1.0f);
    EXPECT_TRUE(chest->model->IsAnimationPlaying("CLOSED"));
    EXPECT_EQ(1, chest->model->GetChannelCount());
}

// Drawing has three effects to check: the tint in the instance's material, the material and matrix
// left on the device, and an actual draw call.
TEST_F(EngineItemModelTest, DrawWritesTheTintAndTheModelViewMatrix)
{
    GameSrand(5);
    std::unique_ptr<Item> crate = Make("PROPS/crate.mdl", "", ItemType::Generic);
    ASSERT_NE(nullptr, crate->model);
    crate->position = {3.0f, 0.0f, 4.0f};
    // These fractions are exact in binary, so they can be compared for equality after being copied
    // from place to place.
    crate->tint = {0.25f, 0.5f, 0.75f};
    const Matrix view = MatrixTranslation(0.0f, -5.0f, 30.0f);
    crate->Render(fx.device, nullptr, view, nullptr);

    ModelInstance& instance = InstanceOf(*crate);
    ASSERT_EQ(1, instance.GetMaterialCount());
    const Material* material = instance.GetMaterialTexture(0);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(0.25f, material->deviceMaterial.diffuse.r);
    EXPECT_EQ(0.5f, material->deviceMaterial.diffuse.g);
    EXPECT_EQ(0.75f, material->deviceMaterial.diffuse.b);
    DeviceMaterial drawn;
    fx.device->GetMaterial(drawn);
    EXPECT_EQ(0.5f, drawn.diffuse.g);

    Matrix modelView;
    fx.device->GetTransform(TransformType::View, modelView);
    // The device's view slot holds the item's world matrix combined with the view. The world
    // matrix comes first, since points are moved into the world before they are seen from the
    // camera, and swapping the two would give another translation for a turned item.
    const Matrix expected = crate->worldMatrix * view;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], modelView.m[r][c], 1e-4f) << r << "," << c;
    bool drewTriangles = false;
    // Looks only at how each log line begins, so the arguments recorded after the name of the call
    // do not matter.
    for (const std::string& line : fx.device->GetLog())
        drewTriangles = drewTriangles || line.rfind("DrawIndexedPrimitive", 0) == 0;
    EXPECT_TRUE(drewTriangles);
}

TEST_F(EngineItemModelTest, ParticleNamesResolveAndMarkersEmitThroughTheManager)
{
    ParticleManager particles(fx.device, fx.cache.get(), &fx.s.settings,
                              fx.s.folder.Path() + "PARTICLES/particles.dat");
    const ParticleLookup& lookup = particles;
    const int32_t spark = lookup.FindByName("SPARK");
    // The index is used to fetch an emitter further down, so the test must not go on with -1.
    ASSERT_GE(spark, 0);
    EXPECT_EQ(lookup.FindByName("SMOKE"), lookup.FindByName("smoke"));
    EXPECT_EQ(-1, lookup.FindByName("NO SUCH PARTICLE"));

    // A copy of the bundle gets the particle manager, which leaves the fixture's own without one.
    // Both are declared before the lantern and therefore outlive it.
    GameServices withParticles = services;
    withParticles.particles = &particles;
    GameSrand(9);
    std::unique_ptr<Item> lantern = Make("PROPS/lantern.mdl", "", ItemType::Generic, &withParticles);
    ASSERT_NE(nullptr, lantern->model);
    ASSERT_EQ(1, lantern->model->GetMarkerCount());
    ASSERT_NE(nullptr, lantern->model->GetMarker(0));
    EXPECT_EQ("Particle01", lantern->model->GetMarker(0)->name);
    // The marker keeps the lower-case text from the file. It still finds the "SPARK" emitter
    // because names are looked up without regard to case.
    EXPECT_EQ("spark", lantern->model->GetMarker(0)->dataText);
    EXPECT_EQ((Vec3{0, 2, 0}), lantern->model->GetMarker(0)->position);
    // An index past the last marker gives null instead of reading beyond the list.
    EXPECT_EQ(nullptr, lantern->model->GetMarker(1));

    lantern->position = {5.0f, 0.0f, 7.0f};
    lantern->UpdateWorldMatrix();
    // A single call need not shed a spark, so many are made, and the test asks only that at least
    // one was born.
    for (int frame = 0; frame < 60; ++frame)
        lantern->EmitTagParticles();
    // Sparks start at no offset, so each is born on the marker wherever the lantern turned.
    int born = 0;
    // The marker at (0, 2, 0) moved by the lantern's position gives (5, 2, 7). It lies on the
    // upright axis, so a turn of the lantern about that axis does not shift it.
    for (auto* node = particles.Emitter(spark)->particles.Head(); node; node = node->next, ++born)
    {
        EXPECT_NEAR(5.0f, node->element->position.x, 1e-4f);
        EXPECT_NEAR(2.0f, node->element->position.y, 1e-4f);
        EXPECT_NEAR(7.0f, node->element->position.z, 1e-4f);
    }
    EXPECT_GT(born, 0);
    // The marker feeds only the emitter it names, so the smoke stays empty.
    EXPECT_EQ(nullptr, particles.Emitter(lookup.FindByName("SMOKE"))->particles.Head());
}

TEST_F(EngineItemModelTest, DestroyingTheItemGivesBackItsCacheReferences)
{
    GameSrand(5);
    std::unique_ptr<Item> crate = Make("PROPS/crate.mdl", "PROPS/crate.mdl", ItemType::Generic);
    std::unique_ptr<Item> chest = Make("PROPS/CHEST/chest.ams", "", ItemType::ChestSmall);
    ASSERT_NE(nullptr, crate->model);
    ASSERT_NE(nullptr, chest->model);
    // The ids are taken while the items are alive, because the pointers they come from can no
    // longer be reached once the items are gone.
    const ResourceId mesh = IdOf(InstanceOf(*crate).GetStaticMesh());
    const ResourceId chestModel = IdOf(InstanceOf(*chest).GetAnimatedModel());
    // The model and the collision mesh share the one cache entry of the file.
    EXPECT_EQ(1u, fx.cache->StaticMeshes().Size());
    ASSERT_NE(nullptr, fx.cache->StaticMeshes().FindId(mesh));
    EXPECT_EQ(2, fx.cache->StaticMeshes().FindId(mesh)->count);
    EXPECT_EQ(1, fx.cache->AnimatedModels().FindId(chestModel)->count);

    crate.reset();
    chest.reset();
    // Giving back the last reference does not remove an entry: it stays in the cache with a count
    // of 0 until the purge below.
    EXPECT_EQ(0, fx.cache->StaticMeshes().FindId(mesh)->count);
    EXPECT_EQ(0, fx.cache->AnimatedModels().FindId(chestModel)->count);
    fx.cache->PurgeAll();
    EXPECT_EQ(0u, fx.cache->StaticMeshes().Size());
    EXPECT_EQ(0u, fx.cache->AnimatedModels().Size());
}

TEST_F(EngineItemModelTest, FilesThatHoldNoModelGiveNone)
{
    ItemModelFactory& factory = EngineItemModels();
    EXPECT_EQ(&factory, services.itemModels) << "a bundle makes the engine's models unless told otherwise";
    // Each call lacks one thing the factory needs: the cache, the settings, a model file's
    // extension or a name. The answer is null each time, so callers have to check for it.
    EXPECT_EQ(nullptr, factory.CreateModel(fx.device, nullptr, &fx.s.settings, "PROPS/crate.mdl"));
    EXPECT_EQ(nullptr, factory.CreateModel(fx.device, fx.cache.get(), nullptr, "PROPS/crate.mdl"));
    EXPECT_EQ(nullptr, factory.CreateModel(fx.device, fx.cache.get(), &fx.s.settings, "PROPS/crate.png"));
    EXPECT_EQ(nullptr, factory.CreateModel(fx.device, fx.cache.get(), &fx.s.settings, ""));
    EXPECT_EQ(nullptr, factory.LoadCollisionMesh(fx.device, nullptr, "PROPS/crate.mdl"));
    EXPECT_EQ(nullptr, factory.LoadCollisionMesh(fx.device, fx.cache.get(), ""));

    // A broken collision file leaves no collision mesh and no reference behind; the item still builds.
    fx.s.folder.Write("PROPS/broken.mdl", "not a mesh");
    GameSrand(5);
    std::unique_ptr<Item> item = Make("PROPS/crate.mdl", "PROPS/broken.mdl", ItemType::Generic);
    EXPECT_EQ(nullptr, item->collisionMesh);
    ASSERT_NE(nullptr, item->model);
    Vec3 hit, normal;
    // The drawn model alone gives nothing to hit, so the segment passes through. The item does not
    // fall back to its picking box.
    EXPECT_FALSE(item->IntersectSegment({0, 10, 0}, {0, -10, 0}, hit, normal));
    // The failed file still has an entry in the cache, filed under its canonical name. What
    // matters is that the count is 0, because a reference left behind would never be given back.
    const auto* broken = fx.cache->StaticMeshes().FindKey(fx.cache->CanonicalName("PROPS/broken.mdl"));
    ASSERT_NE(nullptr, broken);
    EXPECT_EQ(0, broken->count);
}
} // namespace
