/*
 * Brings up and tears down a GL device: it obtains a context, settles the presentation parameters,
 * sets the state that lasts as long as the context, and frees everything in reverse at the end.
 * Creation hands the context to the device object, which owns it from then on and deletes it last.
 * Code that issues GL calls goes through MakeCurrent first, since another device's context may be
 * current. Whether the renderer is a software one decides both how blocks and depth are handled
 * and whether programs are linked ahead.
 */
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Window.h"
#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------

GlDevice* GlDevice::Create(GraphicsSystem* system, const GlContextInfo& info,
                           const DeviceCreationParameters& creation, PresentParameters& params,
                           void* spareContext, std::string& error)
{
    // Takes ownership of spareContext in every outcome: it is deleted on failure or ends up in the
    // device. The size and format settled below are written back to the caller's params.
    Window* window = params.deviceWindow ? params.deviceWindow : creation.focusWindow;
    SDL_GLContext context = static_cast<SDL_GLContext>(spareContext);
    if (!window || !window->GetSdlWindow())
    {
        if (context)
            SDL_GL_DeleteContext(context);
        error = "no window to draw into";
        return nullptr;
    }
    // Making the spare context current tests whether it works with this window; if not, a fresh
    // one replaces it.
    if (context && SDL_GL_MakeCurrent(window->GetSdlWindow(), context) != 0)
    {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    // These attributes affect only contexts created afterwards, so a reused spare keeps the
    // version it was made with.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    if (!context)
        context = SDL_GL_CreateContext(window->GetSdlWindow());
    if (!context)
    {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    // One missing dimension replaces both: 800x0 on a 1280x720 drawable becomes 1280x720. The
    // drawable size counts pixels, which can differ from window units, and the floor of 1 avoids
    // an empty back buffer.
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
    PresentParameters stored = params;
    stored.deviceWindow = window;
    GlDevice* device = new GlDevice(system, info, made, stored, context);
    // The device owns the context by now, so failure releases the device rather than deleting the
    // context directly.
    if (!device->BuildBackBuffer(error))
    {
        device->Release();
        return nullptr;
    }
    device->ApplyPresentationMode(stored);
    // A software rasteriser builds its code for a state combination at the first draw with it,
    // whatever was linked before (the first frame measured the same with and without): linking
    // ahead would only hold memory there, most of the program's at start.
    if (!IsSoftwareRasteriser(info.renderer))
        device->WarmUpPrograms();
    return device;
}

bool IsSoftwareRasteriser(const std::string& renderer)
{
    // Matches anywhere in the name, case-sensitively, because drivers add details around it:
    // "llvmpipe (LLVM)" counts, an empty name does not.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

GlDevice::GlDevice(GraphicsSystem* system, const GlContextInfo& contextInfo,
                   const DeviceCreationParameters& creation, const PresentParameters& params, void* glContext)
    : BasicDevice(system, creation, params,
                  EmulatedDeviceCaps(static_cast<uint32_t>(contextInfo.maxTextureSize))),
      info(contextInfo), decodeBlocks(IsSoftwareRasteriser(contextInfo.renderer)),
      depthlessTarget(IsSoftwareRasteriser(contextInfo.renderer)), context(glContext),
      programs(std::make_unique<GlProgramCache>())
{
    MakeCurrent();
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &streamVertices.buffer);
    glGenBuffers(1, &streamIndices.buffer);
    // Rows are packed without padding. Under GL's default of 4, a three-texel R8G8B8 row of 9
    // bytes would be read as 12 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Flat shading takes the first vertex's colours.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are stored top first, so a triangle that is clockwise on screen is
    // counter-clockwise to GL.
    glFrontFace(GL_CCW);
    // The clip origin lets a frame go straight to the window with the rows our own back
    // buffer would have.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Clip control is core from 4.5, so a 4.6 context skips the extension search while a 3.3 one
    // goes through it.
    bool hasClipControl = major > 4 || (major == 4 && minor >= 5);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions && !hasClipControl; ++i)
    {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        hasClipControl = name && std::strcmp(name, "GL_ARB_clip_control") == 0;
    }
    if (hasClipControl)
        clipControl = SDL_GL_GetProcAddress("glClipControl");
    // One texel for each of 256 input levels, 16 bits per channel; nearest filtering keeps
    // neighbouring entries from blending.
    gammaTexture = MakePlainTexture(GL_RGB16, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, GL_NEAREST);
}

GlDevice::~GlDevice()
{
    if (displayRampTouched && GetPresentParameters().deviceWindow)
        GetPresentParameters().deviceWindow->RestoreDisplayGammaRamp();
    MakeCurrent();
    // Cleared by hand because the member itself is destroyed only after this body, when the
    // context is already gone.
    programs->Clear();
    ReleaseBackBuffer();
    for (auto& entry : samplers)
        glDeleteSamplers(1, &entry.second);
    if (presentProgram)
        glDeleteProgram(presentProgram);
    glDeleteTextures(1, &gammaTexture);
    glDeleteBuffers(1, &streamVertices.buffer);
    glDeleteBuffers(1, &streamIndices.buffer);
    glDeleteVertexArrays(1, &vertexArray);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool GlDevice::MakeCurrent()
{
    // Skips the switch when nothing would change. False means there is no window or SDL refused,
    // and GL calls would then reach the wrong context or none.
    if (SDL_GL_GetCurrentContext() == context)
        return true;
    Window* window = GetPresentParameters().deviceWindow;
    return window && SDL_GL_MakeCurrent(window->GetSdlWindow(), static_cast<SDL_GLContext>(context)) == 0;
}

void GlDevice::Finish()
{
    if (MakeCurrent())
        glFinish();
}

size_t GlDevice::GetProgramCount() const
{
    return programs->Size();
}

uint32_t GlDevice::VideoMemoryBytes()
{
    // Clamped before narrowing to 32 bits, just under 4 GiB: 8 GiB would otherwise wrap to 0, and
    // now reports 4095 MiB.
    return static_cast<uint32_t>(std::min<uint64_t>(info.videoMemoryBytes, 0xFFF00000ull));
}
