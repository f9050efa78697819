#include "platform/gl/GlDevice.h"

#include "platform/core/WindowControl.h"

#include "platform/gl/GlBackend.h"

#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Window.h"
#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// Back buffer and presentation.

bool GlDevice::BuildBackBuffer(std::string& error)
{
    MakeCurrent();
    ReleaseBackBuffer();
    const PresentParameters& params = GetPresentParameters();
    backWidth = params.backBufferWidth;
    backHeight = params.backBufferHeight;
    frontValid = false;
    frontInBack = false;
    windowSuitsBack = WindowSuitsBackBuffer();
    backChosen = false;
    // With the window as the back buffer, our own is made only when a frame needs it (a
    // gamma ramp that is no identity).
    const bool built = windowSuitsBack || BuildOwnBackBuffer(error);
    InvalidateGlState();
    return built;
}

bool GlDevice::SetDepthlessTarget(bool on)
{
    depthlessTarget = on;
    std::string error;
    return BuildBackBuffer(error);
}

bool GlDevice::BuildOwnBackBuffer(std::string& error)
{
    const PresentParameters& params = GetPresentParameters();
    const GLsizei samples = static_cast<GLsizei>(std::min<uint32_t>(
        static_cast<uint32_t>(params.multiSampleType), static_cast<uint32_t>(std::max(info.maxSamples, 0))));
    const GLenum colorFormat = ColorTargetFormat(params.backBufferFormat);
    glGenFramebuffers(1, &backFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer);
    if (samples == 0)
    {
        // A texture, so the gamma pass reads the frame where it was drawn.
        // On a software rasteriser the driver lays the texels out in the order of our frame's, the window's
        // own: drawn and shown without a change of layout at every pixel.
        const GLenum layout = depthlessTarget && colorFormat == GL_RGBA8 ? GL_RGBA : colorFormat;
        backTexture =
            MakePlainTexture(layout, static_cast<GLsizei>(backWidth), static_cast<GLsizei>(backHeight),
                             GL_BGRA, GL_UNSIGNED_BYTE, GL_LINEAR);
        for (uint32_t& bound : boundTextures)
            bound = 0xFFFFFFFFu;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backTexture, 0);
    }
    else
    {
        glGenRenderbuffers(1, &backColor);
        glBindRenderbuffer(GL_RENDERBUFFER, backColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat,
                                         static_cast<GLsizei>(backWidth), static_cast<GLsizei>(backHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    }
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
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat,
                                         static_cast<GLsizei>(backWidth), static_cast<GLsizei>(backHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, backDepth);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    targetFramebuffer = 0xFFFFFFFFu;
    if (!complete)
    {
        error = "the back buffer could not be made";
        return false;
    }
    if (depthlessTarget && backTexture)
    {
        glGenFramebuffers(1, &backColourOnly);
        glBindFramebuffer(GL_FRAMEBUFFER, backColourOnly);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backTexture, 0);
        // Without it every draw goes to the whole back buffer, as before.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            glDeleteFramebuffers(1, &backColourOnly);
            backColourOnly = 0;
        }
    }
    return true;
}

bool GlDevice::BuildFrontCopy()
{
    if (frontFramebuffer)
        return true;
    frontTexture = MakePlainTexture(GL_RGBA8, static_cast<GLsizei>(backWidth),
                                    static_cast<GLsizei>(backHeight), GL_BGRA, GL_UNSIGNED_BYTE, GL_LINEAR);
    for (uint32_t& bound : boundTextures)
        bound = 0xFFFFFFFFu;
    glGenFramebuffers(1, &frontFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frontFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    targetFramebuffer = 0xFFFFFFFFu;
    if (!complete)
    {
        glDeleteFramebuffers(1, &frontFramebuffer);
        glDeleteTextures(1, &frontTexture);
        frontFramebuffer = frontTexture = 0;
    }
    return complete;
}

void GlDevice::ReleaseBackBuffer()
{
    ReleaseOwnBackBuffer();
    if (frontFramebuffer)
        glDeleteFramebuffers(1, &frontFramebuffer);
    if (frontTexture)
        glDeleteTextures(1, &frontTexture);
    frontFramebuffer = frontTexture = 0;
}

void GlDevice::ReleaseOwnBackBuffer()
{
    if (backFramebuffer)
        glDeleteFramebuffers(1, &backFramebuffer);
    if (backColourOnly)
        glDeleteFramebuffers(1, &backColourOnly);
    if (backColor)
        glDeleteRenderbuffers(1, &backColor);
    if (backDepth)
        glDeleteRenderbuffers(1, &backDepth);
    if (backTexture)
        glDeleteTextures(1, &backTexture);
    backFramebuffer = backColor = backDepth = backTexture = backColourOnly = 0;
    targetFramebuffer = 0xFFFFFFFFu;
}

bool GlDevice::WindowSuitsBackBuffer()
{
    const PresentParameters& params = GetPresentParameters();
    if (!clipControl || params.multiSampleType != MultiSampleType::None || !params.enableAutoDepthStencil ||
        (params.backBufferFormat != PixelFormat::X8R8G8B8 &&
         params.backBufferFormat != PixelFormat::A8R8G8B8))
        return false;
    bool stencil = false;
    const GLenum depthFormat = DepthInternalFormat(params.autoDepthStencilFormat, stencil);
    if (!depthFormat)
        return false;
    const GLint depthBits = depthFormat == GL_DEPTH_COMPONENT16   ? 16
                            : depthFormat == GL_DEPTH_COMPONENT32 ? 32
                                                                  : 24;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto bits = [](GLenum attachment, GLenum what)
    {
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return value;
    };
    GLint doubleBuffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    // Our back buffer keeps 8 bits a channel and its alpha (blending can read it back).
    const bool suits = doubleBuffered && bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                       bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                       bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                       bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) == 8 &&
                       bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= depthBits &&
                       (!stencil || bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8);
    // A window without one of the buffers answers the query with an error; it only means no.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    return suits;
}

bool GlDevice::BuildPresentProgram()
{
    const char* vertex = R"(#version 330
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
    // The frame (our back buffer, or the front copy resolved from it) holds its top row
    // first; the window wants it last. Each channel goes through the gamma ramp.
    const char* fragment = R"(#version 330
in vec2 uv;
uniform sampler2D uFront;
uniform sampler2D uGamma;
out vec4 fragColor;
float Ramp(float c, int channel) {
    int index = int(floor(clamp(c, 0.0, 1.0) * 255.0 + 0.5));
    return texelFetch(uGamma, ivec2(index, 0), 0)[channel];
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
    glUseProgram(presentProgram);
    glUniform1i(glGetUniformLocation(presentProgram, "uFront"), 0);
    glUniform1i(glGetUniformLocation(presentProgram, "uGamma"), 1);
    glUseProgram(0);
    currentProgram = 0;
    return true;
}

void GlDevice::ApplyPresentationMode(const PresentParameters& params)
{
    SDL_GL_SetSwapInterval(params.presentationInterval == PresentInterval::kImmediate ? 0 : 1);
}

void GlDevice::CopyBackToFront()
{
    if (!BuildFrontCopy())
        return;
    const GLint w = static_cast<GLint>(backWidth);
    const GLint h = static_cast<GLint>(backHeight);
    glDisable(GL_SCISSOR_TEST);
    raster.scissor = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFramebuffer);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    frontValid = true;
    targetFramebuffer = 0xFFFFFFFFu;
}

void GlDevice::TrimCaches()
{
    trimFrom = presentedFrames;
    trimDue = presentedFrames + kTrimFrames;
}

void GlDevice::DropProgramsOfATrim()
{
    trimDue = 0;
    if (programs->DropUnusedSince(trimFrom) == 0)
        return;
    currentEntry = nullptr;
    currentProgram = 0;
    programDirty = true;
    // What the renderer kept for those programs went back to the heap; hand the free pages back too.
    malloc_trim(0);
}

HResult GlDevice::OnPresent()
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    if (++presentedFrames == trimDue)
        DropProgramsOfATrim();
    Window* window = GetPresentParameters().deviceWindow;
    int drawW = 0;
    int drawH = 0;
    SDL_GL_GetDrawableSize(window->GetSdlWindow(), &drawW, &drawH);
    const GLint w = static_cast<GLint>(backWidth);
    const GLint h = static_cast<GLint>(backHeight);
    BackBufferTarget(); // a frame that drew nothing into its back buffer still has one
    backChosen = false;
    frontValid = false;
    frontInBack = false;
    // Each frame writes its caller-memory draws into fresh ring storage.
    streamVertices.offset = streamVertices.size;
    streamIndices.offset = streamIndices.size;
    if (drawToWindow)
    {
        // The frame is already in the window: only a wanted front copy costs a pass.
        if (FrontBufferCopyWanted() && BuildFrontCopy())
        {
            glDisable(GL_SCISSOR_TEST);
            raster.scissor = 0;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFramebuffer);
            glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            frontValid = true;
            targetFramebuffer = 0xFFFFFFFFu;
        }
        SDL_GL_SwapWindow(window->GetSdlWindow());
        return kResultOk;
    }
    // The gamma pass is built the first time a ramp needs it; without it the frame goes
    // to the window unchanged. A multisampled back buffer is resolved into the front copy
    // first, and shown from there through the pass or by a blit.
    const bool multisampled = GetPresentParameters().multiSampleType != MultiSampleType::None;
    const bool gammaPass = rampPass && (presentProgram || BuildPresentProgram());
    if (!gammaPass && !multisampled)
    {
        // One pass: the back buffer goes upside down straight to the window, and the front
        // copy waits until something wants it.
        if (FrontBufferCopyWanted())
            CopyBackToFront();
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, drawH, drawW, 0, GL_COLOR_BUFFER_BIT,
                          drawW == w && drawH == h ? GL_NEAREST : GL_LINEAR);
        frontInBack = !frontValid;
        SDL_GL_SwapWindow(window->GetSdlWindow());
        InvalidateGlState();
        return kResultOk;
    }
    // A back buffer that is a texture is read by the pass itself and keeps the frame for a
    // front read until the next frame draws over it; a multisampled one is resolved first.
    if (!backTexture || FrontBufferCopyWanted())
        CopyBackToFront();
    frontInBack = backTexture && !frontValid;
    const uint32_t shown = backTexture ? backTexture : frontTexture;
    if (!gammaPass || !(backTexture || frontValid))
    {
        // No pass to show it through: the frame goes to the window upright.
        if (backTexture || frontValid)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, backTexture ? backFramebuffer : frontFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, drawH, drawW, 0, GL_COLOR_BUFFER_BIT,
                              drawW == w && drawH == h ? GL_NEAREST : GL_LINEAR);
        }
        SDL_GL_SwapWindow(window->GetSdlWindow());
        InvalidateGlState();
        return kResultOk;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SetClipOrigin(false);
    glViewport(0, 0, drawW, drawH);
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
    glBindTexture(GL_TEXTURE_2D, shown);
    // Pixel for pixel unless the window is another size.
    const GLint filter = drawW == w && drawH == h ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gammaTexture);
    glBindSampler(1, 0);
    // The window pass reads no vertices: every array is switched off for it.
    for (uint32_t i = 0; i < 12; ++i)
        if (enabledAttributes & (1u << i))
            glDisableVertexAttribArray(i);
    enabledAttributes = 0;
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window->GetSdlWindow());
    InvalidateGlState();
    return kResultOk;
}

HResult GlDevice::OnReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    width = backWidth;
    height = backHeight;
    pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    if (!frontValid && frontInBack)
    {
        CopyBackToFront();
        frontInBack = false;
    }
    // A frame shown straight in the window without a kept copy cannot be read back.
    if (!frontValid)
        return kDeviceErrorNotAvailable;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFramebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    InvalidateGlState();
    return kResultOk;
}

bool GlDevice::GammaPassWanted()
{
    Window* window = GetPresentParameters().deviceWindow;
    // A windowed swap chain has no gamma ramp: the desktop keeps the display's own.
    if (gammaIdentity || GetPresentParameters().windowed || !window)
    {
        if (displayRampTouched && window)
            window->RestoreDisplayGammaRamp();
        displayRampTouched = displayRampSet = false;
        return false;
    }
    // Without the focus the display shows its own ramp, and the pass stands in for ours.
    if (!window->HasInputFocus())
        return true;
    if (!displayRampSet && !displayRampRefused)
    {
        const GammaRamp& ramp = CurrentGammaRamp();
        displayRampSet = window->SetDisplayGammaRamp(ramp.red, ramp.green, ramp.blue);
        displayRampRefused = !displayRampSet;
        displayRampTouched = displayRampTouched || displayRampSet;
    }
    return !displayRampSet;
}

void GlDevice::OnGammaRampChanged()
{
    gammaDirty = true;
    // The display is handed the new ramp at the next frame.
    displayRampSet = false;
    // A ramp that gives every 8-bit level back unchanged needs no gamma pass.
    const GammaRamp& ramp = CurrentGammaRamp();
    gammaIdentity = true;
    for (int i = 0; i < 256 && gammaIdentity; ++i)
    {
        const int level = i * 257;
        gammaIdentity = std::abs(ramp.red[i] - level) <= 128 && std::abs(ramp.green[i] - level) <= 128 &&
                        std::abs(ramp.blue[i] - level) <= 128;
    }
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
    if (params.deviceWindow && params.deviceWindow != window)
        return kDeviceErrorInvalidCall; // the context belongs to its window
    params.deviceWindow = window;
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
    if (params.backBufferFormat == PixelFormat::Unknown)
        params.backBufferFormat = GetPresentParameters().backBufferFormat;
    const PresentParameters previous = GetPresentParameters();
    SetPresentParameters(params);
    std::string error;
    if (!BuildBackBuffer(error))
    {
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
    const HResult result = BasicDevice::Reset(params);
    InvalidateGlState();
    return result;
}
