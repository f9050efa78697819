/*
 * Keeps GL in step with the device state while sending as little as possible. The change handlers
 * mostly only mark what went stale, through dirty flags, per-stage sampler flags or version
 * counters, and leave the work for later. ApplyRasterState then compares the wanted values with a
 * shadow copy of what GL holds. Target binding works the same way through targetFramebuffer, and a
 * new binding also brings the clip origin and viewport along, because both depend on whether the
 * window or a framebuffer object is drawn into.
 */
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Window.h"
#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// State tracking.

void GlDevice::InvalidateGlState()
{
    // Forgets what GL is believed to hold, for when the context may have changed behind the
    // shadow's back. With known false, the next ApplyRasterState counts each value it compares as
    // changed.
    raster.known = false;
    rasterDirty = true;
    uniformsDirty = true;
    programDirty = true;
    attributesDirty = true;
    currentProgram = 0;
    currentEntry = nullptr;
    lastKeyFvf = 0xFFFFFFFFu;
    boundArrayBuffer = 0;
    arrayBinding = 0xFFFFFFFFu;
    elementBinding = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < kShaderStages; ++i)
    {
        boundTextures[i] = 0xFFFFFFFFu;
        boundTextureTargets[i] = 0;
        boundSamplers[i] = 0xFFFFFFFFu;
        samplerDirty[i] = true;
    }
    // All ones means no known binding. Zero cannot serve for that, as it is the window's
    // framebuffer.
    targetFramebuffer = 0xFFFFFFFFu;
}

// Sorts a changed state by what must be redone: uniforms for plain values, the program for states
// that shape the shaders, raster state for the rest. An unlisted state lands in the default, so a
// new one that the shaders read must be added to a case or they will not follow it.
void GlDevice::OnRenderStateChanged(RenderState state)
{
    switch (state)
    {
    case RenderState::TextureFactor:
        // Only a counter moves here; neither the uniforms nor the program are marked.
        ++factorVersion;
        break;
    case RenderState::Ambient:
    case RenderState::FogColor:
    case RenderState::FogStart:
    case RenderState::FogEnd:
    case RenderState::FogDensity:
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
    default:
        rasterDirty = true;
        break;
    }
    // The plane mask counts twice: the program was marked above, and ApplyRasterState must switch
    // the matching GL_CLIP_DISTANCE capabilities.
    if (state == RenderState::ClipPlaneEnable)
        rasterDirty = true;
}

// Filter and address states belong to the sampler and mark that one stage; anything else is taken
// to change the program.
void GlDevice::OnStageStateChanged(uint32_t stage, TextureStageState state)
{
    // The programs evaluate the first stages only; later ones only matter to validation.
    if (stage >= kShaderStages)
        return;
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
        samplerDirty[stage] = true;
        break;
    default:
        programDirty = true;
        break;
    }
}

void GlDevice::OnTextureChanged(uint32_t stage)
{
    if (stage >= kShaderStages)
        return;
    // The sampler depends on the texture's level count.
    samplerDirty[stage] = true;
    // The program depends on the kind of texture in each stage, not on the texture itself, so
    // swapping one for another of the same kind keeps the program.
    if (static_cast<uint8_t>(TextureKindOf(GetState().textures[stage])) != keyTextureKinds[stage])
        programDirty = true;
}
// World moves a version counter only, View may mark the uniforms as well, and any other transform
// marks just the uniforms.
void GlDevice::OnTransformChanged(TransformType type)
{
    switch (type)
    {
    case TransformType::World:
        ++transformVersion;
        break;
    case TransformType::View:
    {
        ++transformVersion;
        // Lights sit in the block in eye space: a new view moves them.
        const std::vector<bool>& enabled = GetState().lightEnabled;
        // With no light enabled there are no eye-space lights to move, so a camera change leaves
        // uniformsDirty as it was.
        if (std::find(enabled.begin(), enabled.end(), true) != enabled.end())
            uniformsDirty = true;
        break;
    }
    default:
        uniformsDirty = true;
        break;
    }
}
// Lights are values in the uniform block; the program stays.
void GlDevice::OnLightingChanged()
{
    uniformsDirty = true;
}
void GlDevice::OnMaterialChanged()
{
    ++materialVersion;
}
void GlDevice::OnClipPlaneChanged()
{
    uniformsDirty = true;
}

// The shaders read the viewport too, so the uniforms are marked before either early way out.
void GlDevice::OnViewportChanged()
{
    uniformsDirty = true;
    // glViewport acts on whichever context is current, so without ours the call must not be made.
    if (!MakeCurrent())
        return;
    // With no target bound yet, the next bind sets the viewport for the one it binds.
    if (targetFramebuffer != 0xFFFFFFFFu)
        ApplyViewport();
}

void GlDevice::ApplyViewport()
{
    const DeviceViewport& vp = GetState().viewport;
    GLint y = static_cast<GLint>(vp.y);
    // The device counts rows from the top, the window from the bottom. With backHeight 600, y 100
    // and height 200, the window's y becomes 600 - 100 - 200 = 300. Other framebuffers take y as
    // given.
    if (targetFramebuffer == 0)
        y = static_cast<GLint>(backHeight) - y - static_cast<GLint>(vp.height);
    glViewport(static_cast<GLint>(vp.x), y, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
}

// Does nothing when clip control is absent or the origin is already the one asked for. The depth
// range stays at GL's default of -1 to 1 either way, so only the vertical direction differs.
void GlDevice::SetClipOrigin(bool upperLeft)
{
    if (!clipControl || (clipOriginKnown && clipUpperLeft == upperLeft))
        return;
    reinterpret_cast<PFNGLCLIPCONTROLPROC>(clipControl)(upperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT,
                                                        GL_NEGATIVE_ONE_TO_ONE);
    clipUpperLeft = upperLeft;
    clipOriginKnown = true;
}

// Binds the target the device state asks for. The depthless request picks the colour-only
// framebuffer, but only for our own back buffer and only where that framebuffer exists.
void GlDevice::BindTargetFramebuffer(bool depthless)
{
    uint32_t wanted = InCurrentTarget();
    // The presented frame is about to be drawn over.
    if (frontInBack && wanted == backFramebuffer)
        frontInBack = false;
    if (depthless && backColourOnly && wanted == backFramebuffer)
        wanted = backColourOnly;
    // Tested after frontInBack is cleared, since a new frame may well go into a framebuffer that
    // is still bound from the last one.
    if (targetFramebuffer == wanted)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, wanted);
    // Stored before ApplyViewport, which reads it to decide whether to flip y.
    targetFramebuffer = wanted;
    // The window counts rows from the bottom; mirrored by the clip origin, a frame drawn
    // into it meets the rasteriser exactly as it would in our own back buffer.
    SetClipOrigin(wanted == 0);
    ApplyViewport();
}

// Chooses between the window (0) and our own framebuffer. The answer stands while backChosen is
// set, so the draws in between land in one place.
uint32_t GlDevice::BackBufferTarget()
{
    if (!backChosen)
    {
        rampPass = GammaPassWanted();
        drawToWindow = windowSuitsBack && !rampPass && !depthlessTarget;
        if (drawToWindow)
        {
            int w = 0;
            int h = 0;
            // The drawable is measured in pixels, which on a dense display can outnumber window
            // units. An 800x600 back buffer in a 1600x1200 drawable does not match, so it gets its
            // own framebuffer.
            SDL_GL_GetDrawableSize(GetPresentParameters().deviceWindow->GetSdlWindow(), &w, &h);
            drawToWindow = static_cast<uint32_t>(w) == backWidth && static_cast<uint32_t>(h) == backHeight;
        }
        // Our own back buffer is made the first time a frame needs it; when it cannot be,
        // the frame goes to the window as it is.
        std::string ignored;
        if (!drawToWindow && !backFramebuffer && !BuildOwnBackBuffer(ignored))
        {
            ReleaseOwnBackBuffer();
            drawToWindow = true;
        }
        backChosen = true;
    }
    return drawToWindow ? 0u : backFramebuffer;
}

// A render target gives the framebuffer of its current face; no target, or one without backend
// data, means the back buffer.
uint32_t GlDevice::InCurrentTarget()
{
    const DeviceBaseTexture* target = CurrentRenderTarget();
    const auto* data = target ? static_cast<const GlTextureData*>(target->GetBackendData()) : nullptr;
    return data ? data->framebuffers[currentFace] : BackBufferTarget();
}

// Needs our context current. Settings of a feature that is off, such as blend factors or the depth
// function, are skipped, as they have no effect then.
void GlDevice::ApplyRasterState()
{
    const DeviceState& s = GetState();
    GlRasterShadow& g = raster;
    const bool all = !g.known;
    // Takes the shadow by reference and updates it on a change, so the GL calls below can read
    // their arguments straight from it.
    auto changed = [all](auto& held, auto wanted)
    {
        if (!all && held == wanted)
            return false;
        held = wanted;
        return true;
    };
    auto enable = [&](uint32_t& held, bool on, GLenum capability)
    {
        if (!changed(held, on ? 1u : 0u))
            return;
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    };

    const bool blend = RS(s, RenderState::AlphaBlendEnable) != 0;
    enable(g.blend, blend, GL_BLEND);
    if (blend)
    {
        // Both tests run before the "or". Joined directly, a changed source factor would skip the
        // second test, and glBlendFunc would send an old destination factor.
        const bool src = changed(g.blendSrc, BlendFactor(RS(s, RenderState::SrcBlend), true));
        const bool dst = changed(g.blendDst, BlendFactor(RS(s, RenderState::DestBlend), false));
        if (src || dst)
            glBlendFunc(g.blendSrc, g.blendDst);
        if (changed(g.blendEquation, BlendEquation(RS(s, RenderState::BlendOp))))
            glBlendEquation(g.blendEquation);
    }
    const bool depth = RS(s, RenderState::ZEnable) != 0;
    enable(g.depthTest, depth, GL_DEPTH_TEST);
    if (depth && changed(g.depthFunc, CompareOp(RS(s, RenderState::ZFunc))))
        glDepthFunc(g.depthFunc);
    // Tracked even with the depth test off, because in GL this mask also governs depth clears.
    if (changed(g.depthMask, RS(s, RenderState::ZWriteEnable) ? 1u : 0u))
        glDepthMask(g.depthMask ? GL_TRUE : GL_FALSE);
    // Clockwise drops GL's front faces, any other mode but None its back faces. The pairing fits
    // one front-face winding only, so it must change together with glFrontFace.
    const Cull cull = static_cast<Cull>(RS(s, RenderState::CullMode));
    enable(g.cull, cull != Cull::None, GL_CULL_FACE);
    if (cull != Cull::None &&
        changed(g.cullFace, cull == Cull::Clockwise ? GLenum{GL_FRONT} : GLenum{GL_BACK}))
        glCullFace(g.cullFace);
    const bool stencil = RS(s, RenderState::StencilEnable) != 0;
    enable(g.stencilTest, stencil, GL_STENCIL_TEST);
    if (stencil)
    {
        // glStencilFunc and glStencilOp each take three values at once, so one change resends its
        // group. As with the blend factors, each test must run to keep the shadow current.
        const bool func = changed(g.stencilFunc, CompareOp(RS(s, RenderState::StencilFunc)));
        const bool ref = changed(g.stencilRef, RS(s, RenderState::StencilRef));
        const bool mask = changed(g.stencilMask, RS(s, RenderState::StencilMask));
        if (func || ref || mask)
            glStencilFunc(g.stencilFunc, static_cast<GLint>(g.stencilRef), g.stencilMask);
        const bool fail = changed(g.stencilFail, StencilAction(RS(s, RenderState::StencilFail)));
        const bool zfail = changed(g.stencilZFail, StencilAction(RS(s, RenderState::StencilZFail)));
        const bool pass = changed(g.stencilPass, StencilAction(RS(s, RenderState::StencilPass)));
        if (fail || zfail || pass)
            glStencilOp(g.stencilFail, g.stencilZFail, g.stencilPass);
    }
    // Opened fully when the stencil test is off, since a stencil clear obeys this mask as well.
    if (changed(g.stencilWriteMask, stencil ? RS(s, RenderState::StencilWriteMask) : 0xFFFFFFFFu))
        glStencilMask(g.stencilWriteMask);
    if (changed(g.colorMask, RS(s, RenderState::ColorWriteEnable) & 0xFu))
    {
        const uint32_t mask = g.colorMask;
        glColorMask((mask & ColorWrite::kRed) ? GL_TRUE : GL_FALSE,
                    (mask & ColorWrite::kGreen) ? GL_TRUE : GL_FALSE,
                    (mask & ColorWrite::kBlue) ? GL_TRUE : GL_FALSE,
                    (mask & ColorWrite::kAlpha) ? GL_TRUE : GL_FALSE);
    }
    // Any value other than Point or Wireframe draws filled.
    const uint32_t fill = RS(s, RenderState::FillMode);
    const GLenum mode = fill == static_cast<uint32_t>(FillMode::Point)       ? GL_POINT
                        : fill == static_cast<uint32_t>(FillMode::Wireframe) ? GL_LINE
                                                                             : GL_FILL;
    if (changed(g.polygonMode, mode))
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    // Capped at 16 before the comparison: 16 and 20 both mean -16 units, and moving between them
    // sends nothing.
    const uint32_t bias = RS(s, RenderState::ZBias);
    enable(g.polygonOffset, bias != 0, GL_POLYGON_OFFSET_FILL);
    // A larger bias draws nearer, so coplanar decals win over what is under them.
    if (bias && changed(g.polygonOffsetUnits, std::min(bias, 16u)))
        glPolygonOffset(0.0f, -static_cast<float>(g.polygonOffsetUnits));
    // glPointSize rejects zero and negative sizes, so anything below 1 is raised to 1.
    if (changed(g.pointSize, std::max(1.0f, StateValueToFloat(RS(s, RenderState::PointSize)))))
        glPointSize(g.pointSize);
    enable(g.multisample, RS(s, RenderState::MultiSampleAntialias) != 0, GL_MULTISAMPLE);
    const uint32_t planes = RS(s, RenderState::ClipPlaneEnable) & ((1u << kShaderClipPlanes) - 1);
    // Read before changed() overwrites it, because the loop needs old and new bits side by side.
    // Going from 011 to 110 switches planes 0 and 2 and skips plane 1. When the shadow is unknown
    // the old bits mean nothing, so each plane is sent.
    const uint32_t planesBefore = g.clipPlanes;
    if (changed(g.clipPlanes, planes))
    {
        for (uint32_t i = 0; i < kShaderClipPlanes; ++i)
        {
            const uint32_t bit = 1u << i;
            if (!all && (planes & bit) == (planesBefore & bit))
                continue;
            if (planes & bit)
                glEnable(GL_CLIP_DISTANCE0 + i);
            else
                glDisable(GL_CLIP_DISTANCE0 + i);
        }
    }
    // Held off through the shadow. Code that turns scissoring on by itself must turn it off again
    // or invalidate the state, or this line will see no change.
    enable(g.scissor, false, GL_SCISSOR_TEST);
    g.known = true;
    rasterDirty = false;
}
