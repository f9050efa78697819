/*
 * Builds items from templates against live glow and sound services, then reads glow positions,
 * emitter fields and the fake library's channels. SetUp writes the wav files and glow definitions
 * into a temporary folder and wires the services by raw pointer. Tests that need markers, tags or
 * sounds in the template set them before making the item, since creation acts on them. A looping
 * sound is given a channel by running sounds.Update with a listener position, while a stop is
 * expected at once. Glows differ: an item only marks them ended, and the manager's next Update
 * drops them.
 */
#include "data/Item.h"

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "engine/effects/GlowManager.h"
#include "platform/core/Random.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/RecordingDevice.h"
#include "tools/formats/ParticleWriter.h"

#include <gtest/gtest.h>

#include <memory>

// Items with a real glow manager and a real sound emitter list over the fake sound library:
// which glows an item's model spawns and where they follow it, and the looping ambient sound
// that plays only while the item lies in the world.
namespace
{
// Places of the two glow types in the manager, in the order SetUp writes their definitions; swap
// them there and Held counts the wrong type.
constexpr int kTorch = 0;
constexpr int kPickup = 1;

class ItemGlowSoundTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameSrand(5);
        ASSERT_TRUE(fake.Init(44100, 16, 0));
        for (const char* name : {"hum.wav", "buzz.wav", "take.wav"})
            ASSERT_TRUE(WriteWavFile(folder.Path() + name, 22050, 1, 20));
        formats::EffectDescription torch;
        torch.name = "TORCH";
        torch.texture = {"NONE", "NONE", "NONE"};
        formats::EffectDescription pickup = torch;
        pickup.name = "PICKUP";
        const std::string path =
            folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({torch, pickup}).Str());
        // Made here and not as a member initialiser because the definition file must exist before
        // the manager reads it.
        glows = std::make_unique<GlowManager>(device, &cache, &settings, path);
        ASSERT_EQ(glows->TypeCount(), 2u);
        services.device = device;
        services.cache = &cache;
        services.settings = &settings;
        services.glows = glows.get();
        services.soundEmitters = &sounds;
        services.itemModels = &factory;
    }
    void TearDown() override
    {
        // The manager was built on the device, so it goes first; left to its unique_ptr it would
        // be destroyed after the device had been released. Items are locals of the test bodies and
        // are gone by now.
        glows.reset();
        device->Release();
    }

    std::unique_ptr<Item> Make(ItemTemplate& source) { return Item::CreateFromTemplate(services, source); }
    // Glows the manager still holds of a type, ended or not.
    static int Held(const GlowEmitter& emitter)
    {
        int count = 0;
        for (auto* node = emitter.glows.Head(); node; node = node->next)
            ++count;
        return count;
    }
    // Gives the file of the lowest-numbered playing channel, or an empty string when none plays.
    // With two sounds running it would show just one, so it proves a single sound only together
    // with a channel count.
    std::string PlayingPath() const
    {
        for (int channel = 0; channel < 64; ++channel)
            if (const FakeSoundLibrary::Channel* c = fake.FindChannel(channel); c && c->playing && c->sample)
                return fake.SamplePath(c->sample);
        return "";
    }

    // Declaration order matters: later members take references or pointers to earlier ones, and
    // destruction runs backwards, so the sound list and the cache go while the fake library is
    // still in place.
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    SoundEmitterList sounds{&cache};
    std::unique_ptr<GlowManager> glows;
    RecordingModelFactory factory;
    GameServices services;
    RecordingLevel level;
};

TEST_F(ItemGlowSoundTest, GlowMarkersAndTagsSpawnTheirTypeAndFollowTheItem)
{
    // One of the three markers qualifies. Case does not matter, so glow_flame and torch match;
    // GLOW2 names an undefined type, and light names a known type but is no glow marker.
    factory.markers["ITEMS/lamp.mdl"] = {{"glow_flame", "torch", {1.0f, 2.0f, 3.0f}, MatrixIdentity()},
                                         {"GLOW2", "NOSUCH", {}, MatrixIdentity()},
                                         {"light", "PICKUP", {}, MatrixIdentity()}};
    // ParticleTip is passed over, so the one tag glow carries tag index 1, its place in this list
    // and not in tagGlows.
    factory.tags["ITEMS/lamp.mdl"] = {{"ParticleTip", "PICKUP", {}, MatrixIdentity()},
                                      {"GlowTop", "PICKUP", {0.0f, 4.0f, 0.0f}, MatrixIdentity()}};
    const auto source = MakeTemplate("lamp", ItemType::Generic, 1);
    std::unique_ptr<Item> lamp = Make(*source);
    ASSERT_NE(lamp->model, nullptr);

    const AttachedEffects& attached = lamp->attached;
    ASSERT_EQ(attached.markerGlows.size(), 1u) << "only a GLOW marker naming a known type spawns";
    Glow* marker = attached.markerGlows[0].glow;
    EXPECT_EQ(marker->position, (Vec3{1.0f, 2.0f, 3.0f})) << "born at the marker";
    EXPECT_EQ(marker->scale, 1.0f);
    ASSERT_EQ(attached.tagGlows.size(), 1u);
    EXPECT_EQ(attached.tagGlows[0].tag, 1);
    Glow* tag = attached.tagGlows[0].glow;
    EXPECT_EQ(tag->position, (Vec3{0.0f, -10000.0f, 0.0f})) << "out of sight until updated";
    EXPECT_EQ(Held(*glows->Emitter(kTorch)), 1) << "the marker names the torch glow";
    EXPECT_EQ(Held(*glows->Emitter(kPickup)), 1) << "the tag names the pickup glow";
    EXPECT_TRUE(attached.markerParticles.empty()) << "no particle manager, no particles";

    // With an identity orientation the offsets simply add: marker (1, 2, 3) plus (10, 0, 20) gives
    // (11, 2, 23). The world matrix is rebuilt before the effects are updated, so that they are
    // placed by the new position.
    lamp->position = {10.0f, 0.0f, 20.0f};
    lamp->orientation = MatrixIdentity();
    lamp->UpdateWorldMatrix();
    lamp->UpdateAttachedEffects();
    EXPECT_EQ(marker->position, (Vec3{11.0f, 2.0f, 23.0f}));
    EXPECT_EQ(tag->position, (Vec3{10.0f, 4.0f, 20.0f}));

    // Set by hand so that the next call is a real change from true to false.
    lamp->inWorld = true;
    lamp->SetInWorld(false);
    EXPECT_EQ(marker->position, (Vec3{-1000.0f, -1000.0f, -1000.0f}));
    EXPECT_EQ(tag->position, (Vec3{-1000.0f, -1000.0f, -1000.0f}));

    // The glows end with their owner, and the manager's next update lets them go.
    glows->Update(0.1f);
    ASSERT_EQ(Held(*glows->Emitter(kTorch)), 1) << "a living glow stays";
    // The manager holds the glows, so both pointers can still be read once the item is gone, but
    // not after the Update that follows.
    lamp.reset();
    EXPECT_TRUE(marker->ended);
    EXPECT_TRUE(tag->ended);
    glows->Update(0.1f);
    EXPECT_EQ(Held(*glows->Emitter(kTorch)), 0);
    EXPECT_EQ(Held(*glows->Emitter(kPickup)), 0);
}

TEST_F(ItemGlowSoundTest, AnOpenedChestOrUsedFixtureLeavesItsGlowsBehind)
{
    struct Case
    {
        ItemType type;
        bool opened;
        bool follows;
    };
    const Case cases[] = {{ItemType::Container, false, true},
                          {ItemType::Container, true, false},
                          {ItemType::Shrine, false, true},
                          {ItemType::Shrine, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " opened " << c.opened);
        factory.markers["ITEMS/box.mdl"] = {{"GLOW", "TORCH", {0.0f, 1.0f, 0.0f}, MatrixIdentity()}};
        const auto source = MakeTemplate("box", c.type, 1);
        std::unique_ptr<Item> box = Make(*source);
        ASSERT_EQ(box->attached.markerGlows.size(), 1u);
        // The opened column lands in a different flag for each type: a container clears unopened,
        // a shrine sets activated. Both flags are written on each pass, so the one that does not
        // belong to the type keeps its closed state.
        box->unopened = !(c.type == ItemType::Container && c.opened);
        box->activated = c.type == ItemType::Shrine && c.opened;
        box->position = {7.0f, 0.0f, 0.0f};
        box->orientation = MatrixIdentity();
        box->UpdateWorldMatrix();
        box->UpdateAttachedEffects();
        // The glow is born at the marker's x of 0, so 7 means it followed the box and 0 means it
        // stayed.
        EXPECT_EQ(box->attached.markerGlows[0].glow->position.x, c.follows ? 7.0f : 0.0f);
    }
}

TEST_F(ItemGlowSoundTest, AnAmbientSoundLoopsWhileTheItemLiesInTheWorld)
{
    auto source = MakeTemplate("fountain", ItemType::Generic, 1);
    source->ambientSound = "hum.wav";
    source->baseSoundVolume = 200;
    source->baseSoundRadius = 30.0f;
    std::unique_ptr<Item> fountain = Make(*source);
    EXPECT_EQ(fountain->ambientEmitter, nullptr) << "a new item is not yet in the world";

    // The position comes first because SetInWorld creates the emitter at the place the item has at
    // that moment.
    fountain->position = {5.0f, 0.0f, 5.0f};
    fountain->SetInWorld(true);
    EXPECT_TRUE(fountain->inWorld);
    SoundEmitter* emitter = fountain->ambientEmitter;
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->position, (Vec3{5.0f, 0.0f, 5.0f}));
    EXPECT_EQ(emitter->volume, 200);
    EXPECT_EQ(emitter->radius, 30.0f);
    fountain->SetInWorld(true);
    EXPECT_EQ(fountain->ambientEmitter, emitter) << "a second call adds no second emitter";

    // The listener stands 1 unit away, well inside the radius of 30. This Update gives the emitter
    // the channel that is looked up below.
    sounds.Update({5.0f, 0.0f, 6.0f}, MatrixIdentity());
    EXPECT_EQ(fake.PlayingChannelCount(), 1);
    EXPECT_EQ(PlayingPath(), folder.Path() + "hum.wav");
    const FakeSoundLibrary::Channel* playing = fake.FindChannel(emitter->channel);
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(fake.SampleLoops(playing->sample));

    fountain->SetPosition(level, {8.0f, 0.0f, 5.0f});
    EXPECT_EQ(emitter->position, (Vec3{8.0f, 0.0f, 5.0f})) << "the sound moves with the item";

    fountain->SetInWorld(false);
    EXPECT_EQ(fountain->ambientEmitter, nullptr);
    EXPECT_EQ(fake.PlayingChannelCount(), 0) << "taken out of the world, its sound stops";
    // A further Update must not bring the sound back, which it could if the emitter were still
    // listed.
    sounds.Update({5.0f, 0.0f, 6.0f}, MatrixIdentity());
    EXPECT_EQ(fake.PlayingChannelCount(), 0);

    fountain->SetInWorld(true);
    sounds.Update({5.0f, 0.0f, 6.0f}, MatrixIdentity());
    EXPECT_EQ(fake.PlayingChannelCount(), 1) << "back in the world, it plays again";

    // Activating a fixture silences it for good.
    fountain->Activate(true);
    EXPECT_EQ(fountain->ambientEmitter, nullptr);
    EXPECT_EQ(fake.PlayingChannelCount(), 0);
}

TEST_F(ItemGlowSoundTest, ChangingTheAmbientSoundReplacesTheEmitterAndDeletionStopsIt)
{
    // The template is a temporary that dies with this statement. The bell is never put in the
    // world by the test: SetAmbientSound makes the emitter by itself.
    std::unique_ptr<Item> bell = Make(*MakeTemplate("bell", ItemType::Generic, 1));
    bell->SetAmbientSound("hum.wav");
    ASSERT_NE(bell->ambientEmitter, nullptr);
    sounds.Update({}, MatrixIdentity());
    EXPECT_EQ(PlayingPath(), folder.Path() + "hum.wav");

    bell->SetAmbientSound("buzz.wav");
    ASSERT_NE(bell->ambientEmitter, nullptr);
    sounds.Update({}, MatrixIdentity());
    EXPECT_EQ(fake.PlayingChannelCount(), 1) << "the old sound stops before the new one starts";
    EXPECT_EQ(PlayingPath(), folder.Path() + "buzz.wav");

    bell->SetAmbientSound("");
    EXPECT_EQ(bell->ambientEmitter, nullptr);
    EXPECT_EQ(fake.PlayingChannelCount(), 0);

    bell->SetAmbientSound("hum.wav");
    sounds.Update({}, MatrixIdentity());
    ASSERT_EQ(fake.PlayingChannelCount(), 1);
    bell.reset();
    EXPECT_EQ(fake.PlayingChannelCount(), 0) << "a deleted item leaves no sound behind";
}

TEST_F(ItemGlowSoundTest, OneShotSoundsPlayAtTheItemWithinItsRadius)
{
    auto source = MakeTemplate("coin", ItemType::Generic, 1);
    source->takeSound = "take.wav";
    source->baseSoundRadius = 10.0f;
    std::unique_ptr<Item> coin = Make(*source);
    ASSERT_NE(coin->takeSample, 0u);
    coin->position = {3.0f, 0.0f, 0.0f};

    // One-shot sounds are measured against the listener's last place: 3 units from the coin here,
    // inside its radius of 10, and 47 units after the next Update, outside it.
    sounds.Update({}, MatrixIdentity());
    coin->PlayTakeSound();
    EXPECT_EQ(fake.CountCalls("PlaySample"), 1);
    EXPECT_EQ(PlayingPath(), folder.Path() + "take.wav");

    sounds.Update({50.0f, 0.0f, 0.0f}, MatrixIdentity());
    coin->PlayTakeSound();
    EXPECT_EQ(fake.CountCalls("PlaySample"), 1) << "beyond the item's radius nothing is heard";
    coin->PlayLandSound();
    EXPECT_EQ(fake.CountCalls("PlaySample"), 1) << "no land sample, no sound";
}
} // namespace
