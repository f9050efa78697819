#pragma once

// The services bundle of a character under test: a program folder, a cache with the engine's loaders over
// it, the fake sound library, sound emitters, a particle table and a recording device; and the files the
// hero loads, made with the format writers.

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "characters/CharacterTables.h"
#include "data/GameServices.h"
#include "engine/EngineLoaders.h"
#include "platform/core/Paths.h"
#include "platform/media/SoundLibrary.h"
#include "support/FakeSoundLibrary.h"
#include "support/RecordingDevice.h"
#include "support/SkinnedBody.h"
#include "support/SoundFixtures.h"
#include "support/TableParticles.h"
#include "support/TempFolder.h"
#include "support/TestLevel.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tools/content/ContentArt.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/SkinnedMeshFile.h"
#include "tools/formats/StaticMeshFile.h"
#include "tools/formats/WavWriter.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct CharacterWorld
{
    CharacterWorld()
    {
        SetProgramDirectoryForTesting(folder.Path());
        sound.Init(44100, 16, 0);
        cache.SetEngineResources(&GetEngineLoaders());
        services.device = device;
        services.cache = &cache;
        services.settings = &settings;
        services.particles = &particles;
        services.soundEmitters = &emitters;
        services.sound = &sound;
    }
    ~CharacterWorld()
    {
        testLevel.reset();
        cache.ClearAll();
        device->Release();
        SetProgramDirectoryForTesting("");
    }
    CharacterWorld(const CharacterWorld&) = delete;
    CharacterWorld& operator=(const CharacterWorld&) = delete;

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void WriteSound(const std::string& name) const
    {
        Write(name, formats::WriteWav(MakeTone(8000, 1, 5), 8000, 1));
    }

    // The five samples every character loads.
    void WriteStandardSounds() const
    {
        for (const char* name :
             {"SOUNDS/SPELLS/fail.wav", "SOUNDS/BATTLE/block.wav", "SOUNDS/BATTLE/critical.wav",
              "SOUNDS/ITEMS/gold.wav", "SOUNDS/FX/levelup.wav"})
            WriteSound(name);
    }

    // Every sample the hero loads, and a few that lie beside them under names it never asks for.
    void WriteHeroSounds() const
    {
        WriteStandardSounds();
        for (const char* name :
             {"SOUNDS/cast.wav", "SOUNDS/castsplash.wav", "SOUNDS/pullsplash.wav", "SOUNDS/fishsplash.wav",
              "SOUNDS/DEATH/maledeath.wav", "SOUNDS/DEATH/femaledeath.wav", "SOUNDS/step1.wav",
              "SOUNDS/step2.wav", "SOUNDS/step3.wav", "SOUNDS/step4.wav", "SOUNDS/BATTLE/woodflesh1.wav",
              "SOUNDS/BATTLE/woodflesh2.wav", "SOUNDS/BATTLE/woodflesh3.wav", "SOUNDS/BATTLE/miss.wav"})
            WriteSound(name);
        for (const NarratorLine& line : kNarratorLines)
            for (int32_t n = 0; n <= line.count + 1; ++n)
                WriteSound(std::string(kNarratorFolder) + std::string(line.stem) + IntToString(n) + ".ogg");
    }

    // One bone; the body's animations in this order, each clip two frames long; each key (animation, key
    // name) half-way between the two frames.
    void WriteSkinned(const std::string& path, const std::vector<std::string>& animations,
                      const std::vector<std::pair<std::string, std::string>>& keys = {}) const
    {
        std::vector<test_bodies::Key> halfway;
        for (const auto& [animation, key] : keys)
            halfway.push_back({animation, 0.5f, key});
        test_bodies::WriteSkinnedBody(folder, path, animations, halfway);
    }

    void WriteBox(const std::string& path, const formats::Vec3f& minimum, const formats::Vec3f& maximum) const
    {
        formats::StaticMeshFile file;
        file.objects.push_back(QuadObject(content::BoxQuads(minimum, maximum)));
        Write(path, formats::WriteStaticMesh(file));
    }

    // The hero's body with IDLE, WALK and PUNCH, the parts of both genders, a collision box reaching 2.5
    // along x, the pole and the fish.
    void WriteHeroModels() const
    {
        WriteSkinned("PLAYER/lower.sms", {"IDLE", "WALK", "PUNCH"});
        WriteSkinned("PLAYER/upper.sms", {"IDLE", "WALK", "PUNCH"});
        WriteSkinned("PLAYER/femaleupper.sms", {"IDLE", "WALK", "PUNCH"});
        for (const char* part :
             {"PLAYER/head1.mdl", "PLAYER/hair1.mdl", "PLAYER/headfemale1.mdl", "PLAYER/hairfemale3.mdl"})
            WriteBox(part, {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
        WriteBox("PLAYER/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
        WriteSkinned("PLAYER/POLE/pole.sms", {"IDLE"});
        WriteSkinned("PLAYER/FISH/fish.sms", {"IDLE"});
    }

    // A small dungeon room for the handlers that take the level they run in, made on first use.
    Level& TestLevel()
    {
        if (!testLevel)
            testLevel = test_level::Dungeon(services, folder.Path(), {"#####", "#...#", "#...#", "#####"});
        return *testLevel;
    }

    // The sample paths the library was asked to load since the last ClearCalls, as the disk spells them.
    std::vector<std::string> LoadedSamples() const
    {
        std::vector<std::string> paths;
        for (const FakeSoundLibrary::Call& call : sound.Calls())
            if (call.name == "LoadSample")
                paths.push_back(call.path.substr(folder.Path().size()));
        return paths;
    }

    TempFolder folder;
    FakeSoundLibrary sound;
    ScopedSoundLibrary useSound{sound};
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    SoundEmitterList emitters{&cache};
    TableParticles particles;
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    GameServices services;
    std::unique_ptr<Level> testLevel;
};
