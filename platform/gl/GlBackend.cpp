/*
 * Translates the device model's pixel formats and cube faces into GL values, makes plain one-level
 * textures, and frees the GL objects kept behind textures and buffers. The mapping functions
 * depend only on their arguments and touch no GL state. An upload record starts out describing
 * 32-bit BGRA texels, and a format changes just what differs from that. Both destructors switch to
 * the owning device's context first, because GL deletes names in whichever context is current.
 */
#include "platform/gl/GlBackend.h"

#include "platform/gl/GlDevice.h"

namespace gl_backend
{

// hasStencil is written on every path, so the caller need not initialise it. The three stencil
// formats share one 24+8 bit layout, which gives D15S1 and D24X4S4 more bits than they ask for.
GLenum DepthInternalFormat(PixelFormat format, bool& hasStencil)
{
    hasStencil = false;
    switch (format)
    {
    case PixelFormat::D16:
    case PixelFormat::D16Lockable:
        return GL_DEPTH_COMPONENT16;
    case PixelFormat::D24X8:
        return GL_DEPTH_COMPONENT24;
    case PixelFormat::D32:
        return GL_DEPTH_COMPONENT32;
    case PixelFormat::D15S1:
    case PixelFormat::D24S8:
    case PixelFormat::D24X4S4:
        hasStencil = true;
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

// Everything but R5G6B5 is drawn into RGBA8, so an X8R8G8B8 target also stores an alpha channel.
GLenum ColorTargetFormat(PixelFormat format)
{
    return format == PixelFormat::R5G6B5 ? GL_RGB565 : GL_RGBA8;
}

GLuint MakePlainTexture(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        GLint filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Level 0 is the only one that exists. GL's default range runs far past it, and a mip-mapping
    // filter would then find the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

TexelUpload UploadFormatFor(PixelFormat format, bool blocksSupported)
{
    TexelUpload u;
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
        break;
    case PixelFormat::X8R8G8B8:
        // The X bits of a texel can hold anything, so sampling returns alpha 1 instead of reading
        // them.
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::R8G8B8:
        u.internal = GL_RGB8;
        u.format = GL_BGR;
        break;
    case PixelFormat::A8B8G8R8:
        u.format = GL_RGBA;
        break;
    case PixelFormat::R5G6B5:
        u.internal = GL_RGB565;
        u.format = GL_RGB;
        u.type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PixelFormat::A1R5G5B5:
        u.internal = GL_RGB5_A1;
        // The REV types put the first component in the lowest bits. With BGRA order that is blue
        // at the bottom and alpha in the top bit, matching A1R5G5B5.
        u.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        break;
    case PixelFormat::X1R5G5B5:
        u.internal = GL_RGB5_A1;
        u.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A4R4G4B4:
        u.internal = GL_RGBA4;
        u.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        break;
    case PixelFormat::X4R4G4B4:
        u.internal = GL_RGBA4;
        u.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A2B10G10R10:
        u.internal = GL_RGB10_A2;
        // Red sits in the low ten bits here, hence RGBA; A2R10G10B10 below has blue there and
        // keeps the BGRA default.
        u.format = GL_RGBA;
        u.type = GL_UNSIGNED_INT_2_10_10_10_REV;
        break;
    case PixelFormat::A2R10G10B10:
        u.internal = GL_RGB10_A2;
        u.type = GL_UNSIGNED_INT_2_10_10_10_REV;
        break;
    case PixelFormat::A16B16G16R16:
        u.internal = GL_RGBA16;
        u.format = GL_RGBA;
        u.type = GL_UNSIGNED_SHORT;
        break;
    case PixelFormat::G16R16:
        u.internal = GL_RG16;
        u.format = GL_RG;
        u.type = GL_UNSIGNED_SHORT;
        u.swizzle[2] = GL_ONE;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A8:
        u.internal = GL_R8;
        u.format = GL_RED;
        // One stored channel, read back as alpha with black colour. A texel of 128 samples as (0,
        // 0, 0, 0.5).
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_ZERO;
        u.swizzle[3] = GL_RED;
        break;
    case PixelFormat::L8:
        u.internal = GL_R8;
        u.format = GL_RED;
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_RED;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A8L8:
        u.internal = GL_RG8;
        u.format = GL_RG;
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_RED;
        u.swizzle[3] = GL_GREEN;
        break;
    case PixelFormat::Dxt1:
        u.compressed = blocksSupported;
        u.decode = !blocksSupported;
        u.internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        break;
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
        u.compressed = blocksSupported;
        u.decode = !blocksSupported;
        u.internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        break;
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
        u.compressed = blocksSupported;
        u.supported = blocksSupported;
        u.internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        break;
    default:
        u.supported = false;
        break;
    }
    // Replaces the block format set in the switch: Dxt1 without block support leaves it as S3TC
    // DXT1 but ends as RGBA8, since decoded texels are what gets uploaded.
    if (u.decode)
    {
        u.internal = GL_RGBA8;
        u.format = GL_BGRA;
        u.type = GL_UNSIGNED_BYTE;
    }
    return u;
}

GLenum FaceTarget(const DeviceBaseTexture* texture, uint32_t face)
{
    // GL numbers the six cube faces consecutively from +X, so face 2 gives +Y. Other textures
    // ignore face.
    return texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                           : GL_TEXTURE_2D;
}

} // namespace gl_backend

namespace
{

// The context of the device that owns a resource must be current to delete its objects.
void MakeOwnerCurrent(GlDevice* device)
{
    if (device)
        device->MakeCurrent();
}

} // namespace

GlTextureData::~GlTextureData()
{
    MakeOwnerCurrent(device);
    // GL skips zero names, so the whole array can go in even when few faces were ever rendered to.
    glDeleteFramebuffers(6, framebuffers);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    if (texture)
        glDeleteTextures(1, &texture);
}

GlBufferData::~GlBufferData()
{
    MakeOwnerCurrent(device);
    if (buffer)
        glDeleteBuffers(1, &buffer);
}
