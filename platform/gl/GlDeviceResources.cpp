/*
 * Keeps GL copies of the device's textures and buffers in step with their CPU-side contents, and
 * turns texture-stage state and vertex layouts into GL samplers and attribute arrays. A texture or
 * buffer gets its GL object the first time it is asked for, held as backend data on the resource
 * itself; later calls use content versions, dirty levels and dirty byte ranges to send only what
 * changed. ApplyTextures drives the texture side: it selects a unit, has UploadTexture refresh the
 * contents, then takes a sampler from SamplerFor. Current bindings are mirrored in members so that
 * repeated binds can be skipped, and OnResourceGone resets those mirrors.
 */
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <algorithm>

#include "platform/gl/GlProgramCache.h"
#include "platform/image/SurfaceCodec.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// Resources.

bool GlDevice::SendsBlocks(PixelFormat format) const
{
    // With compressedBlocks and decodeBlocks both set, Dxt1 to Dxt3 answer false while Dxt4 and
    // Dxt5 still go up as blocks. Without compressedBlocks every format answers false.
    const bool decodable =
        format == PixelFormat::Dxt1 || format == PixelFormat::Dxt2 || format == PixelFormat::Dxt3;
    if (!info.compressedBlocks || !(decodable || format == PixelFormat::Dxt4 || format == PixelFormat::Dxt5))
        return false;
    // Only what the no-blocks path decodes can be decoded here instead.
    return !(decodeBlocks && decodable);
}

// Works on whichever texture unit is active, so the caller selects the unit first. The early
// return for an unchanged texture binds nothing, and boundTextures is not updated here, so the
// caller must also bind and record the texture afterwards.
void GlDevice::UploadTexture(DeviceBaseTexture* texture)
{
    auto* data = static_cast<GlTextureData*>(texture->GetBackendData());
    if (!data)
    {
        auto created = std::make_unique<GlTextureData>();
        data = created.get();
        data->device = this;
        data->target = texture->GetType() == ResourceType::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &data->texture);
        // The texture takes ownership; the raw pointer stays good because moving the unique_ptr
        // does not move the object.
        texture->SetBackendData(std::move(created));
        glBindTexture(data->target, data->texture);
        // GL expects a mip chain down to 1x1 unless told otherwise, and a shorter one would be
        // incomplete under a mipmap filter. A 256x256 texture with 3 levels gets a maximum level
        // of 2.
        glTexParameteri(data->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->GetLevelCount() - 1));
        const TexelUpload upload = UploadFormatFor(texture->GetFormat(), SendsBlocks(texture->GetFormat()));
        glTexParameteriv(data->target, GL_TEXTURE_SWIZZLE_RGBA, upload.swizzle);
        if (texture->IsRenderTarget())
        {
            const GLenum internal = ColorTargetFormat(texture->GetFormat());
            for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
                for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                {
                    const TextureLevel* entry = texture->GetLevel(face, level);
                    // A render target only needs storage at each level: the null pointer leaves
                    // the texels undefined until something is drawn.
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
        // A render target is filled by drawing, so its CPU-side levels are never sent over it.
        if (texture->IsRenderTarget() || data->uploadedVersion == texture->GetContentVersion())
            return;
        glBindTexture(data->target, data->texture);
    }
    // Version 0 counts as never uploaded. Each level is then sent whether dirty or not, because a
    // level without storage would leave the texture incomplete.
    const bool first = data->uploadedVersion == 0;
    const TexelUpload upload = UploadFormatFor(texture->GetFormat(), SendsBlocks(texture->GetFormat()));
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
                // GL rejects a byte count that does not match the size in whole 4x4 blocks. A
                // 64x64 Dxt1 level is 16 * 16 blocks of 8 bytes, so the level must hold exactly
                // 2048.
                glCompressedTexImage2D(target, static_cast<GLint>(level),
                                       static_cast<GLenum>(upload.internal), w, h, 0,
                                       static_cast<GLsizei>(entry->bytes.size()), entry->bytes.data());
            }
            else if (upload.decode)
            {
                Image image;
                if (!surface::Decode(static_cast<uint32_t>(texture->GetFormat()), entry->width, entry->height,
                                     entry->bytes.data(), entry->bytes.size(), image))
                {
                    // A level that fails to decode becomes opaque black, so the upload below still
                    // has w * h pixels to read.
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
    // Recorded only after the levels are sent; the next call with the same version returns early.
    data->uploadedVersion = texture->GetContentVersion();
    ++textureUploads;
}

// Samplers are cached by the state that shapes them and shared between stages, so a state
// combination creates a GL object only once.
uint32_t GlDevice::SamplerFor(uint32_t stage, const DeviceBaseTexture* texture)
{
    const DeviceState& s = GetState();
    // The masks hold each value to the three bits it has in the key; a wider value would spill
    // into its neighbour and fetch the wrong sampler.
    const uint32_t u = TS(s, stage, TextureStageState::AddressU) & 7u;
    const uint32_t v = TS(s, stage, TextureStageState::AddressV) & 7u;
    const uint32_t w = TS(s, stage, TextureStageState::AddressW) & 7u;
    const uint32_t mag = TS(s, stage, TextureStageState::MagFilter) & 7u;
    const uint32_t min = TS(s, stage, TextureStageState::MinFilter) & 7u;
    uint32_t mip = TS(s, stage, TextureStageState::MipFilter) & 7u;
    // A single-level texture has nothing to mip between, so its sampler keeps a plain filter and
    // is shared whatever the stage's mip setting.
    if (texture->GetLevelCount() <= 1)
        mip = 0;
    const uint32_t maxMip = std::min<uint32_t>(TS(s, stage, TextureStageState::MaxMipLevel), 15u);
    const uint32_t border = TS(s, stage, TextureStageState::BorderColor);
    // Bits 0 to 17 hold six 3-bit fields, 18 to 21 maxMip, and 32 to 63 the border colour. With u,
    // v and w at 1, mag and min at 2 and the rest 0, the key is 1 + 8 + 64 + 1024 + 8192 = 9289.
    // New state that affects a sampler must be added here too.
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
    const bool magLinear = mag >= static_cast<uint32_t>(TextureFilter::Linear);
    const bool minLinear = min >= static_cast<uint32_t>(TextureFilter::Linear);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // A mip value below Point leaves this plain filter, which reads the base level only.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == static_cast<uint32_t>(TextureFilter::Point))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= static_cast<uint32_t>(TextureFilter::Linear))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    // maxMip names the most detailed level allowed, so it is a lower bound on LOD: 2 keeps levels
    // 0 and 1 from being sampled when mipmapping.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(maxMip));
    // The border is packed as ARGB and GL wants RGBA floats: 0x80FF0000 becomes 1, 0, 0 and about
    // 0.5.
    const float color[4] = {
        static_cast<float>((border >> 16) & 0xFF) / 255.0f, static_cast<float>((border >> 8) & 0xFF) / 255.0f,
        static_cast<float>(border & 0xFF) / 255.0f, static_cast<float>((border >> 24) & 0xFF) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
    samplers.emplace(key, sampler);
    return sampler;
}

void GlDevice::ApplyTextures(const ProgramKey& key)
{
    const DeviceState& s = GetState();
    for (uint32_t stage = 0; stage < key.stageCount; ++stage)
    {
        // Kind 0 means the program samples nothing at this stage, so the texture pointer is not
        // touched. Any other kind requires a texture to be set there.
        if (key.stages[stage].textureKind == 0)
            continue;
        DeviceBaseTexture* texture = s.textures[stage];
        const auto* data = static_cast<const GlTextureData*>(texture->GetBackendData());
        // The unit is only touched when its texture is new to it or has new contents.
        const bool stale =
            !data || (!texture->IsRenderTarget() && data->uploadedVersion != texture->GetContentVersion());
        // The stale test comes first because data may still be null, and the later tests read
        // through it.
        if (stale || boundTextures[stage] != data->texture || boundTextureTargets[stage] != data->target)
        {
            glActiveTexture(GL_TEXTURE0 + stage);
            UploadTexture(texture);
            // Fetched again because UploadTexture may have just created it.
            data = static_cast<const GlTextureData*>(texture->GetBackendData());
            glBindTexture(data->target, data->texture);
            boundTextures[stage] = data->texture;
            boundTextureTargets[stage] = data->target;
        }
        if (samplerDirty[stage])
        {
            const uint32_t sampler = SamplerFor(stage, texture);
            if (boundSamplers[stage] != sampler)
            {
                glBindSampler(stage, sampler);
                boundSamplers[stage] = sampler;
            }
            samplerDirty[stage] = false;
        }
    }
}

// Returns with the buffer bound to target and its contents current. Any target other than
// GL_ARRAY_BUFFER is tracked as the element binding.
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
        (target == GL_ARRAY_BUFFER ? arrayBinding : elementBinding) = data->buffer;
        glBufferData(target, buffer->GetSize(), buffer->GetData(), GL_STATIC_DRAW);
        // The whole buffer has just been sent, so changes noted earlier must not be sent again.
        buffer->GetDirtyRange().Clear();
        return data->buffer;
    }
    uint32_t& binding = target == GL_ARRAY_BUFFER ? arrayBinding : elementBinding;
    if (binding != data->buffer)
    {
        glBindBuffer(target, data->buffer);
        binding = data->buffer;
    }
    DirtyRange& dirty = buffer->GetDirtyRange();
    if (!dirty.Empty())
    {
        // The range is half open, in bytes: begin 64 and end 96 send 32 bytes. It writes to
        // whatever is bound, so the bind above has to come first.
        glBufferSubData(target, dirty.begin, dirty.end - dirty.begin, buffer->GetData() + dirty.begin);
        ++bufferUpdates;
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
    // Zero is never a name from glGenBuffers, so it cannot match a new buffer.
    boundArrayBuffer = 0;
    arrayBinding = 0xFFFFFFFFu;
    elementBinding = 0xFFFFFFFFu;
    attributesDirty = true;
    targetFramebuffer = 0xFFFFFFFFu;
}

// The vertex buffer must already be bound to GL_ARRAY_BUFFER, since each pointer call captures
// that binding. Base is a byte offset added to every element: base 4096 and offset 12 give 4108.
// Position is required; a negative normal, diffuse or specular offset means the layout lacks it.
void GlDevice::SetupVertexAttributes(const VertexLayout& layout, uint32_t stride, uintptr_t base)
{
    uint32_t wanted = 1u << ShaderAttribute::kPosition;
    const GLsizei s = static_cast<GLsizei>(stride);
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
        // GL_BGRA matches the byte order of a packed ARGB colour in little-endian memory, and GL
        // requires normalised bytes with it. 0xFFFF0000 reaches the shader as opaque red.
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
    // Only arrays whose state differs are switched. Attribute indices must stay below 12: a higher
    // one would be recorded as enabled without ever being switched on.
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
