#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/CacheList.h"
#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

class CubeTexture;
class DeviceTexture;
class GraphicsDevice;
class RefManager;
class Texture;
class VideoTexture;

// Scroll and flipbook state of one texture stage.
struct StageAnimation
{
    bool flipbookOn = false;
    bool scrollOn = false;
    float scrollSpeedU = 0.0f; // texture units per second
    float scrollSpeedV = 0.0f;
    float offsetU = 0.0f; // current texture-coordinate translation
    float offsetV = 0.0f;
    float frameTimer = 0.0f; // seconds since the last flipbook step
    float frameTime = 0.0f;  // seconds per flipbook frame
    float stepV = 0.0f;      // 1 / rows
    float stepU = 0.0f;      // 1 / columns
    uint32_t columns = 1;
    uint32_t rows = 1;
    uint32_t column = 0;
};

constexpr int kMaterialStages = 3;
// Opaque magenta: the colour key the art uses when none is asked for.
constexpr Color kDefaultColorKey = 0xFFFF00FFu;

// What every drawn surface refers to: the lighting material, the texture slots (main, alpha, second layer,
// normal map, 2D environment map, cube map), a video in place of the main or second texture, an optional
// render target, the blend flags and three animated texture stages. Only the resource cache makes them; the
// renderers read the flags and slots directly and bind the textures themselves.
//
// Loaders never report failure: success shows in the flags only, and a slot may hold a texture whose load
// failed. Callers test the flags, never the slot pointers.
class Material
{
  public:
    Material(RefManager* owner, bool compress);
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    int LoadTexture(GraphicsDevice* device, const std::string& fileName, bool colorKeyed, Color colorKey);
    int LoadTextureWithAlpha(GraphicsDevice* device, const std::string& colorName,
                             const std::string& alphaName);
    int LoadSecondTexture(GraphicsDevice* device, const std::string& fileName);
    int LoadNormalMap(GraphicsDevice* device, const std::string& fileName);
    int LoadEnvironmentMap(GraphicsDevice* device, const std::string& fileName);
    int LoadCubeTexture(GraphicsDevice* device, const std::string& fileName);

    // The main video's texture, else the main texture, else the render target; null when there is none.
    DeviceTexture* GetTexture() const;
    DeviceTexture* GetSecondTexture() const;
    DeviceTexture* GetAlphaTexture() const;
    DeviceTexture* GetNormalMap() const;
    DeviceTexture* GetEnvironmentTexture() const;
    CubeTexture* GetCubeTexture() const { return cubeMap; }
    DeviceTexture* GetRenderTargetTexture() const { return renderTarget; }
    uint32_t GetTextureWidth() const;
    uint32_t GetTextureHeight() const;

    HResult ConvertTexture(GraphicsDevice* device, PixelFormat format);
    void SetReflective(int flag) { reflective = flag != 0; }
    void AllowNormalMap(bool allow);

    void SetStageScroll(int stage, float speedU, float speedV);
    void SetStageFlipbook(int stage, uint32_t columns, uint32_t rows, float frameTime);
    bool HasStageAnimation(int stage) const;
    void UpdateStageAnimation(float seconds);
    void ApplyStageTransform(GraphicsDevice* device, int stage) const;

    // height 0 makes a square target.
    void CreateRenderTarget(GraphicsDevice* device, uint32_t width, uint32_t height);
    void RestoreRenderTarget(GraphicsDevice* device);
    void ReleaseRenderTarget();
    HResult BeginRenderTarget();
    HResult EndRenderTarget();

    void SetReflectionPlane(const Vec3& point, const Vec3& normal);

    // Slots, for the renderers and the cache.
    Texture* GetMainTextureObject() const { return mainTexture; }
    Texture* GetAlphaTextureObject() const { return alphaTexture; }
    Texture* GetSecondTextureObject() const { return secondTexture; }
    Texture* GetNormalMapObject() const { return normalMapTexture; }
    Texture* GetEnvironmentTextureObject() const { return environmentTexture; }
    VideoTexture* GetMainVideo() const { return mainVideo; }
    VideoTexture* GetSecondVideo() const { return secondVideo; }
    bool GetCompress() const { return compress; }

    RefManager* owner;
    DeviceMaterial deviceMaterial;
    std::string name;
    std::string alphaName;
    std::string secondName;
    std::string normalMapName;
    std::string environmentName;
    std::string cubeName;
    int32_t secondLayerKind = 6; // 6 adds the second layer, 7 multiplies the frame by it
    int32_t sceneValue = 0;
    uint32_t renderTargetWidth = 128;
    uint32_t renderTargetHeight = 128;
    bool depthWriteWhenBlended = true;
    bool hasTexture = false;
    bool renderTargetCreated = false;
    bool mainHasAlpha = false;
    bool mainColorKeyed = false;
    bool alphaBlended = false;
    bool additive = false;
    bool hasSecondLayer = false;
    bool reflective = false;
    bool renderTargetWanted = false;
    bool alphaMerged = false;
    bool hasNormalMap = false;
    bool hasEnvironmentMap = false;
    bool hasCubeMap = false;
    bool hasMainTexture = false;
    bool mainIsPlaceholder = false;
    std::array<StageAnimation, kMaterialStages> stages;
    Plane reflectionPlane;
    Vec3 reflectionNormal;

  private:
    void ResetStages();
    Texture* NewTexture(bool withCompress) const;
    // Replaces a slot with a fresh texture loaded from the file; true when it loaded.
    bool LoadIntoSlot(Texture*& slot, GraphicsDevice* device, const std::string& fileName,
                      bool colorKeyed = false, Color colorKey = kDefaultColorKey);
    enum class VideoFill
    {
        Video,
        Placeholder,
        Nothing
    };
    // Fills a slot from a video file: the video when it opens, else a blank placeholder
    // texture. The slot holds the video or a texture, never both.
    VideoFill FillFromVideo(VideoTexture*& video, Texture*& texture, GraphicsDevice* device,
                            const std::string& fileName);

    CubeTexture* cubeMap = nullptr;
    Texture* mainTexture = nullptr;
    Texture* alphaTexture = nullptr;
    Texture* secondTexture = nullptr;
    Texture* normalMapTexture = nullptr;
    Texture* environmentTexture = nullptr;
    VideoTexture* mainVideo = nullptr;
    VideoTexture* secondVideo = nullptr;
    DeviceTexture* renderTarget = nullptr;
    // Drawing into the target needs the device it was made on and a depth buffer of the back buffer's kind.
    GraphicsDevice* renderTargetDevice = nullptr;
    PixelFormat renderTargetDepthFormat = PixelFormat::Unknown;
    bool compress;
};

// Turns the texture transform of a stage off again after ApplyStageTransform.
void DisableTextureTransform(GraphicsDevice* device, int stage);

// The texture of the material a resource id names, null for no material.
inline DeviceTexture* TextureOfMaterial(ResourceId id)
{
    const Material* material = FromId<Material>(id);
    return material ? material->GetTexture() : nullptr;
}
