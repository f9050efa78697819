/*
 * Carries out draws, clears and render target switches in GL, skipping calls whose effect the
 * context already holds. A draw settles the target framebuffer, raster state, program, uniforms
 * and textures, then the vertex attributes, and only then issues the GL call. Uniform values are
 * tracked by version counters, one per group, compared with the versions stored in each program.
 * Vertices and indices from caller memory pass through two stream rings. A clear changes masks
 * that draws rely on, so it records them in the raster shadow and marks it dirty. Starting or
 * ending a render target only marks the bound framebuffer as unknown, leaving the binding to the
 * next draw or clear.
 */
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// Drawing.

const VertexLayout& GlDevice::LayoutFor(uint32_t fvf)
{
    // Only the last format is kept, so the returned reference describes this format until a call
    // with another one overwrites it.
    if (fvf != layoutFvf)
    {
        layoutCache = DescribeVertexFormat(fvf);
        layoutFvf = fvf;
    }
    return layoutCache;
}

// GL keeps uniform values per program object, so each program remembers the version it was last
// sent, while the device remembers the version its values were worked out for. If sharedVersion is
// 5 and programs A and B hold 5 and 3, switching to B sends the values again without filling them
// again. The program must already be current, because glUniform calls write to the current one.
void GlDevice::UploadDrawValues(GlProgram& program)
{
    const DeviceState& s = GetState();
    if (program.sharedVersion != sharedVersion)
    {
        if (sharedFilled != sharedVersion)
        {
            FillShaderUniforms(s, *shared);
            sharedFilled = sharedVersion;
        }
        const ShaderUniforms& u = *shared;
        // A negative location means the program has no such uniform.
        if (program.projection >= 0)
            glUniformMatrix4fv(program.projection, 1, GL_FALSE, u.projection);
        // Arrays go whole; the driver drops what lies past the part a program uses.
        if (program.textureMatrix >= 0)
            glUniformMatrix4fv(program.textureMatrix, kShaderStages, GL_FALSE, &u.textureMatrix[0][0]);
        if (program.globalAmbient >= 0)
            glUniform4fv(program.globalAmbient, 1, u.globalAmbient);
        if (program.fogColor >= 0)
            glUniform4fv(program.fogColor, 1, u.fogColor);
        if (program.fogParams >= 0)
            glUniform4fv(program.fogParams, 1, u.fogParams);
        if (program.viewport >= 0)
            glUniform4fv(program.viewport, 1, u.viewport);
        if (program.misc >= 0)
            glUniform4fv(program.misc, 1, u.misc);
        if (program.clipPlanes >= 0)
            glUniform4fv(program.clipPlanes, kShaderClipPlanes, &u.clipPlanes[0][0]);
        // Reads seven four-float groups per light straight from memory, starting at the first
        // light's diffuse colour. The light structure must therefore stay tightly packed with
        // diffuse first, and a change to its size must change the 7 too.
        if (program.lightData >= 0)
            glUniform4fv(program.lightData, kShaderLights * 7, &u.lights[0].diffuse[0]);
        program.sharedVersion = sharedVersion;
    }
    if (program.transformVersion != transformVersion)
    {
        if (worldViewFilled != transformVersion)
        {
            FillWorldView(s, worldView);
            worldViewFilled = transformVersion;
        }
        if (program.worldView >= 0)
            glUniformMatrix4fv(program.worldView, 1, GL_FALSE, worldView);
        if (program.world >= 0)
            glUniformMatrix4fv(program.world, 1, GL_FALSE, &s.world.m[0][0]);
        // Worked out from worldView, so it has to follow the fill above. It has its own version
        // because programs that don't read it skip the work, and a later one that does must still
        // find it out of date.
        if (program.readsNormalMatrix)
        {
            if (normalMatrixFilled != transformVersion)
            {
                FillNormalMatrix(worldView, normalMatrix);
                normalMatrixFilled = transformVersion;
            }
            glUniformMatrix4fv(program.normalMatrix, 1, GL_FALSE, normalMatrix);
        }
        program.transformVersion = transformVersion;
    }
    // No device-wide copy is kept for this group: the factor is worked out again for each program
    // that falls behind.
    if (program.factorVersion != factorVersion)
    {
        if (program.textureFactor >= 0)
        {
            float factor[4];
            FillTextureFactor(s, factor);
            glUniform4fv(program.textureFactor, 1, factor);
        }
        program.factorVersion = factorVersion;
    }
    if (program.materialVersion != materialVersion)
    {
        // Filling the material is skipped when the program reads none of it, yet the version is
        // still noted below so the test isn't repeated each draw.
        if (program.materialDiffuse >= 0 || program.materialAmbient >= 0 || program.materialSpecular >= 0 ||
            program.materialEmissive >= 0 || program.materialPower >= 0)
        {
            ShaderMaterialValues material;
            FillMaterialValues(s, material);
            if (program.materialDiffuse >= 0)
                glUniform4fv(program.materialDiffuse, 1, material.diffuse);
            if (program.materialAmbient >= 0)
                glUniform4fv(program.materialAmbient, 1, material.ambient);
            if (program.materialSpecular >= 0)
                glUniform4fv(program.materialSpecular, 1, material.specular);
            if (program.materialEmissive >= 0)
                glUniform4fv(program.materialEmissive, 1, material.emissive);
            if (program.materialPower >= 0)
                glUniform1f(program.materialPower, material.power);
        }
        program.materialVersion = materialVersion;
    }
}

HResult GlDevice::OnDraw(const DrawCall& call)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    const DeviceState& state = GetState();
    // With both depth and stencil off the draw can do without a depth buffer.
    BindTargetFramebuffer(RS(state, RenderState::ZEnable) == 0 && RS(state, RenderState::StencilEnable) == 0);
    if (rasterDirty)
        ApplyRasterState();
    if (programDirty || call.fvf != lastKeyFvf || !currentEntry)
    {
        const DeviceState& s = GetState();
        const ProgramKey key = BuildProgramKey(s, call.fvf);
        for (uint32_t i = 0; i < kShaderStages; ++i)
            keyTextureKinds[i] = static_cast<uint8_t>(TextureKindOf(s.textures[i]));
        // A dirty flag only means the key may have changed. When the rebuilt key equals the last
        // one, the current program stays in use.
        if (!(key == lastKey) || currentProgram == 0 || !currentEntry)
        {
            GlProgram* entry = programs->Get(key);
            // Returning here leaves lastKey, lastKeyFvf and programDirty as they were, so another
            // draw with this format looks the key up again.
            if (!entry->id)
                return kDeviceErrorDriverInternal;
            glUseProgram(entry->id);
            if (entry->id != currentProgram)
                ++programSwitches;
            currentProgram = entry->id;
            currentEntry = entry;
            lastKey = key;
        }
        lastKeyFvf = call.fvf;
        programDirty = false;
    }
    // However many state changes set the flag since the last draw, they cost one new version,
    // which leaves every program's stored version behind.
    if (uniformsDirty)
    {
        ++sharedVersion;
        uniformsDirty = false;
    }
    currentEntry->lastUsedFrame = presentedFrames;
    UploadDrawValues(*currentEntry);
    ApplyTextures(lastKey);

    const VertexLayout& layout = LayoutFor(call.fvf);
    const GLenum mode = PrimitiveMode(call.type);
    const GLsizei count = static_cast<GLsizei>(call.vertexCount);
    GLint baseVertex = static_cast<GLint>(call.firstVertex);
    if (call.vertexBuffer)
    {
        const uint32_t buffer = BufferObjectFor(call.vertexBuffer, GL_ARRAY_BUFFER);
        // Attribute pointers record the buffer bound when they are set, so another buffer needs
        // them set again even if format and stride are equal. The first vertex isn't part of the
        // test, since it goes into the draw call.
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
        // Caller memory: copy the vertices the draw touches into the ring. The last vertex
        // ends at its own size, not the stride: the caller's array may stop there. The copy
        // starts on a whole stride, so the attributes set up once serve every such draw
        // of the format and the copy's place is only a base vertex.
        const size_t bytes =
            static_cast<size_t>(call.vertexRangeEnd - call.vertexRangeBegin - 1) * call.stride +
            layout.stride;
        // vertexRangeEnd is one past the last vertex and must lie above vertexRangeBegin. With a
        // stride of 32, a format of 24 bytes and the range 10 to 14, the copy is 3 * 32 + 24 = 120
        // bytes, starting 320 bytes into the caller's array.
        const uint32_t offset = StreamWrite(
            streamVertices, GL_ARRAY_BUFFER,
            call.vertexMemory + static_cast<size_t>(call.vertexRangeBegin) * call.stride, bytes, call.stride);
        // Fresh ring storage keeps the same buffer name, so the attributes stay valid when the
        // ring starts over.
        if (attributesDirty || boundArrayBuffer != streamVertices.buffer || call.fvf != lastAttribFvf ||
            call.stride != lastAttribStride || lastAttribBase != 0)
        {
            SetupVertexAttributes(layout, call.stride, 0);
            boundArrayBuffer = streamVertices.buffer;
            lastAttribFvf = call.fvf;
            lastAttribStride = call.stride;
            lastAttribBase = 0;
            attributesDirty = false;
        }
        // Moves vertex numbers from the caller's array to the ring. With firstVertex 0, a range
        // starting at 100 and a copy at offset 320 with stride 32, the base is 10 + 0 - 100 = -90,
        // so index 100 reads ring vertex 10. A negative base is fine as long as index plus base is
        // not.
        baseVertex = static_cast<GLint>(offset / call.stride) + static_cast<GLint>(call.firstVertex) -
                     static_cast<GLint>(call.vertexRangeBegin);
    }

    if (!call.indexed)
    {
        glDrawArrays(mode, baseVertex, count);
        return kResultOk;
    }
    const GLenum indexType = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (call.indexBuffer)
    {
        // The draw takes its indices from the bound element array buffer, so the returned name
        // isn't needed. The pointer argument is a byte offset into it: startIndex 6 with 2-byte
        // indices gives 12.
        BufferObjectFor(call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
        glDrawElementsBaseVertex(
            mode, count, indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * call.indexSize),
            baseVertex);
    }
    else
    {
        // In an indexed draw vertexCount counts indices. Aligning to the index size keeps the
        // offset a multiple of the index type, as GL requires.
        const uint32_t offset =
            StreamWrite(streamIndices, GL_ELEMENT_ARRAY_BUFFER, call.indexMemory,
                        static_cast<size_t>(call.vertexCount) * call.indexSize, call.indexSize);
        glDrawElementsBaseVertex(mode, count, indexType,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)), baseVertex);
    }
    return kResultOk;
}

// Appends to the ring and leaves its buffer bound to target. The offset only moves forward until
// the storage is replaced, which is what allows writing without waiting for queued draws.
uint32_t GlDevice::StreamWrite(GlStreamRing& ring, uint32_t target, const uint8_t* data, size_t bytes,
                               uint32_t align)
{
    uint32_t& binding = target == GL_ARRAY_BUFFER ? arrayBinding : elementBinding;
    if (binding != ring.buffer)
    {
        glBindBuffer(target, ring.buffer);
        binding = ring.buffer;
    }
    // Rounds up by division because a vertex stride need not be a power of two: offset 100 with
    // align 24 gives 120. The sum is 64-bit so it cannot wrap before the size test.
    uint64_t offset = (static_cast<uint64_t>(ring.offset) + align - 1) / align * align;
    if (offset + bytes > ring.size)
    {
        // Fresh storage: draws still queued keep reading the old one.
        uint64_t size = std::max<uint64_t>(ring.size, target == GL_ARRAY_BUFFER ? 1u << 20 : 1u << 18);
        // Doubles from at least 1 MiB for vertices or 256 KiB for indices, so a 3 MiB vertex write
        // into a new ring gets 4 MiB.
        while (size < bytes)
            size *= 2;
        ring.size = static_cast<uint32_t>(size);
        glBufferData(target, static_cast<GLsizeiptr>(ring.size), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    // The unsynchronised flag drops the driver's own waiting, so it is correct only while this
    // range has not been handed out since the storage was last replaced.
    void* mapped =
        glMapBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped)
    {
        std::memcpy(mapped, data, bytes);
        glUnmapBuffer(target);
    }
    else
    {
        // Used when mapping fails; GL itself keeps this copy in order with earlier draws.
        glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
    ring.offset = static_cast<uint32_t>(offset + bytes);
    streamedBytes += bytes;
    return static_cast<uint32_t>(offset);
}

HResult GlDevice::OnClear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                          uint32_t stencil)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    // A colour clear stays where the draws before it went; one of depth or stencil needs them.
    BindTargetFramebuffer(!(flags & (ClearFlag::kZBuffer | ClearFlag::kStencil)) && backColourOnly &&
                          targetFramebuffer == backColourOnly);
    GLbitfield mask = 0;
    if (flags & ClearFlag::kTarget)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so each buffer's mask is opened first; otherwise a mask
        // left by an earlier draw would keep old contents. The colour holds alpha in its top byte,
        // then red, green and blue: 0xFF0000FF clears to opaque blue.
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
    // The clear's masks stay behind in the context; the shadow says so, and the next
    // draw puts back what its states want.
    if (flags & ClearFlag::kTarget)
        raster.colorMask = 0xFu;
    if (flags & ClearFlag::kZBuffer)
        raster.depthMask = 1;
    if (flags & ClearFlag::kStencil)
        raster.stencilWriteMask = 0xFFFFFFFFu;
    raster.scissor = 0;
    rasterDirty = true;
    if (!mask)
        return kResultOk;
    // A clear covers the viewport, or the parts of the given rectangles inside it.
    const DeviceViewport& vp = GetState().viewport;
    // glClear ignores the viewport but obeys the scissor, so the scissor does the clipping.
    glEnable(GL_SCISSOR_TEST);
    const int32_t vx0 = static_cast<int32_t>(vp.x);
    const int32_t vy0 = static_cast<int32_t>(vp.y);
    const int32_t vx1 = vx0 + static_cast<int32_t>(vp.width);
    const int32_t vy1 = vy0 + static_cast<int32_t>(vp.height);
    auto clearRect = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        // Right and bottom edges are exclusive. Rectangles that miss the viewport are dropped
        // here, as glScissor rejects negative sizes.
        if (x1 <= x0 || y1 <= y0)
            return;
        // The window counts rows from the bottom.
        const int32_t glY = targetFramebuffer == 0 ? static_cast<int32_t>(backHeight) - y1 : y0;
        // In a window with backHeight 600, rows 100 to 200 become a scissor at y 400 with height
        // 100; in other framebuffers y stays 100.
        glScissor(x0, glY, x1 - x0, y1 - y0);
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

// Prepares the framebuffer of one face, made at first use and kept with the texture. All faces
// share one depth buffer, sized from the top level.
HResult GlDevice::OnBeginRenderTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    glActiveTexture(GL_TEXTURE0);
    UploadTexture(target);
    // The upload works on texture unit 0, so its recorded binding is dropped and can't match a
    // real texture at the next draw.
    boundTextures[0] = 0xFFFFFFFFu;
    auto* data = static_cast<GlTextureData*>(target->GetBackendData());
    const uint32_t faceIndex = static_cast<uint32_t>(face);
    const TextureLevel* level = target->GetLevel(0, 0);
    // An Unknown format leaves any depth buffer made earlier in place, and it is still attached to
    // framebuffers made below.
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
        // The zeros make each face build its framebuffer again when next used. Deleting names that
        // were already zero is harmless in GL.
        std::fill(std::begin(data->framebuffers), std::end(data->framebuffers), 0u);
    }
    GLuint& framebuffer = data->framebuffers[faceIndex];
    if (!framebuffer)
    {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FaceTarget(target, faceIndex),
                               data->texture, 0);
        if (data->depth)
        {
            bool stencil = false;
            DepthInternalFormat(data->depthFormat, stencil);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, data->depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            // Clearing the stored name lets a later call try again instead of reusing an
            // incomplete framebuffer.
            glDeleteFramebuffers(1, &framebuffer);
            framebuffer = 0;
            targetFramebuffer = 0xFFFFFFFFu;
            return kDeviceErrorInvalidCall;
        }
    }
    currentFace = faceIndex;
    // Building may have bound another framebuffer, and this value names none, so the old record
    // can't pass for the current binding.
    targetFramebuffer = 0xFFFFFFFFu;
    return kResultOk;
}

HResult GlDevice::OnEndRenderTarget()
{
    // The face's framebuffer may still be bound, so the next draw or clear has to choose its
    // target anew.
    targetFramebuffer = 0xFFFFFFFFu;
    currentFace = 0;
    return kResultOk;
}
