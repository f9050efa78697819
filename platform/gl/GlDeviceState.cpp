#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <algorithm>

#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// State tracking.

void GlDevice::InvalidateGlState()
{
    rasterDirty = true;
    uniformsDirty = true;
    programDirty = true;
    attributesDirty = true;
    currentProgram = 0;
    lastKeyFvf = 0xFFFFFFFFu;
    boundArrayBuffer = 0;
    for (uint32_t i = 0; i < kShaderStages; ++i)
    {
        boundTextures[i] = 0xFFFFFFFFu;
        boundTextureTargets[i] = 0;
        boundSamplers[i] = 0xFFFFFFFFu;
    }
    targetFramebuffer = 0xFFFFFFFFu;
}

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
    uniformsDirty = true;
    if (!MakeCurrent())
        return;
    const DeviceViewport& vp = GetState().viewport;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
}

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

uint32_t GlDevice::InCurrentTarget() const
{
    const DeviceBaseTexture* target = CurrentRenderTarget();
    if (!target)
        return backFramebuffer;
    const auto* data = static_cast<const GlTextureData*>(target->GetBackendData());
    return data ? data->framebuffers[currentFace] : backFramebuffer;
}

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
        glPolygonOffset(0.0f, -static_cast<float>(std::min(bias, 16u)));
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glPointSize(std::max(1.0f, StateValueToFloat(RS(s, RenderState::PointSize))));
    if (RS(s, RenderState::MultiSampleAntialias))
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    const uint32_t planes = RS(s, RenderState::ClipPlaneEnable);
    for (uint32_t i = 0; i < kShaderClipPlanes; ++i)
    {
        if (planes & (1u << i))
            glEnable(GL_CLIP_DISTANCE0 + i);
        else
            glDisable(GL_CLIP_DISTANCE0 + i);
    }
    glDisable(GL_SCISSOR_TEST);
    rasterDirty = false;
}
