#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include "platform/gl/GlProgramCache.h"
#include "platform/gl/GlWarmUpSetUps.h"

void GlDevice::WarmUpPrograms()
{
    DeviceTexture* flat = nullptr;
    DeviceCubeTexture* cube = nullptr;
    if (Failed(CreateTexture(1, 1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &flat)) ||
        Failed(CreateCubeTexture(1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &cube)))
    {
        if (flat)
            flat->Release();
        return;
    }
    WarmUpSetUps setUps(this, flat, cube);
    // Everything goes back as a new device has it; only the programs stay.
    setUps.Run([&](uint32_t fvf) { programs->Get(BuildProgramKey(GetState(), fvf))->builtAhead = true; },
               [&] { ResetStates(); });
    // The window blit too, when frames go through our own back buffer: a driver builds its
    // copy code at the first one, which would otherwise fall on the first Present. Into the
    // window's hidden buffer, not shown.
    if (!windowSuitsBack)
    {
        const GLint w = static_cast<GLint>(backWidth);
        const GLint h = static_cast<GLint>(backHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFlush();
    }
    InvalidateGlState();
    cube->Release();
    flat->Release();
}
