#pragma once

// The services a level entry hands a level, over a program folder that holds the sample content, on a
// device the caller owns (and releases after this is gone): the cache with the engine's loaders, the fake
// sound library, sound emitters, a particle table knowing "SMOKE" and the glows of the content. Generate
// seeds the game's generator as a level entry does before it generates.

#include "app/HardwareInfo.h"
#include "app/ProgressScreen.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "data/GameServices.h"
#include "engine/EngineLoaders.h"
#include "engine/effects/GlowManager.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/TableParticles.h"
#include "tests/support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/level/Level.h"

#include <memory>
#include <string>
#include <vector>

// What a level loads of the sample content, and nothing of the creatures, the font or the menus.
inline std::vector<content::ContentModule> LevelContentModules()
{
    return {content::BuildPropContent,
            content::BuildTownContent,
            content::BuildSoundContent,
            content::BuildParticleContent,
            content::BuildParticlePictureContent,
            content::BuildTextContent,
            content::BuildLevelStyleContent,
            content::BuildLevelArtContent};
}

// A new temporary program folder holding the content of the modules, for a test suite to keep while it runs;
// null (and nothing left behind) when a module refused one of its files.
inline TempFolder* NewContentFolder(const std::vector<content::ContentModule>& modules)
{
    auto folder = std::make_unique<TempFolder>();
    content::ContentTree tree(folder->Path());
    for (const content::ContentModule module : modules)
        module(tree);
    return tree.Ok() ? folder.release() : nullptr;
}

struct SampleLevelServices
{
    // card: what the cache asks whether textures may be compressed (none: they never are).
    SampleLevelServices(const std::string& programFolder, GraphicsDevice* device,
                        const HardwareInfo* card = nullptr)
        : folder(programFolder), cache(&settings, card, folder)
    {
        SetProgramDirectoryForTesting(folder);
        sound.Init(44100, 16, 0);
        cache.SetEngineResources(&GetEngineLoaders());
        glows = std::make_unique<GlowManager>(device, &cache, &settings, "PARTICLES/glows.dat");
        services.device = device;
        services.cache = &cache;
        services.settings = &settings;
        services.particles = &particles;
        services.glows = glows.get();
        services.soundEmitters = &emitters;
        services.sound = &sound;
    }
    ~SampleLevelServices()
    {
        emitters.Clear();
        glows.reset();
        cache.ClearAll();
        SetProgramDirectoryForTesting("");
    }
    SampleLevelServices(const SampleLevelServices&) = delete;
    SampleLevelServices& operator=(const SampleLevelServices&) = delete;

    // The sound library open, as the running game has it: the creatures' sounds load once and are shared
    // from the cache after, where a closed library's misses are looked for on disk at every creature.
    void OpenSound() { sound.Init(44100, 16, 0); }

    // The style is a name below the program folder ("TEMPLATES/crypt.dat").
    std::unique_ptr<Level> Generate(const std::string& style, int32_t seed, int32_t depth,
                                    ProgressScreen* progress = nullptr)
    {
        GameSrand(static_cast<unsigned>(seed * 500 + depth));
        auto level = std::make_unique<Level>(services, 1, folder + style);
        level->Generate(progress, seed, depth);
        return level;
    }

    std::string folder;
    FakeSoundLibrary sound;
    ScopedSoundLibrary useSound{sound};
    HardwareInfo hardware;
    Settings settings{hardware, folder, folder};
    RefManager cache;
    SoundEmitterList emitters{&cache};
    TableParticles particles{{{"SMOKE", 1}}};
    std::unique_ptr<GlowManager> glows;
    GameServices services;
};
