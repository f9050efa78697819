/*
 * Carries out the device's drawing, clearing, texture, buffer and presentation work with OpenGL
 * 3.3 through SDL. State changes mostly just set dirty flags; OnDraw then brings the framebuffer,
 * raster state, program, uniforms, textures and vertex arrays up to date before it issues the
 * draw. Frames go to an offscreen back buffer, which OnPresent copies to a front texture and then
 * draws to the window through the gamma ramp. Cached binding names spare repeated GL calls, so
 * code that binds behind the cache has to drop the matching entry or call InvalidateGlState. GL
 * calls need the device's own context, which is why the entry points begin with MakeCurrent.
 */
#include "platform/GlDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/GlProgramCache.h"
#include "platform/SurfaceCodec.h"
#include "platform/Window.h"
#include "platform/WindowControl.h"

namespace
{

// Hands back the raw 32-bit state value; callers cast it to the enum, mask or float they expect.
uint32_t RS(const DeviceState& state, RenderState which)
{
    return state.renderStates[static_cast<size_t>(which)];
}

// The stage is used as an index without a range check, so callers keep it below the number of
// stages the state holds.
uint32_t TS(const DeviceState& state, uint32_t stage, TextureStageState which)
{
    return state.stageStates[stage][static_cast<size_t>(which)];
}

// The same blend value can mean different GL factors on the two sides of the equation, so the
// caller says which side it is asking for.
GLenum BlendFactor(uint32_t blend, bool source)
{
    switch (static_cast<Blend>(blend))
    {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    // Saturated source alpha is a source factor; on the destination side it becomes a plain one.
    case Blend::SrcAlphaSat:
        return source ? GL_SRC_ALPHA_SATURATE : GL_ONE;
    // The two Both values describe a pair of factors: BothSrcAlpha gives source alpha for the
    // source and one minus source alpha for the destination, and BothInvSrcAlpha swaps them.
    case Blend::BothSrcAlpha:
        return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case Blend::BothInvSrcAlpha:
        return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    }
    // A value outside the enum falls back to one for the source and zero for the destination,
    // which writes the source colour unblended.
    return source ? GL_ONE : GL_ZERO;
}

// Serves both the depth test and the stencil test. A value outside the enum passes every pixel, as
// Always does.
GLenum CompareOp(uint32_t func)
{
    switch (static_cast<CompareFunc>(func))
    {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunc::Always:
        return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

GLenum StencilAction(uint32_t op)
{
    switch (static_cast<StencilOp>(op))
    {
    case StencilOp::Keep:
        return GL_KEEP;
    case StencilOp::Zero:
        return GL_ZERO;
    case StencilOp::Replace:
        return GL_REPLACE;
    // The Sat forms stop at the ends of the range and the plain forms wrap: in an 8-bit stencil
    // buffer 255 stays 255 with IncrSat and becomes 0 with Incr.
    case StencilOp::IncrSat:
        return GL_INCR;
    case StencilOp::DecrSat:
        return GL_DECR;
    case StencilOp::Invert:
        return GL_INVERT;
    case StencilOp::Incr:
        return GL_INCR_WRAP;
    case StencilOp::Decr:
        return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

GLenum BlendEquation(uint32_t op)
{
    switch (static_cast<BlendOp>(op))
    {
    // Subtract takes the destination from the source, and RevSubtract takes the source from the
    // destination.
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    // GL ignores the blend factors for Min and Max and compares the unscaled colours.
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    // Add and unknown values both end up as a plain sum.
    default:
        return GL_FUNC_ADD;
    }
}

GLenum PrimitiveMode(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Wrap has no case of its own: it and any unknown value give GL_REPEAT.
GLint AddressMode(uint32_t mode)
{
    switch (static_cast<TextureAddress>(mode))
    {
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    case TextureAddress::MirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Gives the GL storage format for a depth format, or 0 when there is none, which callers treat as
// a failure. hasStencil is written on every path and decides whether the buffer is attached as
// depth alone or as depth and stencil together.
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
    // The three formats with stencil bits share one GL format, so D15S1 and D24X4S4 get more depth
    // or stencil bits than they ask for.
    case PixelFormat::D15S1:
    case PixelFormat::D24S8:
    case PixelFormat::D24X4S4:
        hasStencil = true;
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

// Used for the back buffer and for render target textures alike; a format other than R5G6B5 is
// stored with 8 bits a channel, alpha included.
GLenum ColorTargetFormat(PixelFormat format)
{
    return format == PixelFormat::R5G6B5 ? GL_RGB565 : GL_RGBA8;
}

// How a texel format goes to GL: a plain upload with a swizzle, a block upload, or a
// decode to 32-bit texels first.
struct TexelUpload
{
    // The defaults describe A8R8G8B8: a 32-bit texel with alpha in its top byte lies in
    // little-endian memory as blue, green, red, alpha, which is GL_BGRA read byte by byte.
    GLint internal = GL_RGBA8;
    GLenum format = GL_BGRA;
    GLenum type = GL_UNSIGNED_BYTE;
    // For red, green, blue and alpha in turn, the stored channel, or the constant zero or one,
    // that a shader reads.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // When set, the bytes go to GL as blocks and format and type are not used.
    bool compressed = false;
    // When set, the blocks are unpacked on the CPU first and the upload fields describe the
    // unpacked texels.
    bool decode = false;
    // When clear, UploadTexture fills the texture with opaque black in place of its content.
    bool supported = true;
};

// Picks the GL formats whose memory layout matches the texels as stored, so most formats upload
// without conversion. Channels that the format lacks are supplied by the swizzle and cost no extra
// memory.
TexelUpload UploadFormatFor(PixelFormat format, bool blocksSupported)
{
    TexelUpload u;
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
        break;
    case PixelFormat::X8R8G8B8:
        // The top byte of an X format holds no meaningful alpha, so reads of alpha are pinned to
        // one.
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
        // The REV types put the first component in the lowest bits. Together with the default
        // GL_BGRA order that places blue in bits 0 to 4 and alpha in bit 15.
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
        // Red sits in the lowest ten bits here, so the order is RGBA; A2R10G10B10 below has blue
        // there and keeps the default BGRA.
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
        // Blue and alpha are not stored and read as one.
        u.swizzle[2] = GL_ONE;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A8:
        u.internal = GL_R8;
        u.format = GL_RED;
        // The single stored channel is alpha: it is uploaded as red, moved to alpha by the
        // swizzle, and the colour reads as black.
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_ZERO;
        u.swizzle[3] = GL_RED;
        break;
    case PixelFormat::L8:
        u.internal = GL_R8;
        u.format = GL_RED;
        // Luminance is stored once and read as red, green and blue alike, so a texel of 128 comes
        // out as mid grey with full alpha.
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_RED;
        u.swizzle[3] = GL_ONE;
        break;
    case PixelFormat::A8L8:
        u.internal = GL_RG8;
        u.format = GL_RG;
        // The low byte of each texel is luminance and the high byte alpha, which GL receives as
        // red and green.
        u.swizzle[0] = u.swizzle[1] = u.swizzle[2] = GL_RED;
        u.swizzle[3] = GL_GREEN;
        break;
    case PixelFormat::Dxt1:
        // The driver takes the blocks as they are when it can; otherwise UploadTexture decodes
        // them to 32-bit texels.
        u.compressed = blocksSupported;
        u.decode = !blocksSupported;
        u.internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        break;
    // Dxt2 and Dxt3 share one block layout and differ only in whether the colour is premultiplied
    // by alpha, so one upload serves both.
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
    // The block format set in the switch no longer applies once the texels are unpacked, so the
    // 32-bit layout is put back.
    if (u.decode)
    {
        u.internal = GL_RGBA8;
        u.format = GL_BGRA;
        u.type = GL_UNSIGNED_BYTE;
    }
    return u;
}

// GL numbers the six cube face targets consecutively from positive X, so a face index of 0 to 5
// can simply be added. A flat texture ignores the index.
GLenum FaceTarget(const DeviceBaseTexture* texture, uint32_t face)
{
    return texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                           : GL_TEXTURE_2D;
}

} // namespace

// GL objects behind a texture.
struct GlTextureData : ResourceBackendData
{
    // Not owned, but the destructor calls through it, so the device must still exist when this
    // data is destroyed.
    GlDevice* device = nullptr;
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    // The content version last sent to GL; 0 means nothing has been sent, which makes
    // UploadTexture send every level.
    uint64_t uploadedVersion = 0;
    // One framebuffer per cube face, made the first time that face is drawn into; a flat texture
    // uses slot 0. Zero marks a slot not made yet.
    GLuint framebuffers[6] = {};
    // One depth buffer shared by the framebuffers of all faces, with depthFormat remembering the
    // format it was made in.
    GLuint depth = 0;
    PixelFormat depthFormat = PixelFormat::Unknown;
    ~GlTextureData() override;
};

// The GL copy of a vertex or index buffer. BufferObjectFor makes it at first use, and the buffer
// it belongs to then holds it.
struct GlBufferData : ResourceBackendData
{
    GlDevice* device = nullptr;
    GLuint buffer = 0;
    ~GlBufferData() override;
};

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
    // GL skips names that are zero, so faces that were never drawn into need no test.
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

// ---------------------------------------------------------------------------------------

GlDevice* GlDevice::Create(GraphicsSystem* system, const GlContextInfo& info,
                           const DeviceCreationParameters& creation, PresentParameters& params,
                           std::string& error)
{
    // The window named in the presentation parameters wins over the focus window, which serves as
    // the fallback.
    Window* window = params.deviceWindow ? params.deviceWindow : creation.focusWindow;
    if (!window || !window->GetSdlWindow())
    {
        error = "no window to draw into";
        return nullptr;
    }
    // SDL reads these attributes when it creates a context, so they have to be set before the call
    // below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext context = SDL_GL_CreateContext(window->GetSdlWindow());
    if (!context)
    {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    // A zero in either dimension takes both from the window's drawable area, at least 1 by 1. The
    // result is written into the caller's parameters, so the caller learns the size in use.
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0)
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window->GetSdlWindow(), &w, &h);
        params.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        params.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    if (params.backBufferFormat == PixelFormat::Unknown)
        params.backBufferFormat = PixelFormat::X8R8G8B8;
    DeviceCreationParameters made = creation;
    made.focusWindow = window;
    // The device keeps its own copy naming the window actually chosen; the caller's deviceWindow
    // stays as it was passed in.
    PresentParameters stored = params;
    stored.deviceWindow = window;
    GlDevice* device = new GlDevice(system, info, made, stored, context);
    // From here the device holds the context and its destructor deletes it, so a failed build is
    // undone by releasing the device and not by deleting the context here.
    if (!device->BuildBackBuffer(error) || !device->BuildPresentProgram())
    {
        if (error.empty())
            error = "the window pass failed to build";
        device->Release();
        return nullptr;
    }
    // The swap interval belongs to the current context, so it is set once that context is up.
    device->ApplyPresentationMode(stored);
    return device;
}

GlDevice::GlDevice(GraphicsSystem* system, const GlContextInfo& contextInfo,
                   const DeviceCreationParameters& creation, const PresentParameters& params, void* glContext)
    : BasicDevice(system, creation, params,
                  EmulatedDeviceCaps(static_cast<uint32_t>(contextInfo.maxTextureSize))),
      info(contextInfo), context(glContext), programs(std::make_unique<GlProgramCache>())
{
    // Every GL call below acts on the current context, so this comes first.
    MakeCurrent();
    // One vertex array object stays bound for the device's whole life; SetupVertexAttributes
    // changes its contents rather than switching between several.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &uniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(ShaderUniforms), nullptr, GL_DYNAMIC_DRAW);
    // Binding point 0 stays attached to this buffer, so programs that read their block from it
    // share the values and a program switch alone needs no new upload.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffer);
    // The stream buffers get no storage yet; OnDraw allocates it at the size of each draw that
    // comes from caller memory.
    glGenBuffers(1, &streamVertexBuffer);
    glGenBuffers(1, &streamIndexBuffer);
    // Rows are packed without padding. A 24-bit image 5 texels wide has rows of 15 bytes, and GL's
    // default alignment of 4 would step 16 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Flat shading takes the first vertex's colours.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are stored top first, so a triangle that is clockwise on screen is
    // counter-clockwise to GL.
    glFrontFace(GL_CCW);
    // A 256 by 1 table with one texel per ramp entry, filled by OnPresent when gammaDirty is set.
    // Sixteen bits per channel keep the ramp's full precision.
    glGenTextures(1, &gammaTexture);
    glBindTexture(GL_TEXTURE_2D, gammaTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, nullptr);
    // Nearest filtering returns one exact entry. The window shader turns a channel of 0.5 into
    // index 128 and reads at 128.5 / 256, the centre of that texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// GL objects can be deleted only while their context exists, so the order is objects first,
// context last.
GlDevice::~GlDevice()
{
    MakeCurrent();
    // The program cache is emptied by hand because its own destructor runs after this body, when
    // the context is already gone.
    programs->Clear();
    ReleaseBackBuffer();
    for (auto& entry : samplers)
        glDeleteSamplers(1, &entry.second);
    if (presentProgram)
        glDeleteProgram(presentProgram);
    glDeleteTextures(1, &gammaTexture);
    glDeleteBuffers(1, &uniformBuffer);
    glDeleteBuffers(1, &streamVertexBuffer);
    glDeleteBuffers(1, &streamIndexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    // The context is detached from the thread before it is deleted.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

// Makes this device's context the current one and tells whether that worked. It costs little when
// the context is current already, so callers can use it freely; it fails when there is no window
// or SDL refuses.
bool GlDevice::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == context)
        return true;
    Window* window = GetPresentParameters().deviceWindow;
    return window && SDL_GL_MakeCurrent(window->GetSdlWindow(), static_cast<SDL_GLContext>(context)) == 0;
}

size_t GlDevice::GetProgramCount() const
{
    return programs->Size();
}

uint32_t GlDevice::VideoMemoryBytes()
{
    // The 64-bit size is capped at 1 MB below 4 GB before it is narrowed. Without the cap a card
    // with exactly 8 GB would report 0.
    return static_cast<uint32_t>(std::min<uint64_t>(info.videoMemoryBytes, 0xFFF00000ull));
}

// ---------------------------------------------------------------------------------------
// Back buffer and presentation.

bool GlDevice::BuildBackBuffer(std::string& error)
{
    // Builds the drawing surface from the stored presentation parameters, so SetPresentParameters
    // has to come before a call made for new ones. On failure the objects made so far stay in the
    // members, where the next ReleaseBackBuffer deletes them.
    MakeCurrent();
    ReleaseBackBuffer();
    const PresentParameters& params = GetPresentParameters();
    backWidth = params.backBufferWidth;
    backHeight = params.backBufferHeight;
    // The multisample type is used as the sample count and limited to what the context offers: 8
    // asked for with a limit of 4 gives 4. Zero gives an ordinary single-sampled buffer.
    const GLsizei samples = static_cast<GLsizei>(std::min<uint32_t>(
        static_cast<uint32_t>(params.multiSampleType), static_cast<uint32_t>(std::max(info.maxSamples, 0))));
    const GLenum colorFormat = ColorTargetFormat(params.backBufferFormat);
    glGenFramebuffers(1, &backFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer);
    glGenRenderbuffers(1, &backColor);
    glBindRenderbuffer(GL_RENDERBUFFER, backColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, static_cast<GLsizei>(backWidth),
                                     static_cast<GLsizei>(backHeight));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    if (params.enableAutoDepthStencil)
    {
        bool stencil = false;
        const GLenum depthFormat = DepthInternalFormat(params.autoDepthStencilFormat, stencil);
        if (!depthFormat)
        {
            error = "depth-stencil format not supported";
            return false;
        }
        glGenRenderbuffers(1, &backDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, backDepth);
        // Depth uses the same sample count as colour, since a framebuffer whose attachments differ
        // in samples is not complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat,
                                         static_cast<GLsizei>(backWidth), static_cast<GLsizei>(backHeight));
        // A format with stencil bits must go to the combined attachment point, or stencil tests
        // would find no stencil buffer.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, backDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        error = "the back buffer could not be made";
        return false;
    }
    // The front copy is a single-sampled texture, because the window pass has to sample it and the
    // multisampled back buffer cannot be read that way.
    glGenTextures(1, &frontTexture);
    glBindTexture(GL_TEXTURE_2D, frontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(backWidth),
                 static_cast<GLsizei>(backHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering smooths the picture when the window's drawable area and the back buffer
    // differ in size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &frontFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frontFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        error = "the front copy could not be made";
        return false;
    }
    // The new texture holds no picture until the next present, and OnReadFrontBuffer returns black
    // for as long as this is false.
    frontValid = false;
    // The bindings made above went past the cache, so it no longer matches GL.
    InvalidateGlState();
    return true;
}

// Deletes whatever part of the back and front buffers exists, which lets it clean up after a build
// that stopped halfway. The caller must have made the context current.
void GlDevice::ReleaseBackBuffer()
{
    if (backFramebuffer)
        glDeleteFramebuffers(1, &backFramebuffer);
    if (backColor)
        glDeleteRenderbuffers(1, &backColor);
    if (backDepth)
        glDeleteRenderbuffers(1, &backDepth);
    if (frontFramebuffer)
        glDeleteFramebuffers(1, &frontFramebuffer);
    if (frontTexture)
        glDeleteTextures(1, &frontTexture);
    // Zeroed names make a second call harmless and show BuildBackBuffer's next attempt a clean
    // start.
    backFramebuffer = backColor = backDepth = frontFramebuffer = frontTexture = 0;
}

bool GlDevice::BuildPresentProgram()
{
    // One triangle covers the window without any vertex data: vertex numbers 0, 1 and 2 give the
    // corners (-1,-1), (3,-1) and (-1,3), and the parts outside the window are clipped. Inside the
    // window uv runs from 0 to 1.
    const char* vertex = R"(#version 330
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
    // The front copy holds its top row first; the window wants it last. Each channel goes
    // through the gamma ramp.
    const char* fragment = R"(#version 330
in vec2 uv;
uniform sampler2D uFront;
uniform sampler2D uGamma;
out vec4 fragColor;
float Ramp(float c, int channel) {
    float index = floor(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
    return texture(uGamma, vec2((index + 0.5) / 256.0, 0.5))[channel];
}
void main() {
    vec4 c = texture(uFront, vec2(uv.x, 1.0 - uv.y));
    fragColor = vec4(Ramp(c.r, 0), Ramp(c.g, 1), Ramp(c.b, 2), 1.0);
}
)";
    std::string error;
    presentProgram = BuildGlProgram(vertex, fragment, error);
    if (!presentProgram)
        return false;
    // glUniform1i writes to the program in use, so the program is bound for these two calls. The
    // units, 0 for the picture and 1 for the ramp, must match those OnPresent binds.
    glUseProgram(presentProgram);
    glUniform1i(glGetUniformLocation(presentProgram, "uFront"), 0);
    glUniform1i(glGetUniformLocation(presentProgram, "uGamma"), 1);
    glUseProgram(0);
    currentProgram = 0;
    return true;
}

// Immediate presentation turns off waiting for the display's refresh; every other interval waits
// for one refresh.
void GlDevice::ApplyPresentationMode(const PresentParameters& params)
{
    SDL_GL_SetSwapInterval(params.presentationInterval == PresentInterval::kImmediate ? 0 : 1);
}

// Finishes a frame in two steps: the back buffer is copied into the front texture, and that
// texture is drawn to the window through the gamma ramp. The copy is taken before the ramp is
// applied, so a picture read back later does not include it.
HResult GlDevice::OnPresent()
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    const GLint w = static_cast<GLint>(backWidth);
    const GLint h = static_cast<GLint>(backHeight);
    // A scissor rectangle would clip the blit as well as the window pass.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFramebuffer);
    // The blit also merges the samples of a multisampled back buffer, which GL allows only between
    // rectangles of the same size. Stretching is therefore left to the window pass.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    frontValid = true;

    Window* window = GetPresentParameters().deviceWindow;
    int drawW = 0;
    int drawH = 0;
    SDL_GL_GetDrawableSize(window->GetSdlWindow(), &drawW, &drawH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The viewport covers the whole drawable area, whatever the size of the back buffer.
    glViewport(0, 0, drawW, drawH);
    // The last draw's state is still in force and could hide, blend or cull the window's triangle,
    // so each setting is put to a neutral value. InvalidateGlState at the end makes the next draw
    // apply the device's own state again.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (gammaDirty)
    {
        const GammaRamp& ramp = CurrentGammaRamp();
        // The ramp keeps three separate arrays, while the texture wants red, green and blue side
        // by side: entry 2 goes to texels 6, 7 and 8 of the vector.
        std::vector<uint16_t> texels(256 * 3);
        for (int i = 0; i < 256; ++i)
        {
            texels[static_cast<size_t>(i) * 3] = ramp.red[i];
            texels[static_cast<size_t>(i) * 3 + 1] = ramp.green[i];
            texels[static_cast<size_t>(i) * 3 + 2] = ramp.blue[i];
        }
        glBindTexture(GL_TEXTURE_2D, gammaTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
        gammaDirty = false;
    }
    glUseProgram(presentProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frontTexture);
    // A bound sampler object overrides a texture's own filter settings, so it is removed to let
    // the linear filter of the picture and the nearest filter of the ramp take effect.
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gammaTexture);
    glBindSampler(1, 0);
    // The window pass reads no vertices: every array is switched off for it.
    for (uint32_t i = 0; i < 12; ++i)
        if (enabledAttributes & (1u << i))
            glDisableVertexAttribArray(i);
    // Kept in step with the arrays just switched off, so SetupVertexAttributes knows to switch on
    // again those it needs.
    enabledAttributes = 0;
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window->GetSdlWindow());
    // Program, textures, samplers, framebuffer and viewport have all been changed here without the
    // cache being told.
    InvalidateGlState();
    return kResultOk;
}

// Gives the last presented picture as 32-bit texels with alpha in the top byte, top row first. The
// front copy already stores its rows in that order, so no flip is needed.
HResult GlDevice::OnReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    width = backWidth;
    height = backHeight;
    // The result starts as opaque black, and that is what the caller gets, with success, when
    // nothing has been presented yet or the context cannot be made current.
    pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    if (!frontValid || !MakeCurrent())
        return kResultOk;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFramebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    // Alpha in the copy is whatever drawing left there, so it is forced to opaque.
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    InvalidateGlState();
    return kResultOk;
}

// The new ramp is uploaded by the next OnPresent, so it shows from that frame on and this call
// needs no current context.
void GlDevice::OnGammaRampChanged()
{
    gammaDirty = true;
}

void GlDevice::OnCursorChanged()
{
    // The device cursor is the desktop's own, wearing the game's picture: it moves with the
    // mouse at the desktop's rate, whatever the frame rate.
    const CursorState& c = GetCursor();
    SetSystemCursorPicture(c.pixels, static_cast<int>(c.width), static_cast<int>(c.height),
                           static_cast<int>(c.hotSpotX), static_cast<int>(c.hotSpotY));
    ShowSystemCursor(c.shown);
}

HResult GlDevice::OnReset(PresentParameters& params)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    Window* window = GetPresentParameters().deviceWindow;
    // Leaving deviceWindow null means the window in use.
    if (params.deviceWindow && params.deviceWindow != window)
        return kDeviceErrorInvalidCall; // the context belongs to its window
    params.deviceWindow = window;
    // The window changes mode before its size is read below, so a size of zero picks up the
    // drawable area of the new mode. A window already in the wanted mode is not touched.
    if (!params.windowed && !window->IsFullscreen())
        window->SetFullscreen(true, static_cast<int>(params.backBufferWidth),
                              static_cast<int>(params.backBufferHeight),
                              static_cast<int>(params.fullScreenRefreshRateHz));
    else if (params.windowed && window->IsFullscreen())
        window->SetFullscreen(false);
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0)
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window->GetSdlWindow(), &w, &h);
        params.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        params.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    // An unknown format keeps the one in use, whereas Create falls back to X8R8G8B8.
    if (params.backBufferFormat == PixelFormat::Unknown)
        params.backBufferFormat = GetPresentParameters().backBufferFormat;
    // Taken as a copy, because the next line overwrites the stored parameters and a failed build
    // needs the old ones back.
    const PresentParameters previous = GetPresentParameters();
    SetPresentParameters(params);
    std::string error;
    if (!BuildBackBuffer(error))
    {
        // BuildBackBuffer released the old buffers before it failed, so they are made again from
        // the old parameters and the device can go on drawing. The caller is told of the first
        // failure, and the error of this second build is dropped.
        SetPresentParameters(previous);
        std::string ignored;
        BuildBackBuffer(ignored);
        return kDeviceErrorInvalidCall;
    }
    ApplyPresentationMode(params);
    return kResultOk;
}

HResult GlDevice::Reset(PresentParameters& params)
{
    // The cache is dropped whether or not the base class's reset succeeded, since a failed one may
    // also have rebuilt the buffers.
    const HResult result = BasicDevice::Reset(params);
    InvalidateGlState();
    return result;
}

// ---------------------------------------------------------------------------------------
// State tracking.

void GlDevice::InvalidateGlState()
{
    // Touches no GL state: it marks the cached knowledge as stale, so the next draw sends
    // everything again. enabledAttributes is left alone because it mirrors which arrays are
    // switched on in the vertex array object, and losing it would leave stray arrays enabled.
    rasterDirty = true;
    uniformsDirty = true;
    programDirty = true;
    attributesDirty = true;
    // Zero makes OnDraw bind its program even when the key equals the last one.
    currentProgram = 0;
    lastKeyFvf = 0xFFFFFFFFu;
    boundArrayBuffer = 0;
    for (uint32_t i = 0; i < kShaderStages; ++i)
    {
        // The all-ones value stands for an unknown binding. Zero would not do, because it is a
        // real binding in GL, namely none.
        boundTextures[i] = 0xFFFFFFFFu;
        boundTextureTargets[i] = 0;
        boundSamplers[i] = 0xFFFFFFFFu;
    }
    targetFramebuffer = 0xFFFFFFFFu;
}

// Sorts each state by what has to be redone for it: values the shaders read, the choice of shader
// program, or fixed GL state. A state added to the shader key or the uniform block needs a case
// here, or its changes would reach just the raster state.
void GlDevice::OnRenderStateChanged(RenderState state)
{
    switch (state)
    {
    case RenderState::Ambient:
    case RenderState::TextureFactor:
    case RenderState::FogColor:
    case RenderState::FogStart:
    case RenderState::FogEnd:
    case RenderState::FogDensity:
    // The reference value is plain data, while the alpha comparison itself, further down, selects
    // a different program.
    case RenderState::AlphaRef:
        uniformsDirty = true;
        break;
    case RenderState::Lighting:
    case RenderState::SpecularEnable:
    case RenderState::FogEnable:
    case RenderState::FogTableMode:
    case RenderState::FogVertexMode:
    case RenderState::RangeFogEnable:
    case RenderState::AlphaTestEnable:
    case RenderState::AlphaFunc:
    case RenderState::ColorVertex:
    case RenderState::LocalViewer:
    case RenderState::NormalizeNormals:
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource:
    case RenderState::ClipPlaneEnable:
        programDirty = true;
        break;
    case RenderState::ShadeMode:
        programDirty = true;
        break;
    // Blending, depth, culling, stencil and the other fixed states land here and are set again
    // together by ApplyRasterState.
    default:
        rasterDirty = true;
        break;
    }
    // Clip planes need both halves: a program made for them, and the GL clip distances switched on
    // by ApplyRasterState.
    if (state == RenderState::ClipPlaneEnable)
        rasterDirty = true;
}

void GlDevice::OnStageStateChanged(uint32_t stage, TextureStageState state)
{
    switch (state)
    {
    case TextureStageState::AddressU:
    case TextureStageState::AddressV:
    case TextureStageState::AddressW:
    case TextureStageState::BorderColor:
    case TextureStageState::MagFilter:
    case TextureStageState::MinFilter:
    case TextureStageState::MipFilter:
    case TextureStageState::MaxMipLevel:
        // Sampling states live in sampler objects and leave the program alone, so just this
        // stage's cached sampler is forgotten. Stages the shaders don't have are ignored.
        if (stage < kShaderStages)
            boundSamplers[stage] = 0xFFFFFFFFu;
        break;
    default:
        programDirty = true;
        break;
    }
}

void GlDevice::OnTextureChanged(uint32_t)
{
    // The program key records what kind of texture each stage has, so setting or removing one can
    // call for a different program.
    programDirty = true;
}
void GlDevice::OnTransformChanged(TransformType)
{
    uniformsDirty = true;
}
// Lights and material are values in the uniform block; the program stays.
void GlDevice::OnLightingChanged()
{
    uniformsDirty = true;
}
void GlDevice::OnClipPlaneChanged()
{
    uniformsDirty = true;
}

void GlDevice::OnViewportChanged()
{
    // Set before the context check, so the uniforms are refreshed at the next draw even when GL
    // cannot be reached now.
    uniformsDirty = true;
    if (!MakeCurrent())
        return;
    const DeviceViewport& vp = GetState().viewport;
    // The position needs no flip from a top-left origin, because the buffers hold their top row
    // first.
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
}

// Binds the framebuffer that drawing should go to, unless the cache says it is bound already. The
// viewport is sent along with it, since OnPresent leaves the window's viewport set and GL does not
// keep one per framebuffer.
void GlDevice::BindTargetFramebuffer()
{
    const uint32_t wanted = InCurrentTarget();
    if (targetFramebuffer == wanted)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, wanted);
    targetFramebuffer = wanted;
    const DeviceViewport& vp = GetState().viewport;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
}

// Names the framebuffer for the current render target and face, or the back buffer when no target
// is set or the target has no GL objects yet.
uint32_t GlDevice::InCurrentTarget() const
{
    const DeviceBaseTexture* target = CurrentRenderTarget();
    if (!target)
        return backFramebuffer;
    const auto* data = static_cast<const GlTextureData*>(target->GetBackendData());
    return data ? data->framebuffers[currentFace] : backFramebuffer;
}

// Sends all fixed-function state at once, not just what changed; rasterDirty keeps draws with
// unchanged state from paying for it.
void GlDevice::ApplyRasterState()
{
    const DeviceState& s = GetState();
    if (RS(s, RenderState::AlphaBlendEnable))
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(RS(s, RenderState::SrcBlend), true),
                    BlendFactor(RS(s, RenderState::DestBlend), false));
        glBlendEquation(BlendEquation(RS(s, RenderState::BlendOp)));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    // GL also writes no depth while its depth test is off, whatever the depth mask below says.
    if (RS(s, RenderState::ZEnable))
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareOp(RS(s, RenderState::ZFunc)));
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(RS(s, RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    switch (static_cast<Cull>(RS(s, RenderState::CullMode)))
    {
    case Cull::None:
        glDisable(GL_CULL_FACE);
        break;
    // With GL_CCW as the front face and rows stored top first, a triangle that is clockwise on
    // screen is a front face to GL, so culling clockwise ones means culling the front.
    case Cull::Clockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    if (RS(s, RenderState::StencilEnable))
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(CompareOp(RS(s, RenderState::StencilFunc)),
                      static_cast<GLint>(RS(s, RenderState::StencilRef)), RS(s, RenderState::StencilMask));
        glStencilOp(StencilAction(RS(s, RenderState::StencilFail)),
                    StencilAction(RS(s, RenderState::StencilZFail)),
                    StencilAction(RS(s, RenderState::StencilPass)));
        glStencilMask(RS(s, RenderState::StencilWriteMask));
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
        // A full write mask is restored while the test is off, so no earlier mask lingers.
        glStencilMask(0xFFFFFFFFu);
    }
    const uint32_t mask = RS(s, RenderState::ColorWriteEnable);
    glColorMask(
        (mask & ColorWrite::kRed) ? GL_TRUE : GL_FALSE, (mask & ColorWrite::kGreen) ? GL_TRUE : GL_FALSE,
        (mask & ColorWrite::kBlue) ? GL_TRUE : GL_FALSE, (mask & ColorWrite::kAlpha) ? GL_TRUE : GL_FALSE);
    const uint32_t fill = RS(s, RenderState::FillMode);
    glPolygonMode(GL_FRONT_AND_BACK, fill == static_cast<uint32_t>(FillMode::Point)       ? GL_POINT
                                     : fill == static_cast<uint32_t>(FillMode::Wireframe) ? GL_LINE
                                                                                          : GL_FILL);
    const uint32_t bias = RS(s, RenderState::ZBias);
    if (bias)
    {
        // A larger bias draws nearer, so coplanar decals win over what is under them.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The bias becomes a negative offset in the smallest depth steps, capped at 16: a bias of
        // 8 moves the triangles 8 units towards the viewer.
        glPolygonOffset(0.0f, -static_cast<float>(std::min(bias, 16u)));
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // GL rejects a point size of zero or less, so one pixel is the minimum. The state value holds
    // the bits of a float and is converted, not cast.
    glPointSize(std::max(1.0f, StateValueToFloat(RS(s, RenderState::PointSize))));
    if (RS(s, RenderState::MultiSampleAntialias))
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    const uint32_t planes = RS(s, RenderState::ClipPlaneEnable);
    for (uint32_t i = 0; i < kShaderClipPlanes; ++i)
    {
        // Bit i of the state switches plane i, so a value of 5 enables planes 0 and 2.
        if (planes & (1u << i))
            glEnable(GL_CLIP_DISTANCE0 + i);
        else
            glDisable(GL_CLIP_DISTANCE0 + i);
    }
    // Scissoring is used by OnClear alone, and draws must not be cut by it.
    glDisable(GL_SCISSOR_TEST);
    rasterDirty = false;
}

// ---------------------------------------------------------------------------------------
// Resources.

void GlDevice::UploadTexture(DeviceBaseTexture* texture)
{
    // Brings the GL copy of a texture up to date, making it at first use. The texture is bound on
    // whichever unit is active, so the caller selects the unit beforehand and accounts for the
    // changed binding in its cache.
    auto* data = static_cast<GlTextureData*>(texture->GetBackendData());
    if (!data)
    {
        auto created = std::make_unique<GlTextureData>();
        data = created.get();
        data->device = this;
        data->target = texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &data->texture);
        // The texture takes ownership of the data here; the raw pointer stays good because the
        // object itself does not move.
        texture->SetBackendData(std::move(created));
        glBindTexture(data->target, data->texture);
        // The last level is stated outright, 8 for a texture with 9 levels. GL otherwise expects a
        // longer chain and treats the texture as incomplete when mipmaps are used.
        glTexParameteri(data->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->GetLevelCount() - 1));
        const TexelUpload upload = UploadFormatFor(texture->GetFormat(), info.compressedBlocks);
        // The swizzle depends on the format alone and is set once. It applies to render targets
        // too, so one in X8R8G8B8 reads back with full alpha.
        glTexParameteriv(data->target, GL_TEXTURE_SWIZZLE_RGBA, upload.swizzle);
        // A render target gets storage but no texels, as its content comes from drawing.
        if (texture->IsRenderTarget())
        {
            const GLenum internal = ColorTargetFormat(texture->GetFormat());
            for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
                for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                {
                    const TextureLevel* entry = texture->GetLevel(face, level);
                    glTexImage2D(FaceTarget(texture, face), static_cast<GLint>(level),
                                 static_cast<GLint>(internal), static_cast<GLsizei>(entry->width),
                                 static_cast<GLsizei>(entry->height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
                }
            data->uploadedVersion = texture->GetContentVersion();
            return;
        }
    }
    else
    {
        // The content of a render target lives in GL, so an upload from memory would overwrite
        // what was drawn; other textures are skipped when their version is unchanged.
        if (texture->IsRenderTarget() || data->uploadedVersion == texture->GetContentVersion())
            return;
        glBindTexture(data->target, data->texture);
    }
    // A new texture has no storage for any level, so all are sent, even those not marked dirty.
    const bool first = data->uploadedVersion == 0;
    const TexelUpload upload = UploadFormatFor(texture->GetFormat(), info.compressedBlocks);
    for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
    {
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
        {
            TextureLevel* entry = texture->GetLevel(face, level);
            if (!entry->dirty && !first)
                continue;
            const GLenum target = FaceTarget(texture, face);
            const GLsizei w = static_cast<GLsizei>(entry->width);
            const GLsizei h = static_cast<GLsizei>(entry->height);
            if (!upload.supported)
            {
                // Nothing we can show: opaque black, as a failed load looks.
                std::vector<uint32_t> black(static_cast<size_t>(w) * h, 0xFF000000u);
                glTexImage2D(target, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             black.data());
            }
            else if (upload.compressed)
            {
                // Width and height are given in texels but the size in bytes: an 8 by 8 Dxt1 level
                // is four blocks of 8 bytes, 32 in all.
                glCompressedTexImage2D(target, static_cast<GLint>(level),
                                       static_cast<GLenum>(upload.internal), w, h, 0,
                                       static_cast<GLsizei>(entry->bytes.size()), entry->bytes.data());
            }
            else if (upload.decode)
            {
                Image image;
                // Blocks that cannot be decoded give an opaque black level, the same look as an
                // unsupported format.
                if (!surface::Decode(static_cast<uint32_t>(texture->GetFormat()), entry->width, entry->height,
                                     entry->bytes.data(), entry->bytes.size(), image))
                {
                    image.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
                }
                glTexImage2D(target, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             image.pixels.data());
            }
            else
            {
                glTexImage2D(target, static_cast<GLint>(level), upload.internal, w, h, 0, upload.format,
                             upload.type, entry->bytes.data());
            }
            entry->dirty = false;
        }
    }
    // Recorded after the last level, so the next call for unchanged content returns early.
    data->uploadedVersion = texture->GetContentVersion();
}

// Finds or makes the sampler object for a stage's address, filter and border states. Objects are
// shared by every stage and texture that need the same combination and stay in the map until the
// device is destroyed.
uint32_t GlDevice::SamplerFor(uint32_t stage, const DeviceBaseTexture* texture)
{
    const DeviceState& s = GetState();
    const uint32_t u = TS(s, stage, TextureStageState::AddressU) & 7u;
    const uint32_t v = TS(s, stage, TextureStageState::AddressV) & 7u;
    const uint32_t w = TS(s, stage, TextureStageState::AddressW) & 7u;
    const uint32_t mag = TS(s, stage, TextureStageState::MagFilter) & 7u;
    const uint32_t min = TS(s, stage, TextureStageState::MinFilter) & 7u;
    uint32_t mip = TS(s, stage, TextureStageState::MipFilter) & 7u;
    // A texture with a single level has nothing to filter between, so the mip filter is dropped,
    // which also lets such textures share one sampler.
    if (texture->GetLevelCount() <= 1)
        mip = 0;
    const uint32_t maxMip = std::min<uint32_t>(TS(s, stage, TextureStageState::MaxMipLevel), 15u);
    const uint32_t border = TS(s, stage, TextureStageState::BorderColor);
    // Each value has its own bits, so different combinations cannot collide: three bits each for
    // six values, the mip level from bit 18 and the border colour in the upper half. With u and v
    // both 3 and the rest 0 the key is 3 + 24 = 27.
    const uint64_t key = static_cast<uint64_t>(u) | (static_cast<uint64_t>(v) << 3) |
                         (static_cast<uint64_t>(w) << 6) | (static_cast<uint64_t>(mag) << 9) |
                         (static_cast<uint64_t>(min) << 12) | (static_cast<uint64_t>(mip) << 15) |
                         (static_cast<uint64_t>(maxMip) << 18) | (static_cast<uint64_t>(border) << 32);
    const auto found = samplers.find(key);
    if (found != samplers.end())
        return found->second;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(u));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(v));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(w));
    // Filters above Linear have no setting of their own and are treated as linear.
    const bool magLinear = mag >= static_cast<uint32_t>(TextureFilter::Linear);
    const bool minLinear = min >= static_cast<uint32_t>(TextureFilter::Linear);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // GL folds the filter within a level and the one between levels into one value. Without a mip
    // filter it stays plain, so just the base level is read.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == static_cast<uint32_t>(TextureFilter::Point))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= static_cast<uint32_t>(TextureFilter::Linear))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    // The state names the most detailed level allowed, which is a lower limit on the level of
    // detail: a value of 2 keeps levels 0 and 1 out of use.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(maxMip));
    // The packed colour has alpha in its top byte while GL wants red first: 0x80FF0000 becomes 1,
    // 0, 0 and about 0.5.
    const float color[4] = {
        static_cast<float>((border >> 16) & 0xFF) / 255.0f, static_cast<float>((border >> 8) & 0xFF) / 255.0f,
        static_cast<float>(border & 0xFF) / 255.0f, static_cast<float>((border >> 24) & 0xFF) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
    samplers.emplace(key, sampler);
    return sampler;
}

// Uploads and binds the textures that the current program reads, with their samplers. It goes by
// the program key, so the key must have been built from the present state.
void GlDevice::ApplyTextures(const ProgramKey& key)
{
    const DeviceState& s = GetState();
    for (uint32_t stage = 0; stage < kShaderStages; ++stage)
    {
        // Stages the program does not sample keep whatever was bound, which also means a stage
        // without a texture is not dereferenced below.
        if (stage >= key.stageCount || key.stages[stage].textureKind == 0)
            continue;
        DeviceBaseTexture* texture = s.textures[stage];
        // Selected even when nothing needs binding, because UploadTexture may bind to the active
        // unit.
        glActiveTexture(GL_TEXTURE0 + stage);
        UploadTexture(texture);
        const auto* data = static_cast<const GlTextureData*>(texture->GetBackendData());
        // The target is compared as well as the name, since each unit keeps separate bindings for
        // flat and cube textures.
        if (boundTextures[stage] != data->texture || boundTextureTargets[stage] != data->target)
        {
            glBindTexture(data->target, data->texture);
            boundTextures[stage] = data->texture;
            boundTextureTargets[stage] = data->target;
        }
        const uint32_t sampler = SamplerFor(stage, texture);
        if (boundSamplers[stage] != sampler)
        {
            glBindSampler(stage, sampler);
            boundSamplers[stage] = sampler;
        }
    }
}

// Returns the GL buffer for a vertex or index buffer with its content up to date. It leaves the
// buffer bound to the target, and OnDraw relies on that: attribute pointers capture the bound
// array buffer, and indexed draws read the bound element buffer.
uint32_t GlDevice::BufferObjectFor(DeviceBuffer* buffer, uint32_t target)
{
    auto* data = static_cast<GlBufferData*>(buffer->GetBackendData());
    if (!data)
    {
        auto created = std::make_unique<GlBufferData>();
        data = created.get();
        data->device = this;
        glGenBuffers(1, &data->buffer);
        buffer->SetBackendData(std::move(created));
        glBindBuffer(target, data->buffer);
        // The first upload sends the whole buffer, so the pending dirty range is already covered
        // and is cleared.
        glBufferData(target, buffer->GetSize(), buffer->GetData(), GL_STATIC_DRAW);
        buffer->GetDirtyRange().Clear();
        return data->buffer;
    }
    glBindBuffer(target, data->buffer);
    DirtyRange& dirty = buffer->GetDirtyRange();
    if (!dirty.Empty())
    {
        // Just the changed bytes are sent: a range from 64 to 96 uploads 32 bytes at offset 64.
        glBufferSubData(target, dirty.begin, dirty.end - dirty.begin, buffer->GetData() + dirty.begin);
        dirty.Clear();
    }
    return data->buffer;
}

void GlDevice::OnResourceGone(DeviceResource*)
{
    // The resource's GL objects are already gone; their names may come back for new
    // objects, so nothing cached about bindings can be trusted.
    for (uint32_t stage = 0; stage < kShaderStages; ++stage)
        boundTextures[stage] = 0xFFFFFFFFu;
    // The sampler cache is kept, as samplers belong to the device and not to a resource.
    boundArrayBuffer = 0;
    attributesDirty = true;
    targetFramebuffer = 0xFFFFFFFFu;
}

// Points the vertex attributes at the fields of one vertex layout and switches arrays on or off to
// match. GL ties each pointer to the array buffer bound at that moment, so the right buffer must
// be bound first. A negative offset marks a field the vertices do not have.
void GlDevice::SetupVertexAttributes(const VertexLayout& layout, uint32_t stride, uintptr_t base)
{
    uint32_t wanted = 1u << ShaderAttribute::kPosition;
    const GLsizei s = static_cast<GLsizei>(stride);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it, which is why an
    // integer is cast to a pointer.
    auto at = [base](int32_t offset)
    { return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset)); };
    glVertexAttribPointer(ShaderAttribute::kPosition, static_cast<GLint>(layout.positionFloats), GL_FLOAT,
                          GL_FALSE, s, at(layout.position));
    if (layout.normal >= 0)
    {
        glVertexAttribPointer(ShaderAttribute::kNormal, 3, GL_FLOAT, GL_FALSE, s, at(layout.normal));
        wanted |= 1u << ShaderAttribute::kNormal;
    }
    if (layout.diffuse >= 0)
    {
        // Packed colours lie in memory as blue, green, red, alpha. GL_BGRA reorders them, and the
        // normalised flag, which GL demands with it, scales 0 to 255 to the range 0 to 1.
        glVertexAttribPointer(ShaderAttribute::kDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s,
                              at(layout.diffuse));
        wanted |= 1u << ShaderAttribute::kDiffuse;
    }
    if (layout.specular >= 0)
    {
        glVertexAttribPointer(ShaderAttribute::kSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s,
                              at(layout.specular));
        wanted |= 1u << ShaderAttribute::kSpecular;
    }
    for (uint32_t set = 0; set < layout.texCoordSets; ++set)
    {
        glVertexAttribPointer(ShaderAttribute::kTexCoord0 + set,
                              static_cast<GLint>(layout.texCoordFloats[set]), GL_FLOAT, GL_FALSE, s,
                              at(layout.texCoord[set]));
        wanted |= 1u << (ShaderAttribute::kTexCoord0 + set);
    }
    // Bit i stands for attribute location i. Comparing with the arrays already on limits the GL
    // calls to those that change.
    for (uint32_t i = 0; i < 12; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((wanted & bit) && !(enabledAttributes & bit))
            glEnableVertexAttribArray(i);
        else if (!(wanted & bit) && (enabledAttributes & bit))
            glDisableVertexAttribArray(i);
    }
    enabledAttributes = wanted;
}

// ---------------------------------------------------------------------------------------
// Drawing.

HResult GlDevice::OnDraw(const DrawCall& call)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    BindTargetFramebuffer();
    if (rasterDirty)
        ApplyRasterState();
    // The vertex format is part of the program key, so a different one requires a new key even
    // when no state changed.
    if (programDirty || call.fvf != lastKeyFvf)
    {
        const ProgramKey key = BuildProgramKey(GetState(), call.fvf);
        // Dirty state can still lead to the same key, and then the bound program is kept. A
        // currentProgram of 0 means the binding is unknown and has to be made again.
        if (!(key == lastKey) || currentProgram == 0)
        {
            const uint32_t program = programs->Get(key);
            // programDirty is still set on this path, so the next draw tries again.
            if (!program)
                return kDeviceErrorDriverInternal;
            glUseProgram(program);
            if (program != currentProgram)
                ++programSwitches;
            currentProgram = program;
            lastKey = key;
        }
        lastKeyFvf = call.fvf;
        programDirty = false;
    }
    if (uniformsDirty)
    {
        ShaderUniforms uniforms;
        FillShaderUniforms(GetState(), uniforms);
        // Fresh storage each time: rewriting a block a queued draw still reads would make
        // the driver wait for that draw.
        glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer);
        glBufferData(GL_UNIFORM_BUFFER, sizeof uniforms, &uniforms, GL_STREAM_DRAW);
        uniformsDirty = false;
    }
    ApplyTextures(lastKey);

    const VertexLayout layout = DescribeVertexFormat(call.fvf);
    const GLenum mode = PrimitiveMode(call.type);
    const GLsizei count = static_cast<GLsizei>(call.vertexCount);
    GLint baseVertex = static_cast<GLint>(call.firstVertex);
    if (call.vertexBuffer)
    {
        const uint32_t buffer = BufferObjectFor(call.vertexBuffer, GL_ARRAY_BUFFER);
        // The pointers stay valid as long as buffer, format and stride are the same, so
        // consecutive draws from one buffer skip the setup.
        if (attributesDirty || buffer != boundArrayBuffer || call.fvf != lastAttribFvf ||
            call.stride != lastAttribStride || lastAttribBase != 0)
        {
            SetupVertexAttributes(layout, call.stride, 0);
            boundArrayBuffer = buffer;
            lastAttribFvf = call.fvf;
            lastAttribStride = call.stride;
            lastAttribBase = 0;
            attributesDirty = false;
        }
    }
    else
    {
        // Caller memory: copy the vertices the draw touches into the stream buffer. The last
        // vertex ends at its own size, not the stride: the caller's array may stop there.
        const size_t bytes =
            static_cast<size_t>(call.vertexRangeEnd - call.vertexRangeBegin - 1) * call.stride + layout.stride;
        glBindBuffer(GL_ARRAY_BUFFER, streamVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes),
                     call.vertexMemory + static_cast<size_t>(call.vertexRangeBegin) * call.stride,
                     GL_STREAM_DRAW);
        SetupVertexAttributes(layout, call.stride, 0);
        boundArrayBuffer = streamVertexBuffer;
        // The stream buffer is refilled for each such draw, so the next draw from a vertex buffer
        // must set its pointers anew.
        attributesDirty = true;
        // The copy begins at the range's first vertex, so indices are shifted back by it. With
        // firstVertex 0 and a range from 10 to 14, four vertices are copied and a base of -10
        // makes index 10 read the first of them.
        baseVertex = static_cast<GLint>(call.firstVertex) - static_cast<GLint>(call.vertexRangeBegin);
    }

    if (!call.indexed)
    {
        // A draw from caller memory starts at the beginning of the copied vertices, not at the
        // caller's first vertex.
        glDrawArrays(mode, call.vertexBuffer ? baseVertex : 0, count);
        return kResultOk;
    }
    const GLenum indexType = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (call.indexBuffer)
    {
        // The element buffer is bound for each indexed draw and not cached, so no dirty flag is
        // needed for it.
        BufferObjectFor(call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
        glDrawElementsBaseVertex(
            mode, count, indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * call.indexSize),
            baseVertex);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
        // For an indexed draw vertexCount is the number of indices, so 6 indices of 2 bytes copy
        // 12 bytes.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(call.vertexCount) * call.indexSize,
                     call.indexMemory, GL_STREAM_DRAW);
        glDrawElementsBaseVertex(mode, count, indexType, nullptr, baseVertex);
    }
    return kResultOk;
}

HResult GlDevice::OnClear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                          uint32_t stencil)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    BindTargetFramebuffer();
    GLbitfield mask = 0;
    if (flags & ClearFlag::kTarget)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        // GL applies the write masks to clears too, so each buffer being cleared has its mask
        // opened first; otherwise a draw that had depth writes off would leave the old depth in
        // place.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f,
                     static_cast<float>((color >> 24) & 0xFF) / 255.0f);
    }
    if (flags & ClearFlag::kZBuffer)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    if (flags & ClearFlag::kStencil)
    {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(static_cast<GLint>(stencil));
    }
    // The masks no longer match the device state, so the next draw sets them again.
    rasterDirty = true;
    if (!mask)
        return kResultOk;
    // A clear covers the viewport, or the parts of the given rectangles inside it.
    const DeviceViewport& vp = GetState().viewport;
    glEnable(GL_SCISSOR_TEST);
    const int32_t vx0 = static_cast<int32_t>(vp.x);
    const int32_t vy0 = static_cast<int32_t>(vp.y);
    const int32_t vx1 = vx0 + static_cast<int32_t>(vp.width);
    const int32_t vy1 = vy0 + static_cast<int32_t>(vp.height);
    auto clearRect = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        // Each rectangle is cut to the viewport: with a viewport 800 wide, one from 700 to 900
        // clears 700 to 800. An empty remainder is skipped, which also keeps negative sizes away
        // from glScissor, where they are an error.
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x1 <= x0 || y1 <= y0)
            return;
        // Rectangles count rows from the top, and so do the stored buffers, so y is passed on
        // without a flip.
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(mask);
    };
    if (count == 0)
    {
        clearRect(vx0, vy0, vx1, vy1);
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    glDisable(GL_SCISSOR_TEST);
    return kResultOk;
}

// Prepares a texture face for drawing, with a depth buffer when a depth format is given. Nothing
// is left bound for certain: the next draw or clear binds the framebuffer through
// BindTargetFramebuffer.
HResult GlDevice::OnBeginRenderTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    glActiveTexture(GL_TEXTURE0);
    UploadTexture(target);
    // The upload may have bound the target on unit 0 without the cache knowing.
    boundTextures[0] = 0xFFFFFFFFu;
    auto* data = static_cast<GlTextureData*>(target->GetBackendData());
    const uint32_t faceIndex = static_cast<uint32_t>(face);
    const TextureLevel* level = target->GetLevel(0, 0);
    // The depth buffer is kept between uses and remade when another format is asked for. An
    // unknown format asks for none and leaves an existing one attached.
    if (depthFormat != PixelFormat::Unknown && (data->depthFormat != depthFormat || !data->depth))
    {
        bool stencil = false;
        const GLenum internal = DepthInternalFormat(depthFormat, stencil);
        if (!internal)
            return kDeviceErrorInvalidCall;
        if (!data->depth)
            glGenRenderbuffers(1, &data->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, data->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(level->width),
                              static_cast<GLsizei>(level->height));
        data->depthFormat = depthFormat;
        // Every face framebuffer made so far must pick up the new depth buffer.
        glDeleteFramebuffers(6, data->framebuffers);
        // The deleted names are zeroed so each face builds a fresh framebuffer when it is next
        // used.
        std::fill(std::begin(data->framebuffers), std::end(data->framebuffers), 0u);
    }
    GLuint& framebuffer = data->framebuffers[faceIndex];
    if (!framebuffer)
    {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Drawing goes to mip level 0; the other levels are not attached.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FaceTarget(target, faceIndex),
                               data->texture, 0);
        if (data->depth)
        {
            bool stencil = false;
            // Called for its stencil answer alone, since just the depth format is stored with the
            // texture.
            DepthInternalFormat(data->depthFormat, stencil);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, data->depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            // The slot returns to zero, so a later attempt starts afresh instead of using an
            // incomplete framebuffer.
            glDeleteFramebuffers(1, &framebuffer);
            framebuffer = 0;
            targetFramebuffer = 0xFFFFFFFFu;
            return kDeviceErrorInvalidCall;
        }
    }
    // InCurrentTarget picks the framebuffer by this index, so it is set once the face is known to
    // be usable.
    currentFace = faceIndex;
    targetFramebuffer = 0xFFFFFFFFu;
    return kResultOk;
}

HResult GlDevice::OnEndRenderTarget()
{
    // Forgetting the bound framebuffer makes the next draw or clear look up its target again and
    // restore the viewport along with it.
    targetFramebuffer = 0xFFFFFFFFu;
    currentFace = 0;
    return kResultOk;
}
