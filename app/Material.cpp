/*
 * Fills a surface's texture slots from files and hands their device textures to the renderers,
 * with raised flags as the record of what loaded. Texture objects are created and deleted here,
 * while videos and cube maps are counted references taken from the owner's cache and given back on
 * replacement or destruction. Stage animation runs in three steps: a setter switches it on,
 * UpdateStageAnimation moves the offsets, and ApplyStageTransform sends them to the device. The
 * render target is first wished for and then made, so it can be released and restored later with
 * the same size.
 */
#include "app/Material.h"

#include "app/CubeTexture.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "app/Texture.h"
#include "app/VideoTexture.h"
#include "platform/core/Paths.h"
#include "platform/device/GraphicsDevice.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/device/TextureLoader.h"

namespace
{

// The last three characters, upper-cased; names of three characters or fewer have none.
std::string Extension(const std::string& name)
{
    // The dot is not checked: "wall.dds" gives "DDS", and "photo.jpeg" gives "PEG".
    return name.size() > 3 ? StringToUpper(name.substr(name.size() - 3)) : std::string();
}

bool FileIsThere(const std::string& name)
{
    return !FindOnDisk(name).empty();
}

// Size of the blank stand-in for a video that would not open.
constexpr uint32_t kPlaceholderSize = 32;

} // namespace

// The owner may be null. An AVI then goes through the ordinary texture loader, and cube maps are
// not loaded.
Material::Material(RefManager* owner, bool compress) : owner(owner), compress(compress)
{
    deviceMaterial.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    deviceMaterial.ambient = {0.15f, 0.15f, 0.15f, 1.0f};
    deviceMaterial.specular = {0.4f, 0.4f, 0.4f, 0.0f};
    deviceMaterial.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    deviceMaterial.power = 0.0001f;
    ResetStages();
}

Material::~Material()
{
    if (owner)
    {
        if (mainVideo)
            owner->ReleaseVideoTexture(IdOf(mainVideo));
        if (secondVideo)
            owner->ReleaseVideoTexture(IdOf(secondVideo));
        // The cube map was asked of the cache like the videos; without giving it back its count never
        // reaches 0 and it would outlive every material that used it.
        if (cubeMap)
            owner->ReleaseCubeTexture(IdOf(cubeMap));
    }
    // These slots belong to the material alone, so they are deleted rather than given back.
    // Deleting a null pointer does nothing, so unfilled slots need no test.
    delete mainTexture;
    delete alphaTexture;
    delete environmentTexture;
    delete secondTexture;
    delete normalMapTexture;
    if (renderTarget)
        renderTarget->Release();
}

void Material::ResetStages()
{
    for (StageAnimation& stage : stages)
        stage = StageAnimation{};
}

Texture* Material::NewTexture(bool withCompress) const
{
    return new Texture(withCompress);
}

// The old texture goes before the new one is tried, so a failed load does not bring it back. The
// slot is non-null afterwards even on failure, which lets LoadTextureWithAlpha call methods on it
// without a test.
bool Material::LoadIntoSlot(Texture*& slot, GraphicsDevice* device, const std::string& fileName,
                            bool colorKeyed, Color colorKey)
{
    delete slot;
    slot = NewTexture(compress);
    slot->Load(device, fileName, colorKeyed, colorKey);
    return slot->IsLoaded();
}

// Needs an owner, and the caller must already have given back the video in the slot, because the
// pointer is overwritten at once.
Material::VideoFill Material::FillFromVideo(VideoTexture*& video, Texture*& texture, GraphicsDevice* device,
                                            const std::string& fileName)
{
    video = FromId<VideoTexture>(owner->AddVideoTexture(device, fileName, true));
    if (video && video->IsOpen())
    {
        delete texture;
        texture = nullptr;
        return VideoFill::Video;
    }
    // A video that did not open was still asked of the cache, so its reference goes back before
    // the pointer is dropped.
    if (video)
        owner->ReleaseVideoTexture(IdOf(video));
    video = nullptr;
    delete texture;
    texture = NewTexture(false);
    return Succeeded(texture->CreateBlank(device, kPlaceholderSize, kPlaceholderSize))
               ? VideoFill::Placeholder
               : VideoFill::Nothing;
}

int Material::LoadTexture(GraphicsDevice* device, const std::string& fileName, bool colorKeyed,
                          Color colorKey)
{
    // Only the stored name is upper-cased; the file is opened with the spelling the caller gave.
    name = StringToUpper(fileName);
    hasTexture = false;
    mainHasAlpha = false;
    mainColorKeyed = false;
    // Loading again replaces the slot; a video it held goes back to the cache first.
    if (mainVideo && owner)
        owner->ReleaseVideoTexture(IdOf(mainVideo));
    mainVideo = nullptr;

    // An AVI that is not on disk falls through to the ordinary loader below. Inside this branch
    // the alpha and colour key flags stay false, for the video as well as for its placeholder.
    if (Extension(fileName) == "AVI" && FileIsThere(fileName) && owner)
    {
        const VideoFill fill = FillFromVideo(mainVideo, mainTexture, device, fileName);
        if (fill == VideoFill::Placeholder)
            mainIsPlaceholder = true;
        hasTexture = fill != VideoFill::Nothing;
        if (hasTexture)
            hasMainTexture = true;
        return 0;
    }

    hasTexture = LoadIntoSlot(mainTexture, device, fileName, colorKeyed, colorKey);
    if (hasTexture)
    {
        hasMainTexture = true;
        mainHasAlpha = mainTexture->HasAlpha();
        mainColorKeyed = mainTexture->IsColorKeyed();
    }
    return 0;
}

// Tries three sources in turn: a colour video, which ignores the alpha file; a merged DDS saved by
// an earlier run; and last the separate colour and alpha files, merged here and saved for the next
// run if everything worked.
int Material::LoadTextureWithAlpha(GraphicsDevice* device, const std::string& colorName,
                                   const std::string& alphaFileName)
{
    name = StringToUpper(colorName);
    alphaName = StringToUpper(alphaFileName);
    hasTexture = false;
    mainHasAlpha = false;
    mainColorKeyed = false;

    const std::string colorExtension = Extension(colorName);
    if (colorExtension == "AVI" && FileIsThere(colorName))
        return LoadTexture(device, colorName, false, kDefaultColorKey);

    // The merged cache holds a compressed texture, so it only takes part where compression works.
    bool compressionWorks = false;
    if (compress && device)
    {
        // Support for a texture format is asked relative to the current display format, so the
        // display mode has to be read first. A failure at either step just leaves the cache
        // unused.
        DisplayMode mode;
        GraphicsSystem* system = device->GetGraphicsSystem();
        compressionWorks = system && Succeeded(device->GetDisplayMode(mode)) &&
                           Succeeded(system->CheckDeviceFormat(0, DeviceType::Hardware, mode.format, 0,
                                                               ResourceType::Texture, PixelFormat::Dxt1));
    }
    std::string loadName = colorName;
    std::string mergedName;
    bool mergedExists = false;
    // "wall.bmp" becomes "wall_merged.DDS". The length test keeps the unsigned subtraction from
    // wrapping on names shorter than four characters. A colour file that is already DDS gets no
    // merged copy.
    if (compressionWorks && colorExtension != "DDS" && colorName.size() >= 4)
    {
        mergedName = colorName.substr(0, colorName.size() - 4) + "_merged.DDS";
        mergedExists = FileIsThere(mergedName);
        if (mergedExists)
            loadName = mergedName;
    }

    const bool colorLoaded = LoadIntoSlot(mainTexture, device, loadName);
    if (colorLoaded)
    {
        hasTexture = true;
        hasMainTexture = true;
    }

    bool merged = false;
    // A merged file already carries its alpha, so the alpha file is read only when there is none.
    if (!mergedExists)
    {
        LoadIntoSlot(alphaTexture, device, alphaFileName);
        if (alphaTexture->IsLoaded() && !hasMainTexture)
        {
            // With alpha but no colour, a blank main texture of the alpha's size gives the merge
            // something to write into: a 64 by 64 alpha gets a 64 by 64 blank. Such a result is
            // not saved, because colorLoaded is false.
            delete mainTexture;
            mainTexture = NewTexture(compress);
            if (Succeeded(
                    mainTexture->CreateBlank(device, alphaTexture->GetWidth(), alphaTexture->GetHeight())))
            {
                mainIsPlaceholder = true;
                hasTexture = true;
                hasMainTexture = true;
            }
        }
        if (alphaTexture->IsLoaded() && hasMainTexture)
        {
            alphaMerged = true;
            merged = Succeeded(mainTexture->MergeAlpha(device, alphaTexture, -1));
        }
    }
    // Read after the merge, so that the flag describes the final texture.
    mainHasAlpha = mainTexture->HasAlpha();

    // Only a real colour image with its alpha merged in is worth caching: a cache made from a failed load
    // would be found and used on every later run, long after the missing file came back.
    if (!mergedName.empty() && !mergedExists && colorLoaded && merged && mainTexture->GetTexture())
        SaveTextureToDdsFile(mergedName, mainTexture->GetTexture());
    return 0;
}

int Material::LoadSecondTexture(GraphicsDevice* device, const std::string& fileName)
{
    secondName = StringToUpper(fileName);
    bool filled = false;
    // FillFromVideo overwrites the pointer, so the old reference must go back first.
    if (secondVideo && owner)
        owner->ReleaseVideoTexture(IdOf(secondVideo));
    secondVideo = nullptr;
    if (Extension(fileName) == "AVI" && FileIsThere(fileName) && owner)
    {
        filled = FillFromVideo(secondVideo, secondTexture, device, fileName) != VideoFill::Nothing;
    }
    else
    {
        filled = LoadIntoSlot(secondTexture, device, fileName);
    }
    if (filled)
    {
        // hasTexture is raised by any slot, so a material with only a second layer also counts as
        // textured.
        hasTexture = true;
        hasSecondLayer = true;
    }
    return 0;
}

int Material::LoadNormalMap(GraphicsDevice* device, const std::string& fileName)
{
    normalMapName = StringToUpper(fileName);
    if (LoadIntoSlot(normalMapTexture, device, fileName))
    {
        hasTexture = true;
        hasNormalMap = true;
    }
    return 0;
}

int Material::LoadEnvironmentMap(GraphicsDevice* device, const std::string& fileName)
{
    environmentName = StringToUpper(fileName);
    // A DDS is taken as a cube map: it raises hasCubeMap, not hasEnvironmentMap, and leaves the 2D
    // slot alone. Both names are then set.
    if (Extension(fileName) == "DDS")
        return LoadCubeTexture(device, fileName);
    if (LoadIntoSlot(environmentTexture, device, fileName))
    {
        hasTexture = true;
        hasEnvironmentMap = true;
    }
    return 0;
}

int Material::LoadCubeTexture(GraphicsDevice* device, const std::string& fileName)
{
    cubeName = StringToUpper(fileName);
    if (Extension(fileName) != "DDS" || !owner)
        return 0;
    // A second load replaces the slot; the reference of the cube it held goes back first.
    if (cubeMap)
        owner->ReleaseCubeTexture(IdOf(cubeMap));
    // Asking by the upper-cased name makes spellings that differ only in case the same request. A
    // cube that was not created stays in the slot without its flag, and its reference goes back on
    // the next load or in the destructor.
    cubeMap = FromId<CubeTexture>(owner->AddCubeTexture(device, cubeName));
    if (cubeMap && cubeMap->IsCreated())
    {
        hasTexture = true;
        hasCubeMap = true;
    }
    return 0;
}

DeviceTexture* Material::GetTexture() const
{
    // A video in the slot decides alone: if it has no texture yet, the result is null and the
    // later choices are not tried.
    if (mainVideo)
        return mainVideo->GetTexture();
    if (mainTexture && mainTexture->GetTexture())
        return mainTexture->GetTexture();
    return renderTarget;
}

DeviceTexture* Material::GetSecondTexture() const
{
    if (secondVideo)
        return secondVideo->GetTexture();
    return secondTexture ? secondTexture->GetTexture() : nullptr;
}

DeviceTexture* Material::GetAlphaTexture() const
{
    return alphaTexture ? alphaTexture->GetTexture() : nullptr;
}

DeviceTexture* Material::GetNormalMap() const
{
    return normalMapTexture ? normalMapTexture->GetTexture() : nullptr;
}

DeviceTexture* Material::GetEnvironmentTexture() const
{
    return environmentTexture ? environmentTexture->GetTexture() : nullptr;
}

uint32_t Material::GetTextureWidth() const
{
    // The first non-null slot answers, and videos are asked only when all three are empty.
    // GetTextureHeight must keep the same order, or width and height could come from different
    // images.
    for (const Texture* slot : {mainTexture, alphaTexture, secondTexture})
        if (slot)
            return slot->GetWidth();
    if (mainVideo)
        return mainVideo->GetWidth();
    if (secondVideo)
        return secondVideo->GetWidth();
    return 0;
}

uint32_t Material::GetTextureHeight() const
{
    for (const Texture* slot : {mainTexture, alphaTexture, secondTexture})
        if (slot)
            return slot->GetHeight();
    if (mainVideo)
        return mainVideo->GetHeight();
    if (secondVideo)
        return secondVideo->GetHeight();
    return 0;
}

HResult Material::ConvertTexture(GraphicsDevice* device, PixelFormat format)
{
    // Having no main texture to convert counts as success.
    return mainTexture ? mainTexture->ConvertFormatInSystemMemory(device, format) : kResultOk;
}

// Can only switch the map off. Passing true does not raise the flag, so it cannot announce a map
// that never loaded; the texture itself stays in its slot.
void Material::AllowNormalMap(bool allow)
{
    if (!allow)
        hasNormalMap = false;
}

void Material::SetStageScroll(int stage, float speedU, float speedV)
{
    if (stage < 0 || stage >= kMaterialStages)
        return;
    stages[stage].scrollSpeedU = speedU;
    stages[stage].scrollSpeedV = speedV;
    stages[stage].scrollOn = true;
}

void Material::SetStageFlipbook(int stage, uint32_t columns, uint32_t rows, float frameTime)
{
    if (stage < 0 || stage >= kMaterialStages)
        return;
    StageAnimation& s = stages[stage];
    // A grid of 0 would divide by zero and never wrap; one cell is the nearest thing that means something.
    s.columns = columns ? columns : 1;
    s.rows = rows ? rows : 1;
    s.frameTime = frameTime;
    // Step sizes are fractions of the whole texture: 4 columns and 2 rows give 0.25 across and 0.5
    // down.
    s.stepU = 1.0f / static_cast<float>(s.columns);
    s.stepV = 1.0f / static_cast<float>(s.rows);
    s.flipbookOn = true;
}

bool Material::HasStageAnimation(int stage) const
{
    if (stage < 0 || stage >= kMaterialStages)
        return false;
    return stages[stage].flipbookOn || stages[stage].scrollOn;
}

// Flipbook and scroll add to the same offsets, so a stage can run both at once.
void Material::UpdateStageAnimation(float seconds)
{
    for (StageAnimation& s : stages)
    {
        if (s.flipbookOn)
        {
            s.frameTimer += seconds;
            // The time must pass the frame time, not just reach it: with 0.1 s frames and updates
            // of 0.06 s, the second update (0.12) steps.
            if (s.frameTimer > s.frameTime)
            {
                s.offsetU += s.stepU;
                // With 4 columns the fourth step brings offsetU to 1.0; the column returns to 0, U
                // drops back by 1 and V moves down a row. Subtracting 1 instead of setting 0 keeps
                // any scroll already added.
                if (++s.column >= s.columns)
                {
                    s.column = 0;
                    s.offsetV += s.stepV;
                    s.offsetU -= 1.0f;
                }
                // At most one frame per update: the time beyond the frame is dropped.
                s.frameTimer = 0.0f;
            }
        }
        if (s.scrollOn)
        {
            s.offsetU += seconds * s.scrollSpeedU;
            s.offsetV += seconds * s.scrollSpeedV;
        }
    }
}

void Material::ApplyStageTransform(GraphicsDevice* device, int stage) const
{
    if (!device || stage < 0 || stage >= kMaterialStages)
        return;
    // This state stays on the device after the draw, so DisableTextureTransform has to follow or
    // later draws on the stage are shifted too.
    device->SetTextureStageState(static_cast<uint32_t>(stage), TextureStageState::TextureTransformFlags,
                                 TextureTransform::kCount2);
    Matrix m = MatrixIdentity();
    // Two-component texture coordinates are extended with a 1 in third place, so the translation
    // belongs in the third row, not the fourth.
    m.m[2][0] = stages[stage].offsetU;
    m.m[2][1] = stages[stage].offsetV;
    // Every stage's offsets go to the first texture matrix: the callers draw with stage 0 only.
    device->SetTransform(TransformType::Texture0, m);
}

void DisableTextureTransform(GraphicsDevice* device, int stage)
{
    if (!device || stage < 0)
        return;
    device->SetTextureStageState(static_cast<uint32_t>(stage), TextureStageState::TextureTransformFlags,
                                 TextureTransform::kDisable);
}

// While a target exists, only the new size is recorded; it takes effect after ReleaseRenderTarget
// and RestoreRenderTarget.
void Material::CreateRenderTarget(GraphicsDevice* device, uint32_t width, uint32_t height)
{
    renderTargetWanted = true;
    renderTargetWidth = width;
    renderTargetHeight = height ? height : width;
    RestoreRenderTarget(device);
}

// May be called repeatedly: it returns at once when the target exists or none was wished for.
// After a failure renderTargetCreated is still false, so a later call tries again.
void Material::RestoreRenderTarget(GraphicsDevice* device)
{
    if (renderTargetCreated || !renderTargetWanted || !device)
        return;
    SurfaceDesc backBuffer;
    SurfaceDesc depthStencil;
    if (Failed(device->GetBackBufferDesc(backBuffer)))
        return;
    // A missing depth buffer is no reason to give up; the target is then used with an unknown
    // depth format.
    if (Failed(device->GetDepthStencilDesc(depthStencil)))
        depthStencil.format = PixelFormat::Unknown;
    DeviceTexture* made = nullptr;
    if (Failed(device->CreateTexture(renderTargetWidth, renderTargetHeight, 1, Usage::kRenderTarget,
                                     backBuffer.format, MemoryPool::Default, &made)) ||
        !made)
        return;
    renderTarget = made;
    renderTargetDevice = device;
    renderTargetDepthFormat = depthStencil.format;
    // A fresh target reads as opaque white until something is drawn into it.
    if (Failed(device->BeginRenderTarget(renderTarget, renderTargetDepthFormat)))
    {
        renderTarget->Release();
        renderTarget = nullptr;
        renderTargetDevice = nullptr;
        return;
    }
    device->Clear(0, nullptr, ClearFlag::kTarget, 0xFFFFFFFFu, 1.0f, 0);
    device->EndRenderTarget();
    // Set last, so the flag stands for a target that has been made and cleared.
    renderTargetCreated = true;
}

// The wish and the size are kept, which is what lets RestoreRenderTarget make the target again.
void Material::ReleaseRenderTarget()
{
    if (!renderTargetCreated)
        return;
    if (renderTarget)
        renderTarget->Release();
    renderTarget = nullptr;
    renderTargetDevice = nullptr;
    renderTargetCreated = false;
}

// Fails when there is no target, so draw and call EndRenderTarget only after success.
HResult Material::BeginRenderTarget()
{
    if (!renderTargetCreated || !renderTarget || !renderTargetDevice)
        return kResultFail;
    return renderTargetDevice->BeginRenderTarget(renderTarget, renderTargetDepthFormat);
}

HResult Material::EndRenderTarget()
{
    if (!renderTargetCreated || !renderTargetDevice)
        return kResultFail;
    return renderTargetDevice->EndRenderTarget();
}

void Material::SetReflectionPlane(const Vec3& point, const Vec3& normal)
{
    reflectionNormal = normal;
    // The fourth term puts the point on the plane: point (0, 5, 0) with normal (0, 1, 0) gives (0,
    // 1, 0, -5), and a point at height 7 evaluates to 2. That value is a true distance only for a
    // unit normal, as nothing is normalised here.
    reflectionPlane = Plane{normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}
