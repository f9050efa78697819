/*
 * Holds together the temporary folder, device and cache that effect tests share, and writes
 * textures and definition files where an effect manager can load them. Write the files first, then
 * build the manager from the returned path.
 */
#pragma once

// A program folder with effect definitions and their textures, a recording device and a
// cache over that folder, for the particle and glow tests.

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "support/TextureFixtures.h"
#include "tests/support/DeviceLog.h"
#include "tests/support/RecordingDevice.h"
#include "tools/formats/ParticleWriter.h"

class EffectsFixture
{
  public:
    EffectsFixture()
    {
        device = RecordingDevice::CreateStandalone();
        cache = std::make_unique<RefManager>(&s.settings, nullptr, s.folder.Path());
    }
    ~EffectsFixture()
    {
        // The cache goes before the device is released, so whatever it holds is let go while the
        // device still exists.
        cache.reset();
        device->Release();
    }
    // The device is a raw pointer released in the destructor, so a copy would release it twice.
    EffectsFixture(const EffectsFixture&) = delete;
    EffectsFixture& operator=(const EffectsFixture&) = delete;

    std::string Folder() const { return s.folder.Path(); }
    void Texture(const std::string& name, uint32_t argb = 0xFFFFFFFFu) const
    {
        s.folder.Write(name, PngBytes(8, 8, argb));
    }
    std::string WriteParticles(const std::vector<formats::EffectDescription>& types) const
    {
        const formats::BlockTextWriter writer = formats::WriteParticleDefinitions(types);
        return s.folder.Write("PARTICLES/particles.dat", writer.Str());
    }
    std::string WriteGlows(const std::vector<formats::EffectDescription>& types) const
    {
        const formats::BlockTextWriter writer = formats::WriteGlowDefinitions(types);
        return s.folder.Write("PARTICLES/glows.dat", writer.Str());
    }
    // Reads the log without clearing it, so several counts can be made on one recording.
    size_t CountLog(const std::string& prefix) const { return CountLogLines(device->GetLog(), prefix); }

    // Declared before the cache, which keeps a pointer to these settings.
    EngineTestSettings s;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RefManager> cache;
};
