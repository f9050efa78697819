#include "platform/gl/GlDevice.h"

#include "platform/gl/GlBackend.h"

#include <algorithm>

#include "platform/gl/GlProgramCache.h"

using namespace gl_backend;

// ---------------------------------------------------------------------------------------
// Drawing.

HResult GlDevice::OnDraw(const DrawCall& call)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    BindTargetFramebuffer();
    if (rasterDirty)
        ApplyRasterState();
    if (programDirty || call.fvf != lastKeyFvf)
    {
        const ProgramKey key = BuildProgramKey(GetState(), call.fvf);
        if (!(key == lastKey) || currentProgram == 0)
        {
            const uint32_t program = programs->Get(key);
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
        attributesDirty = true;
        baseVertex = static_cast<GLint>(call.firstVertex) - static_cast<GLint>(call.vertexRangeBegin);
    }

    if (!call.indexed)
    {
        glDrawArrays(mode, call.vertexBuffer ? baseVertex : 0, count);
        return kResultOk;
    }
    const GLenum indexType = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (call.indexBuffer)
    {
        BufferObjectFor(call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
        glDrawElementsBaseVertex(
            mode, count, indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * call.indexSize),
            baseVertex);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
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
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x1 <= x0 || y1 <= y0)
            return;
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

HResult GlDevice::OnBeginRenderTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat)
{
    if (!MakeCurrent())
        return kDeviceErrorDeviceLost;
    glActiveTexture(GL_TEXTURE0);
    UploadTexture(target);
    boundTextures[0] = 0xFFFFFFFFu;
    auto* data = static_cast<GlTextureData*>(target->GetBackendData());
    const uint32_t faceIndex = static_cast<uint32_t>(face);
    const TextureLevel* level = target->GetLevel(0, 0);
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
            glDeleteFramebuffers(1, &framebuffer);
            framebuffer = 0;
            targetFramebuffer = 0xFFFFFFFFu;
            return kDeviceErrorInvalidCall;
        }
    }
    currentFace = faceIndex;
    targetFramebuffer = 0xFFFFFFFFu;
    return kResultOk;
}

HResult GlDevice::OnEndRenderTarget()
{
    targetFramebuffer = 0xFFFFFFFFu;
    currentFace = 0;
    return kResultOk;
}
