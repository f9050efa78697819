#pragma once

// One PROP block of a level style: what a dungeon prop looks like, where generation may
// put it and how it behaves once built. The style owns its templates; placements and props
// only point at them.

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

class PropTemplate
{
  public:
    // The fields the reader has before it builds the record; every other field starts at
    // its default, the weight at 1 until the reader sets it.
    PropTemplate(std::string name, std::string model, std::string collision, bool collideable, bool shadow,
                 bool rotateable, uint32_t minBunch, uint32_t maxBunch, const Vec3& minOffset,
                 const Vec3& maxOffset, float baseRotation, float scaleVariation);

    int32_t weight = 1;
    std::string model;
    std::string collision;
    std::string texturePath;
    std::string name;
    bool structural = false;
    bool requiresFlat = false;
    bool rotateable = true;
    bool collideable = true;
    bool shadow = true;
    float baseRotation = 0.0f;
    float scaleVariation = 0.0f;
    uint32_t minBunch = 1;
    uint32_t maxBunch = 1;
    Vec3 minOffset;
    Vec3 maxOffset;
    std::string lightName;
    int32_t lightPulse = 0;
    float lightRadius = 0.0f;
    bool hasLight = false;
    float activateRadius = 16.0f;
    float deactivateRadius = 16.0f;
    std::string activateSound;
    std::string deactivateSound;
    std::string ambientSound;
    float baseSoundRadius = 32.0f;
    int32_t baseSoundVolume = 255;
    bool stairsUp = false;
    bool stairsDown = false;
    Vec3 placementRay;
    float rayHeight = 5.0f;
    bool bufferN = false;
    bool bufferS = false;
    bool bufferE = false;
    bool bufferW = false;
    bool bufferNW = false;
    bool bufferNE = false;
    bool bufferSW = false;
    bool bufferSE = false;
};
