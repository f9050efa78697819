/*
 * Builds a cube map from one file, from six face textures, or as an empty or render-target cube,
 * and can rebuild it after its device objects are dropped. The build calls record a mode and their
 * inputs, and RestoreDeviceObjects switches on that mode to repeat the build. The created flag
 * decides which way to go: InvalidateDeviceObjects acts only when it is set, RestoreDeviceObjects
 * only when it is clear. Load and Create clear it before building, so a later restore retries
 * after they fail.
 */
#include "app/CubeTexture.h"

#include "app/StringUtils.h"
#include "app/Texture.h"
#include "platform/device/TextureLoader.h"

CubeTexture::~CubeTexture()
{
    ReleaseObjects();
}

void CubeTexture::ReleaseObjects()
{
    if (cube != nullptr)
        cube->Release();
    // Clearing the pointer makes a second call harmless, such as the destructor running after
    // InvalidateDeviceObjects.
    cube = nullptr;
    renderer.reset();
}

HResult CubeTexture::Load(GraphicsDevice* device, const std::string& fileName)
{
    // Loading over a live cube would leak it.
    ReleaseObjects();
    created = false;
    name = StringToUpper(fileName);
    mode = kFromFile;
    TextureLoadRequest request;
    request.mipLevels = 1;
    request.pool = MemoryPool::Default;
    if (device == nullptr || Failed(CreateCubeTextureFromFile(device, name, request, &cube)))
        return kResultFail;
    created = true;
    return kResultOk;
}

void CubeTexture::InvalidateDeviceObjects()
{
    if (!created)
        return;
    // Only the device objects go; mode, name, faceNames and size stay for the rebuild.
    ReleaseObjects();
    created = false;
}

void CubeTexture::RestoreDeviceObjects(GraphicsDevice* device)
{
    if (created)
        return;
    switch (mode)
    {
    case kFromFile:
        Load(device, name);
        break;
    case kFromFaces:
        LoadFaces(device, faceNames);
        break;
    case kEmpty:
    case kRenderTarget:
        Create(device, size, mode);
        break;
    default:
        break;
    }
}

HResult CubeTexture::Create(GraphicsDevice* device, uint32_t cubeSize, int32_t cubeMode)
{
    ReleaseObjects();
    created = false;
    // Storing kFromFile here would make a restore call Load with a name this cube was not built
    // from, so it becomes kEmpty.
    mode = cubeMode == kFromFile ? kEmpty : cubeMode;
    size = cubeSize;
    SurfaceDesc backBuffer;
    SurfaceDesc depthStencil;
    if (device == nullptr || Failed(device->GetBackBufferDesc(backBuffer)))
        return kResultFail;
    // Without a depth buffer of its own the renderer draws without one.
    if (Failed(device->GetDepthStencilDesc(depthStencil)))
        depthStencil.format = PixelFormat::Unknown;
    uint32_t usage = Usage::kNone;
    if (mode == kRenderTarget)
    {
        renderer = std::make_unique<EnvironmentMapRenderer>(device, size, backBuffer.format, true,
                                                            depthStencil.format);
        usage = Usage::kRenderTarget;
    }
    if (Failed(device->CreateCubeTexture(size, 1, usage, backBuffer.format, MemoryPool::Default, &cube)))
    {
        ReleaseObjects();
        return kResultFail;
    }
    created = true;
    return kResultOk;
}

HResult CubeTexture::LoadFaces(GraphicsDevice* device, const std::array<std::string, 6>& names)
{
    faceNames = names;
    // These textures must live until CreateFromTextures has copied from them; they are destroyed
    // when this function returns.
    std::array<std::unique_ptr<Texture>, 6> faces;
    std::array<DeviceTexture*, 6> textures{};
    for (size_t i = 0; i < faces.size(); ++i)
    {
        faces[i] = std::make_unique<Texture>(true);
        faces[i]->Load(device, faceNames[i], false, 0xFFFF00FF);
        textures[i] = faces[i]->GetTexture();
    }
    const HResult result = CreateFromTextures(device, textures);
    // Create, reached through CreateFromTextures, sets mode to kEmpty, so kFromFaces has to be
    // stored after it.
    mode = kFromFaces;
    return result;
}

HResult CubeTexture::CreateFromTextures(GraphicsDevice* device, const std::array<DeviceTexture*, 6>& textures)
{
    SurfaceDesc first;
    // The first face gives the size; without it there is nothing to size the cube by.
    if (textures[0] == nullptr || Failed(textures[0]->GetLevelDesc(0, first)))
        return kResultFail;
    if (Failed(Create(device, first.width, kEmpty)))
        return kResultFail;
    for (uint32_t face = 0; face < 6; ++face)
        CopyFace(device, static_cast<CubeFace>(face), textures[face]);
    return kResultOk;
}

void CubeTexture::CopyFace(GraphicsDevice*, CubeFace face, DeviceTexture* texture)
{
    SurfaceDesc desc;
    if (cube == nullptr || texture == nullptr || Failed(texture->GetLevelDesc(0, desc)))
        return;
    // Faces are copied, not scaled: in a cube sized 256 by its first face, a 128 by 128 face is
    // skipped and CreateFromTextures still reports success.
    if (desc.width == size && desc.height == size)
        CopyTextureLevel(cube, static_cast<uint32_t>(face), 0, texture, 0, 0);
}
