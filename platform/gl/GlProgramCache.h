#pragma once

// Generated fixed-function programs, compiled on first use and kept for the device's life.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/device/FixedFunctionShader.h"

class GlProgramCache
{
  public:
    GlProgramCache() = default;
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // The linked program for a key, or 0 when it failed to build (the reason is kept).
    uint32_t Get(const ProgramKey& key);
    size_t Size() const { return programs.size(); }
    const std::string& LastError() const { return lastError; }
    // Deletes every program (the context must be current).
    void Clear();

  private:
    std::unordered_map<ProgramKey, uint32_t, ProgramKeyHash> programs;
    std::string lastError;
};

// Compiles and links a vertex and fragment source; 0 and the log in error on failure.
uint32_t BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        std::string& error);
