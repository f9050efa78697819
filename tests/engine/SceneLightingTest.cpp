/*
 * Checks which light and ambient settings SceneLighting sends to a recording device. Most tests
 * add lights, set the light limit in the settings and call Apply with a matrix, then compare the
 * logged calls in order or read the light slots back. A limit of n offers slots 0 to n - 1 to
 * lights, and Apply then switches off the unused slots up to and including slot n. A limit of 0
 * leaves every slot alone.
 */
#include "engine/render/SceneLighting.h"

#include "EngineTestSettings.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Keeps the lines that begin with either name, in logged order; rfind at position 0 is a prefix
// test.
std::vector<std::string> LightCalls(const std::vector<std::string>& log)
{
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.rfind("SetLight ", 0) == 0 || line.rfind("LightEnable ", 0) == 0)
            calls.push_back(line);
    return calls;
}

class SceneLightingTest : public ::testing::Test
{
  protected:
    void SetUp() override { device = RecordingDevice::CreateStandalone(); }
    void TearDown() override { device->Release(); }

    // A white light with zero range and position. The tests hand it straight to AddLight and do
    // not delete it themselves.
    SceneLight* Directional(const char* name, const Vec3& direction)
    {
        return new SceneLight(name, LightKind::kDirectional, 0.0f, Vec3{}, direction, Vec3{1.0f, 1.0f, 1.0f});
    }

    EngineTestSettings s;
    RecordingDevice* device = nullptr;
};

TEST_F(SceneLightingTest, NoLightLimitTouchesNoLight)
{
    SceneLighting lighting(&s.settings);
    lighting.AddLight(Directional("SUN", {0, -1, 0}));
    // Set after the light was added, so the limit has to be read when Apply runs.
    s.settings.SetInt(IntSetting::MaxLights, 0);
    lighting.Apply(device, MatrixIdentity());
    EXPECT_TRUE(LightCalls(device->GetLog()).empty());
}

TEST_F(SceneLightingTest, LimitTwoTakesTheTwoDirectionalLightsNearestTheHead)
{
    SceneLighting lighting(&s.settings);
    lighting.AddLight(Directional("FIRST", {1, 0, 0}));
    lighting.AddLight(Directional("SECOND", {0, 1, 0}));
    lighting.AddLight(Directional("THIRD", {0, 0, 1}));
    // Added last, yet it gets no slot: directional lights are served before this point light.
    lighting.AddLight(new SceneLight("LAMP", LightKind::kPoint, 5.0f, Vec3{1, 2, 3}, Vec3{}, Vec3{1, 0, 0}));
    s.settings.SetInt(IntSetting::MaxLights, 2);
    device->ClearLog();
    lighting.Apply(device, MatrixIdentity());
    const std::vector<std::string> calls = LightCalls(device->GetLog());
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].rfind("SetLight 0 3", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "LightEnable 0 1");
    EXPECT_EQ(calls[2].rfind("SetLight 1 3", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3], "LightEnable 1 1");
    EXPECT_EQ(calls[4], "LightEnable 2 0");
    DeviceLight slot0, slot1;
    device->GetLight(0, slot0);
    device->GetLight(1, slot1);
    EXPECT_EQ(slot0.direction, (Vec3{0, 0, 1})); // the last added
    EXPECT_EQ(slot1.direction, (Vec3{0, 1, 0}));
}

TEST_F(SceneLightingTest, LightsAreExpressedInTheSpaceOfTheGivenMatrixAndSpareSlotsGoDark)
{
    SceneLighting lighting(&s.settings);
    lighting.AddLight(
        new SceneLight("LAMP", LightKind::kSpot, 5.0f, Vec3{1, 2, 3}, Vec3{0, 0, 2}, Vec3{1, 0, 0}));
    s.settings.SetInt(IntSetting::MaxLights, 3);
    // Positions go through the inverse of the matrix, so x becomes 1 - 1 = 0. A translation leaves
    // the direction alone.
    lighting.Apply(device, MatrixTranslation(1.0f, 0.0f, 0.0f));
    DeviceLight light;
    device->GetLight(0, light);
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_EQ(light.position, (Vec3{0, 2, 3}));
    EXPECT_EQ(light.direction, (Vec3{0, 0, 1})); // normalised when the record was made
    const std::vector<std::string> calls = LightCalls(device->GetLog());
    EXPECT_EQ(calls.back(), "LightEnable 3 0"); // slots 1 to 3: one past the limit
    // Two calls fill and enable slot 0, and three more switch off slots 1, 2 and 3.
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(SceneLightingTest, AmbientTakesTheRedChannelForAllThreeBytes)
{
    SceneLighting lighting(&s.settings);
    // 0.5 * 255 is 127.5, cut to 127, which is 0x7F in each byte. The green value 0.2 still
    // reaches the default material.
    lighting.SetAmbient(0.5f, 0.2f, 0.1f);
    EXPECT_EQ(lighting.ambientRed, 127);
    EXPECT_EQ(lighting.ambientGreen, 127);
    EXPECT_EQ(lighting.ambientBlue, 127);
    EXPECT_FLOAT_EQ(lighting.defaultMaterial.ambient.g, 0.2f);
    lighting.Apply(device, MatrixIdentity());
    uint32_t ambient = 0;
    device->GetRenderState(RenderState::Ambient, ambient);
    EXPECT_EQ(ambient, 0x007F7F7Fu);
}

TEST_F(SceneLightingTest, SunIsTheEarliestDirectionalLightAndKindFourBecomesTwo)
{
    SceneLighting lighting(&s.settings);
    // With no light added, the direction falls back to straight down.
    EXPECT_EQ(lighting.GetSunDirection(), (Vec3{0, -1, 0}));
    lighting.AddLight(
        new SceneLight("OLD", LightKind::kDirectionalAlternate, 0.0f, Vec3{}, Vec3{0, 0, 3}, Vec3{}));
    lighting.AddLight(Directional("NEW", {1, 0, 0}));
    // New directional lights go to the front of the list, so the head is NEW and the entry after
    // it is OLD, its kind already converted.
    EXPECT_EQ(lighting.lights.Head()->next->element->kind, LightKind::kDirectional);
    EXPECT_EQ(lighting.GetSunDirection(), (Vec3{0, 0, 1}));
}
} // namespace
