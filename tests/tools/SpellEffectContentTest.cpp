/*
 * Builds the spell effect content in a temporary folder and loads it through the game's own model
 * classes, with a recording device in place of a real one. Settings, cache and program directory
 * all point at that folder, so the models come from the files just built. The loaders must be
 * given to the cache before the first model is made.
 */
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/EngineLoaders.h"
#include "engine/model/ModelInstance.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Paths.h"
#include "support/RecordingDevice.h"
#include "support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The portal's swirl and the opening flash load as a spell effect loads them, under the names the game asks
// for: the swirl plays its one animation looped, the flash is a mesh without animations.
TEST(SpellEffectContentTest, PortalAndFlashLoad)
{
    TempFolder folder;
    content::ContentTree tree{folder.Path()};
    content::BuildSpellEffectContent(tree);
    ASSERT_TRUE(tree.Ok());
    SetProgramDirectoryForTesting(folder.Path());
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    cache.SetEngineResources(&GetEngineLoaders());
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    // Collects what loading and playing print to stderr; the check for empty text below turns any
    // message into a failure.
    testing::internal::CaptureStderr();
    {
        // The inner block ends the models' lives before the cache is cleared and the device
        // released, as they are built on both.
        ModelInstance portal(device, cache, settings, "SPELLS\\EFFECTS\\PORTAL\\portal.ams", "", "");
        ASSERT_NE(nullptr, portal.GetAnimatedModel());
        ASSERT_EQ(1, portal.GetAnimationCount());
        portal.PlayAnimation(0, true, 1.0f);
        // Plays 100 steps of 0.05, 5 seconds in all, before asking whether the animation is still
        // running.
        for (int step = 0; step < 100; ++step)
            portal.Update(0.05f);
        EXPECT_TRUE(portal.IsAnimationIndexPlaying(0)) << "a lasting visual loops";

        ModelInstance firefly(device, cache, settings, "SPELLS\\EFFECTS\\FIREFLY\\firefly.ams", "", "");
        ASSERT_NE(nullptr, firefly.GetAnimatedModel());
        EXPECT_EQ(1, firefly.GetAnimationCount());

        ModelInstance flash(device, cache, settings, "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl", "", "");
        EXPECT_EQ(0, flash.GetAnimationCount());
        ASSERT_NE(nullptr, flash.GetStaticMesh());
        EXPECT_TRUE(flash.GetStaticMesh()->IsLoaded());
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    cache.ClearAll();
    device->Release();
    SetProgramDirectoryForTesting("");
}
