#pragma once

// Glows: single camera-facing quads that stay where their owner puts them and pulse in
// opacity and scale. Types come from "PARTICLES\glows.dat" ("GLOW" blocks, numbered from 0
// in file order); each type has one shared material from the cache and one emitter that
// owns its glows. Spawn hands the glow back: the owner may move it, ends it by setting
// `ended` and must not touch it after that; the next update deletes it. ClearAll and
// ReleaseAll delete every glow. A type number outside the table spawns nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/PointerList.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"

class Camera;
class GraphicsDevice;
class Material;
class RefManager;
class Settings;
class VertexBuffer;

struct Glow
{
    Vec3 position;
    float scale = 1.0f;
    float scalePhase = 0.0f;
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
    float opacity = 255.0f;
    float fadePhase = 0.0f;
    float frame = 0.0f;
    bool ended = false;
};

class GlowEmitter
{
  public:
    GlowEmitter(GraphicsDevice* device, Settings* settings, float size, float scaleSpeed, float fadeSpeed,
                float minScaleMagnitude, float maxScaleMagnitude, float minFadeMagnitude,
                float maxFadeMagnitude, uint32_t framesPerRow, float frameSpeed);
    ~GlowEmitter();
    GlowEmitter(const GlowEmitter&) = delete;
    GlowEmitter& operator=(const GlowEmitter&) = delete;

    bool CreateVertexBuffer(GraphicsDevice* device);
    // Takes the glow when enabled; null (the glow stays the caller's) otherwise.
    Glow* Add(Glow* glow);
    void Update(float seconds);
    void Render(GraphicsDevice* device, const Matrix& view, const Camera* camera);
    void Clear();
    void Release();

    Settings* settings;
    uint32_t liveCount = 0;
    uint32_t framesPerRow;
    uint32_t totalFrames;
    float minScaleMagnitude, maxScaleMagnitude;
    float minFadeMagnitude, maxFadeMagnitude;
    float size;
    float cellSize;
    float scaleSpeed;
    float fadeSpeed;
    // Seconds per frame; 0 or less holds the flipbook on its birth frame.
    float frameSpeed;
    bool enabled = false;
    bool colourFade = false;
    PointerList<Glow> glows;
    DeviceHandle<VertexBuffer> vertexBuffer;

  private:
    bool OpacityFading() const;
};

struct GlowType
{
    std::string name;
    std::string colourTexture;
    std::string alphaTexture;
    std::string secondTexture;
    float size = 1.0f;
    float fadeSpeed = 0.0f;
    int32_t frames = 0;
    float frameSpeed = 0.1f;
    float scaleSpeed = 0.0f;
    float minRotationSpeed = 0.0f, maxRotationSpeed = 0.0f;
    float minScaleMagnitude = 1.0f, maxScaleMagnitude = 1.0f;
    float minFadeMagnitude = 1.0f, maxFadeMagnitude = 1.0f;
    float minStartingScale = 1.0f, maxStartingScale = 1.0f;
    float minStartingZOrientation = 1.0f, maxStartingZOrientation = 1.0f;
    float minStartingOpacity = 255.0f, maxStartingOpacity = 255.0f;
    int32_t minStartingFrame = 0, maxStartingFrame = 0;
    bool blur = false;
};

class GlowManager
{
  public:
    GlowManager(GraphicsDevice* device, RefManager* cache, Settings* settings, const std::string& path);
    ~GlowManager();
    GlowManager(const GlowManager&) = delete;
    GlowManager& operator=(const GlowManager&) = delete;

    void ParseGlows(const std::string& path);
    void CreateEmitters(GraphicsDevice* device);
    int32_t FindByName(const std::string& name) const;
    // Every call makes a glow (no chance, no limit); null when the type is unknown or its
    // emitter is disabled.
    Glow* Spawn(int32_t type, const Vec3& position, float scale);
    void Update(float seconds);
    void ClearAll();
    void Render(GraphicsDevice* device, const Matrix& view, const Camera* camera);
    void RenderBlurred(GraphicsDevice* device, const Matrix& view, const Camera* camera);
    void ReleaseAll();

    uint32_t TypeCount() const { return static_cast<uint32_t>(types.size()); }
    const GlowType& Type(int32_t type) const { return types[static_cast<size_t>(type)]; }
    GlowEmitter* Emitter(int32_t type) const;
    Material* TypeMaterial(int32_t type) const;

  private:
    Settings* settings;
    RefManager* cache;
    std::vector<std::unique_ptr<GlowEmitter>> emitters;
    std::vector<Material*> materials;
    std::vector<GlowType> types;
};
