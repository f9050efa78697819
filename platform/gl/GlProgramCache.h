#pragma once

// Generated fixed-function programs, compiled on first use and kept until a trim finds them unused.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/device/FixedFunctionShader.h"

// A linked program, where its uniforms sit (-1 for those it does not read), and
// the version of each per-draw value it last received, so a value goes to a program only
// after it changed.
struct GlProgram
{
    uint32_t id = 0;
    int32_t worldView = -1;
    int32_t normalMatrix = -1;
    int32_t world = -1;
    int32_t textureFactor = -1;
    int32_t materialDiffuse = -1;
    int32_t materialAmbient = -1;
    int32_t materialSpecular = -1;
    int32_t materialEmissive = -1;
    int32_t materialPower = -1;
    int32_t projection = -1;
    int32_t textureMatrix = -1;
    int32_t globalAmbient = -1;
    int32_t fogColor = -1;
    int32_t fogParams = -1;
    int32_t viewport = -1;
    int32_t misc = -1;
    int32_t clipPlanes = -1;
    int32_t lightData = -1;
    bool readsNormalMatrix = false;
    uint64_t sharedVersion = 0;
    uint64_t transformVersion = 0;
    uint64_t factorVersion = 0;
    uint64_t materialVersion = 0;
    // The device's frame count at the last draw with the program.
    uint64_t lastUsedFrame = 0;
    // Built ahead with the device, so no first draw waits for it: a trim leaves it.
    bool builtAhead = false;
};

class GlProgramCache
{
  public:
    GlProgramCache() = default;
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // The linked program for a key; its id is 0 when it failed to build (the reason is
    // kept). The entry stays at its address until a DropUnusedSince takes it.
    GlProgram* Get(const ProgramKey& key);
    // Deletes every program last drawn with before the frame (the context must be current); the number
    // deleted.
    size_t DropUnusedSince(uint64_t frame);
    size_t Size() const { return programs.size(); }
    const std::string& LastError() const { return lastError; }
    // Deletes every program (the context must be current).
    void Clear();

  private:
    std::unordered_map<ProgramKey, GlProgram, ProgramKeyHash> programs;
    std::string lastError;
};

// Compiles and links a vertex and fragment source; 0 and the log in error on failure.
uint32_t BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        std::string& error);
