/*
 * Builds the sample creatures into a temporary folder for each test and checks what the engine
 * makes of them: skeletons, animations with their keys, tags, bounds, textures and collision
 * boxes. The fixture points the program directory at that folder and shares one cache and one
 * recording device between the models a test loads. It also captures stderr while the test runs,
 * so a message from a loader fails a test whose own checks all pass. Several tests compare data
 * files with models, so a name changed on one side alone shows up here.
 */
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "data/Attack.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemTemplate.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "engine/EngineLoaders.h"
#include "engine/model/ModelInstance.h"
#include "engine/skinned/Bone.h"
#include "engine/skinned/SkinnedMesh.h"
#include "engine/skinned/SkinnedModel.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Paths.h"
#include "support/RecordingDevice.h"
#include "support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The sample hero, pets, rat, collision boxes and rings, loaded the way the game loads them: through the
// resource cache with the program's engine loaders, under the names the game asks for.
namespace
{
using KeyCounts = std::map<std::string, int>;

// Each of these is also in kHeroAnimations. The weapon test plays them all, whether or not a
// sample item uses them.
const std::vector<std::string> kWeaponSwings = {"LEFTSLASH",    "RIGHTSLASH",    "LEFTSTAB", "RIGHTSTAB",
                                                "LEFTPIKESTAB", "RIGHTPIKESTAB", "BOW",      "RIGHTCROSSBOW"};
// The order counts: the list is compared with the model's animations index by index.
const std::vector<std::string> kHeroAnimations = {
    "IDLE",      "WALK",         "RUN",           "PUNCH",    "LEFTSLASH",     "RIGHTSLASH", "LEFTSTAB",
    "RIGHTSTAB", "LEFTPIKESTAB", "RIGHTPIKESTAB", "BOW",      "RIGHTCROSSBOW", "DIE1",       "DIE2",
    "CAST",      "FASTCAST",     "FISHCAST",      "FISHIDLE", "FISHBITE",      "FISHPULL"};
// In the order of the model's tag indices, which the comparison checks too.
const std::vector<std::string> kHeroTags = {"HEAD", "CHEST", "LEFTHAND", "RIGHTHAND", "LEFTARM", "RIGHTARM"};

// Tests that need more content than the four modules of SetUp, such as the item art, add it to the
// same tree themselves.
class CreatureContentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const content::ContentModule module : {content::BuildMonsterContent, content::BuildHeroContent,
                                                    content::BuildRingContent, content::BuildTemplateContent})
            module(tree);
        ASSERT_TRUE(tree.Ok());
        // Set before the test body runs, because the monster and item tables are opened there by
        // relative names alone.
        SetProgramDirectoryForTesting(folder.Path());
        cache.SetEngineResources(&GetEngineLoaders());
        // Capturing starts after the content is built, so only what is written from here on counts
        // against the test.
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Nothing the game loads here may be refused, skipped or missing.
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        // The cache is emptied while the device its resources were made on still exists. The cache
        // object itself outlives TearDown, so leaving this to its destructor would come after the
        // device's release.
        cache.ClearAll();
        device->Release();
        // The directory is a setting of the whole program, and the folder is deleted with the
        // fixture; later tests must not be left pointing at it.
        SetProgramDirectoryForTesting("");
    }

    // Each call makes a new instance with its own animation state, while the resources behind it
    // come from the shared cache. The models live in the test body, so they are gone before
    // TearDown clears that cache.
    std::unique_ptr<ModelInstance> Model(const std::string& path)
    {
        return std::make_unique<ModelInstance>(device, cache, settings, path, "", "");
    }

    // Plays the animation once through and counts the keys it fires. The step never lands on a frame, where
    // the model reports a key both in the step that reaches it and in the next.
    static KeyCounts KeysFired(ModelInstance& model, const std::string& animation)
    {
        constexpr float kStep = 0.013f;
        KeyCounts fired;
        model.PlayAnimationByName(animation, false, 1.0f);
        const float length = model.GetAnimationLengthByName(animation);
        // Runs 0.1 past the end so that a key on the last frame is still reached. For a length of
        // 0.75 that makes 66 steps, 0.858 in all.
        for (float t = 0; t < length + 0.1f; t += kStep)
        {
            model.Update(kStep);
            // The fired keys are read after every single step and added up by name, so a key that
            // fires twice in one pass counts 2, as the footsteps of a walk do.
            for (int k = 0; k < model.GetFiredKeyCount(); ++k)
                ++fired[model.GetFiredKey(k)];
        }
        return fired;
    }

    static std::vector<std::string> TagNames(const ModelInstance& model)
    {
        std::vector<std::string> names;
        for (int i = 0; i < model.GetTagCount(); ++i)
            names.push_back(model.GetTagName(i));
        return names;
    }

    // Needs a skinned model. An empty slot gives an empty name instead of being skipped, so every
    // bone keeps its index and a shifted skeleton does not compare equal.
    static std::vector<std::string> BoneNames(const ModelInstance& model)
    {
        std::vector<std::string> names;
        for (const Bone* bone : model.GetSkinnedModel()->mesh->GetHierarchy()->bones)
            names.push_back(bone ? bone->name : "");
        return names;
    }

    // The order of these members matters: the tree, the settings and the cache are built from the
    // ones above them and are destroyed before them. The device is a bare pointer that TearDown
    // releases.
    TempFolder folder;
    content::ContentTree tree{folder.Path()};
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    RecordingDevice* device = RecordingDevice::CreateStandalone();
};
} // namespace

TEST_F(CreatureContentTest, SkinnedModelsCarryTheirAnimationsKeysAndTags)
{
    // The paths are spelled as the game asks for them, some with doubled slashes or lower-case
    // folders, so the lookup has to cope with that as well.
    const struct
    {
        std::string path;
        std::vector<std::string> animations;
        std::map<std::string, KeyCounts> keys; // every animation not listed fires none
        std::vector<std::string> tags;
    } cases[] = {
        {"PLAYER/lower.sms",
         kHeroAnimations,
         {{"WALK", {{"FOOTSTEP", 2}}},
          {"RUN", {{"FOOTSTEP", 2}}},
          {"PUNCH", {{"HIT", 1}}},
          {"LEFTSLASH", {{"HIT", 1}}},
          {"RIGHTSLASH", {{"HIT", 1}}},
          {"LEFTSTAB", {{"HIT", 1}}},
          {"RIGHTSTAB", {{"HIT", 1}}},
          {"LEFTPIKESTAB", {{"HIT", 1}}},
          {"RIGHTPIKESTAB", {{"HIT", 1}}},
          {"BOW", {{"HIT", 1}}},
          {"RIGHTCROSSBOW", {{"HIT", 1}}},
          {"CAST", {{"CAST", 1}}},
          {"FASTCAST", {{"CAST", 1}}},
          {"FISHCAST", {{"CASTSPLASH", 1}}},
          {"FISHPULL", {{"PULLSPLASH", 1}}}},
         kHeroTags},
        {"PLAYER//POLE//pole.sms", {"IDLE", "FISHCAST", "FISHIDLE", "FISHBITE", "FISHPULL"}, {}, {"FISH"}},
        {"PLAYER//FISH//fish.sms", {"WRIGGLE"}, {}, {}},
        {"MONSTERS/rat/rat.sms",
         {"IDLE", "WALK", "BITE", "DIE"},
         {{"WALK", {{"FOOTSTEP", 2}}}, {"BITE", {{"HIT", 1}}}},
         {}},
        {"MONSTERS/terrier/terrier.sms",
         {"IDLE", "WALK", "RUN", "DIE", "BITE"},
         {{"WALK", {{"FOOTSTEP", 2}}}, {"RUN", {{"FOOTSTEP", 2}}}, {"BITE", {{"HIT", 1}}}},
         {}},
        {"MONSTERS/cat/cat.sms",
         {"IDLE", "WALK", "RUN", "DIE", "CLAW"},
         {{"WALK", {{"FOOTSTEP", 2}}}, {"RUN", {{"FOOTSTEP", 2}}}, {"CLAW", {{"HIT", 1}}}},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::unique_ptr<ModelInstance> model = Model(c.path);
        // These three stop the test before a null pointer is followed further down.
        ASSERT_NE(nullptr, model->GetSkinnedModel());
        ASSERT_NE(nullptr, model->GetSkinnedModel()->mesh->GetSkin());
        ASSERT_NE(nullptr, model->GetSegmentTexture(0));
        EXPECT_TRUE(model->GetSegmentTexture(0)->hasTexture);
        EXPECT_LT(model->GetBoundsMin().y, model->GetBoundsMax().y);
        std::vector<std::string> names;
        for (int i = 0; i < model->GetAnimationCount(); ++i)
            names.push_back(model->GetAnimationName(i));
        EXPECT_EQ(c.animations, names);
        for (const std::string& animation : c.animations)
        {
            SCOPED_TRACE(animation);
            EXPECT_GT(model->GetAnimationLengthByName(animation), 0.0f);
            const auto keys = c.keys.find(animation);
            // An animation without an entry is compared with an empty count, so a key that should
            // not be there fails as surely as a missing one. The rat's IDLE must fire nothing, its
            // WALK two footsteps.
            EXPECT_EQ(keys == c.keys.end() ? KeyCounts{} : keys->second, KeysFired(*model, animation));
        }
        EXPECT_EQ(c.tags, TagNames(*model));
    }
}

// The halves of the hero are separate models, so they only move as one body if bones and
// animations agree in name and order.
TEST_F(CreatureContentTest, TheUpperBodiesShareTheLowerBodysSkeletonAndClips)
{
    const std::unique_ptr<ModelInstance> lower = Model("PLAYER/lower.sms");
    for (const char* path : {"PLAYER/upper.sms", "PLAYER/femaleupper.sms"})
    {
        SCOPED_TRACE(path);
        const std::unique_ptr<ModelInstance> upper = Model(path);
        ASSERT_NE(nullptr, upper->GetSkinnedModel());
        EXPECT_EQ(BoneNames(*lower), BoneNames(*upper));
        for (int i = 0; i < lower->GetAnimationCount(); ++i)
            EXPECT_EQ(lower->GetAnimationName(i), upper->GetAnimationName(i));
        // The upper body adds no tags: the attachment points are the lower body's alone.
        EXPECT_EQ(0, upper->GetTagCount());
        // The body stands on the ground and the upper body sits above its hips.
        EXPECT_NEAR(0.0f, lower->GetBoundsMin().y, 0.01f);
        // Heights are measured from the model's origin: the lower body starts at 0, within 0.01,
        // and the upper body more than 1 above that.
        EXPECT_GT(upper->GetBoundsMin().y, lower->GetBoundsMin().y + 1.0f);
        EXPECT_GT(upper->GetBoundsMax().y, lower->GetBoundsMax().y);
    }
}

TEST_F(CreatureContentTest, TheWornModelsTheItemTablesNameAreBodiesOfTheHerosSkeleton)
{
    // SetUp leaves the item art out, yet the table read below names models that come from it.
    content::BuildItemArtContent(tree);
    ASSERT_TRUE(tree.Ok());
    // Read as binary, so the carriage return stays at the end of each line and is cut off below.
    std::ifstream table(folder.Path() + "ITEMS/items.dat", std::ios::binary);
    std::vector<std::string> worn;
    // The tag with its colon is 17 characters long, so the path starts at + 17 and runs to the
    // last character that is not a carriage return. With the tag at 1 and a path of 5 characters,
    // the path fills 18 to 22 and its length is 22 - 1 - 16 = 5.
    for (std::string line; std::getline(table, line);)
        if (const size_t at = line.find("<ANIMATED_MODEL>:"); at != std::string::npos)
            worn.push_back(line.substr(at + 17, line.find_last_not_of("\r") - at - 16));
    // A body armour, boots and gloves each.
    ASSERT_GE(worn.size(), 3u);
    const std::unique_ptr<ModelInstance> lower = Model("PLAYER/lower.sms");
    for (const std::string& path : worn)
    {
        SCOPED_TRACE(path);
        const std::unique_ptr<ModelInstance> model = Model(path);
        ASSERT_NE(nullptr, model->GetSkinnedModel());
        // Worn pieces are held to the lower body's bones, by name and index, and to its number of
        // animations.
        EXPECT_EQ(BoneNames(*lower), BoneNames(*model));
        ASSERT_EQ(lower->GetAnimationCount(), model->GetAnimationCount());
        EXPECT_GT(model->GetBoundsMax().y, 1.0f);
    }
}

TEST_F(CreatureContentTest, TheBiteOutlastsTheTimeInWhichTheHookCanBeSet)
{
    const std::unique_ptr<ModelInstance> hero = Model("PLAYER/lower.sms");
    const std::unique_ptr<ModelInstance> pole = Model("PLAYER//POLE//pole.sms");
    EXPECT_GE(hero->GetAnimationLengthByName("FISHBITE"), 0.75f);
    // Body and pole play each fishing animation side by side, so they must last as long.
    for (const char* animation : {"IDLE", "FISHCAST", "FISHIDLE", "FISHBITE", "FISHPULL"})
    {
        SCOPED_TRACE(animation);
        // An exact comparison of floats: both models must give the very same length, not merely a
        // close one.
        EXPECT_EQ(hero->GetAnimationLengthByName(animation), pole->GetAnimationLengthByName(animation));
    }
    // The line lies out on the water in front of the hero while the hero waits for a bite.
    pole->PlayAnimationByName("FISHIDLE", true, 1.0f);
    // Moves the pole into the animation before the tag is read. Tag 0 is FISH, the pole's only
    // one.
    pole->Update(0.5f);
    Vec3 line;
    pole->GetTagPosition(line, 0);
    EXPECT_GT(line.z, 8.0f);
    EXPECT_LT(line.y, 0.0f);
}

TEST_F(CreatureContentTest, HeadsHairAndCollisionBoxesAreStaticMeshes)
{
    for (const char* path : {"PLAYER/head1.mdl", "PLAYER/headfemale1.mdl", "PLAYER/hair1.mdl",
                             "PLAYER/hairfemale1.mdl", "PLAYER/hairfemale3.mdl"})
    {
        SCOPED_TRACE(path);
        const std::unique_ptr<ModelInstance> part = Model(path);
        // The same ModelInstance serves skinned and static models; for these parts it must hold a
        // static mesh.
        ASSERT_NE(nullptr, part->GetStaticMesh());
        ASSERT_TRUE(part->GetStaticMesh()->IsLoaded());
        ASSERT_NE(nullptr, part->GetSegmentTexture(0));
        EXPECT_TRUE(part->GetSegmentTexture(0)->hasTexture);
        // Placed at the neck: the head rises from it.
        EXPECT_GT(part->GetBoundsMax().y, 0.5f);
    }

    // The hero's box gives the collision radius 0.6 x 2.5 = 1.5; a segment through it hits.
    const ResourceId id = cache.AddStaticMesh(device, "PLAYER/collision.mdl", "", true, false, false);
    const StaticMesh* box = FromId<StaticMesh>(id);
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(box->IsLoaded());
    EXPECT_FLOAT_EQ(2.5f, box->boxMax.x);
    EXPECT_FLOAT_EQ(0.0f, box->boxMin.y);
    Vec3 point, normal;
    // The segment runs along z at height 3 from -10 to 10 and crosses the box twice. The hit
    // reported must be the near face at z = -2.5, not the far one.
    EXPECT_TRUE(box->Raycast({0, 3, -10}, {0, 3, 10}, point, normal));
    EXPECT_FLOAT_EQ(-2.5f, point.z);
    // Gives back the reference taken by AddStaticMesh; the box pointer is not used after this.
    cache.ReleaseStaticMesh(id);
}

TEST_F(CreatureContentTest, EveryTemplateNamesACollisionBoxAndTheDrawnOnesTheirAttacks)
{
    const MonsterTemplateSet set(nullptr, "MONSTERS\\monsters.dat");
    // With an empty set the loop below would check nothing and still pass.
    ASSERT_FALSE(set.allTemplates.empty());
    for (const MonsterTemplate* monster : set.allTemplates)
    {
        SCOPED_TRACE(monster->name);
        // The path comes from the template itself, so a table entry naming a model that was never
        // built fails here under the monster's name.
        const ResourceId id = cache.AddStaticMesh(device, monster->collisionModel, "", true, false, false);
        const StaticMesh* box = FromId<StaticMesh>(id);
        ASSERT_NE(nullptr, box);
        ASSERT_TRUE(box->IsLoaded());
        EXPECT_GT(box->boxMax.x, 0.0f);
        EXPECT_FLOAT_EQ(0.0f, box->boxMin.y);
        cache.ReleaseStaticMesh(id);
    }

    for (const char* name : {"Cellar Rat", "Plague Rat", "Terrier", "Cat"})
    {
        SCOPED_TRACE(name);
        const MonsterTemplate* monster = set.FindByName(name);
        ASSERT_NE(nullptr, monster);
        const std::unique_ptr<ModelInstance> body = Model(monster->model);
        ASSERT_NE(nullptr, body->GetSkinnedModel());
        ASSERT_FALSE(monster->unarmedAttacks.empty());
        // KeysFired returns a new map each time, and looking up a key that never fired gives 0. An
        // attack whose animation is missing or has no HIT therefore fails, and so does one that
        // would hit twice.
        for (const auto& attack : monster->unarmedAttacks)
            EXPECT_EQ(1, KeysFired(*body, attack->animationName)["HIT"]) << attack->animationName;
        EXPECT_TRUE(body->HasAnimation("DIE"));
        EXPECT_TRUE(body->HasAnimation("IDLE"));
    }
    for (const char* name : {"Terrier", "Cat"})
    {
        SCOPED_TRACE(name);
        const MonsterTemplate* pet = set.FindByName(name);
        ASSERT_NE(nullptr, pet);
        EXPECT_EQ("PET", pet->family);
        // The template keeps its alignment as a plain integer, hence the cast.
        EXPECT_EQ(static_cast<int32_t>(Alignment::Good), pet->alignment);
        EXPECT_EQ(1000, pet->rarity);
    }
}

// A hero holding any weapon of the sample items can swing it: the body has the animation of both of the
// weapon's attacks (a hand the weapon has no swing for names "NONE"). Without it the swing never starts,
// and a fight with a weapon in hand never lands a blow.
TEST_F(CreatureContentTest, TheHeroHasTheSwingOfEveryWeapon)
{
    const ItemDatabase items("ITEMS\\items.dat");
    // Only the cache and the settings are filled in; making the items and reading their attacks
    // has to work with these two alone.
    GameServices services;
    services.cache = &cache;
    services.settings = &settings;
    const std::unique_ptr<ModelInstance> body = Model("PLAYER/lower.sms");
    ASSERT_NE(nullptr, body->GetSkinnedModel());
    // Counts swings rather than items: a weapon with an attack for each hand adds 2.
    int weapons = 0;
    for (const auto& source : items.all)
    {
        // The item owns its attacks, so it has to live as long as the loop that looks at them.
        const std::unique_ptr<Item> item = Item::CreateFromTemplate(services, *source);
        for (const Attack* attack : {item->leftAttack.get(), item->rightAttack.get()})
        {
            if (!attack || attack->animationName == "NONE")
                continue;
            SCOPED_TRACE(source->name + " " + attack->animationName);
            ++weapons;
            // FindAnimation gives an index, so 0 is a valid find and only a negative result means
            // the body lacks the swing.
            EXPECT_GE(body->FindAnimation(attack->animationName), 0);
        }
    }
    // Without this the test would pass if no item had an attack at all.
    EXPECT_GT(weapons, 0);
    for (const std::string& swing : kWeaponSwings)
        EXPECT_EQ(1, KeysFired(*body, swing)["HIT"]) << swing;
}

TEST_F(CreatureContentTest, EachAlignmentRingIsOneQuadWithItsPictureAsSecondTexture)
{
    for (const char* path : {"UI\\goodring.mdl", "UI\\evilring.mdl", "UI\\neutralring.mdl"})
    {
        SCOPED_TRACE(path);
        const ResourceId id = cache.AddStaticMesh(device, path, "", true, true, false);
        const StaticMesh* ring = FromId<StaticMesh>(id);
        ASSERT_NE(nullptr, ring);
        ASSERT_TRUE(ring->IsLoaded());
        // Two triangles make the one quad.
        EXPECT_EQ(2u, ring->triangleCount);
        ASSERT_NE(nullptr, ring->GetSegmentTexture(0));
        EXPECT_NE(nullptr, ring->GetSegmentTexture(0)->GetSecondTexture());
        // Flat, about the creature's centre, below it.
        EXPECT_EQ(ring->boxMin.y, ring->boxMax.y);
        EXPECT_LT(ring->boxMax.y, 0.0f);
        // The ring reaches equally far to both sides in x. With boxMin.x at -1.5, boxMax.x has to
        // be exactly 1.5.
        EXPECT_EQ(-ring->boxMin.x, ring->boxMax.x);
        cache.ReleaseStaticMesh(id);
    }
}
