/*
 * Turns device calls into lines of text. Each logged override first passes its call to NullDevice,
 * then formats the arguments with the small helpers at the top and hands one finished line to
 * Write, with the error code at the end if the call failed. The four create methods also enter the
 * new resource in `made`, whose positions give the tags that ResourceTag prints; OnResourceGone
 * blanks a slot when its resource goes. As the base runs first, a line can show what the call
 * produced, such as a new tag or a pass count.
 */
#include "tests/support/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

std::string Number(uint32_t value)
{
    return std::to_string(value);
}

// Always eight digits, so 0x152 gives "0x00000152". Those ten characters and the terminator fit
// the 16-byte buffer.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// "%g" keeps six significant digits and drops trailing zeros: 1.0f gives "1", a third gives
// "0.333333" and 1000000 gives "1e+06". Values that differ only beyond the sixth digit give the
// same text, so the log can't tell them apart.
std::string Float(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Writes sixteen numbers with the first index running slowest, and a space before all but the
// first. An identity matrix starts "1 0 0 0 0 1 0 0".
std::string MatrixText(const Matrix& m)
{
    std::string text;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            text += (r == 0 && c == 0 ? "" : " ") + Float(m.m[r][c]);
    return text;
}

// Commas without spaces keep a colour together as one field, since the fields of a line are parted
// by spaces. Opaque red is "1,0,0,1".
std::string ColorText(const ColorValue& c)
{
    return Float(c.r) + "," + Float(c.g) + "," + Float(c.b) + "," + Float(c.a);
}

// Success adds nothing, so expected lines in a test need no suffix. A failure adds its code; the
// cast to unsigned makes a code of -1 read " -> 0xFFFFFFFF".
std::string Result(HResult result)
{
    return Succeeded(result) ? std::string() : " -> " + Hex(static_cast<uint32_t>(result));
}

} // namespace

// Returns string literals, so the pointer stays valid for the whole run. The switch has no default
// label, which lets a compiler that checks enum switches point at an enumerator without a case.
const char* PrimitiveTypeName(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return "PointList";
    case PrimitiveType::LineList:
        return "LineList";
    case PrimitiveType::LineStrip:
        return "LineStrip";
    case PrimitiveType::TriangleList:
        return "TriangleList";
    case PrimitiveType::TriangleStrip:
        return "TriangleStrip";
    case PrimitiveType::TriangleFan:
        return "TriangleFan";
    }
    // Reached by a value that matches no case, for instance one cast from a number. The call still
    // gets its log line, and control doesn't run off the end of the function.
    return "?";
}

// Each texture transform has its own case; the name isn't built from a number. A further
// enumerator would log as "?" until it gets a case here.
const char* TransformTypeName(TransformType type)
{
    switch (type)
    {
    case TransformType::World:
        return "World";
    case TransformType::View:
        return "View";
    case TransformType::Projection:
        return "Projection";
    case TransformType::Texture0:
        return "Texture0";
    case TransformType::Texture1:
        return "Texture1";
    case TransformType::Texture2:
        return "Texture2";
    case TransformType::Texture3:
        return "Texture3";
    case TransformType::Texture4:
        return "Texture4";
    case TransformType::Texture5:
        return "Texture5";
    case TransformType::Texture6:
        return "Texture6";
    case TransformType::Texture7:
        return "Texture7";
    }
    return "?";
}

// Virtual calls made while the NullDevice constructor runs don't reach the overrides of this
// class, so set-up work in the base leaves no lines and the log starts empty.
RecordingDevice::RecordingDevice(GraphicsSystem* system, const NullAdapterConfig& config,
                                 const DeviceCreationParameters& creation, const PresentParameters& params)
    : NullDevice(system, config, creation, params)
{
}

// Passes null as the graphics system and default creation parameters; the back buffer size goes in
// through StandaloneParameters. The caller receives a raw pointer and is responsible for the
// reference that comes with it.
RecordingDevice* RecordingDevice::CreateStandalone(const NullAdapterConfig& config, uint32_t backBufferWidth,
                                                   uint32_t backBufferHeight)
{
    return new RecordingDevice(nullptr, config, DeviceCreationParameters{},
                               StandaloneParameters(config, backBufferWidth, backBufferHeight));
}

std::vector<std::string> RecordingDevice::TakeLog()
{
    std::vector<std::string> taken;
    // The swap moves the lines out without copying and leaves `log` empty, so two calls in a row
    // return the lines and then nothing. `made` is untouched: a resource tagged "#2" before the
    // call is still "#2" after it.
    taken.swap(log);
    return taken;
}

void RecordingDevice::Write(std::string line)
{
    log.push_back(std::move(line));
}

// The place in `made` is the resource's number, so this must run once per new resource and in
// creation order. Null is kept out because a null entry stands for a resource that is gone.
void RecordingDevice::Remember(const DeviceResource* resource)
{
    if (resource)
        made.push_back(resource);
}

std::string RecordingDevice::ResourceTag(const DeviceResource* resource) const
{
    // This test must come before the search: `made` holds null for resources that are gone, and a
    // search for null would return the number of one of them.
    if (!resource)
        return "null";
    const auto found = std::find(made.begin(), made.end(), resource);
    // The pointer wasn't entered by one of this device's create methods, or its slot was blanked
    // since.
    if (found == made.end())
        return "?";
    // Tags count from one: an entry at index 2 is "#3". Textures, cube textures, vertex buffers
    // and index buffers share this one count.
    return "#" + std::to_string(found - made.begin() + 1);
}

// Blanks the slot and doesn't erase it, because erasing would shift the later entries and change
// their tags. If "#2" of three resources goes, "#3" keeps its tag and the next one made is "#4".
void RecordingDevice::OnResourceGone(DeviceResource* resource)
{
    // A later resource may get the same address; it must get a tag of its own.
    for (const DeviceResource*& entry : made)
        if (entry == resource)
            entry = nullptr;
}

HResult RecordingDevice::Reset(PresentParameters& params)
{
    const HResult result = NullDevice::Reset(params);
    // `params` is a non-const reference and is read after the base call, so the size logged is the
    // one the base left in it.
    Write("Reset " + Number(params.backBufferWidth) + "x" + Number(params.backBufferHeight) + Result(result));
    return result;
}

HResult RecordingDevice::Present()
{
    const HResult result = NullDevice::Present();
    Write("Present" + Result(result));
    return result;
}

void RecordingDevice::KeepNextFrontBuffer()
{
    NullDevice::KeepNextFrontBuffer();
    Write("KeepNextFrontBuffer");
}

// Of each channel only entry 128 is logged, as a short sample of the curve. Two ramps that agree
// there give the same line even if they differ elsewhere.
void RecordingDevice::SetGammaRamp(uint32_t flags, const GammaRamp& ramp)
{
    NullDevice::SetGammaRamp(flags, ramp);
    Write("SetGammaRamp " + Number(flags) + " " + Number(ramp.red[128]) + " " + Number(ramp.green[128]) +
          " " + Number(ramp.blue[128]));
}

// The picture isn't part of the line, so a change of cursor image alone can't be seen in the log.
HResult RecordingDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, DeviceTexture* picture)
{
    const HResult result = NullDevice::SetCursorProperties(hotSpotX, hotSpotY, picture);
    Write("SetCursorProperties " + Number(hotSpotX) + " " + Number(hotSpotY) + Result(result));
    return result;
}

void RecordingDevice::SetCursorPosition(int x, int y, uint32_t flags)
{
    NullDevice::SetCursorPosition(x, y, flags);
    Write("SetCursorPosition " + std::to_string(x) + " " + std::to_string(y) + " " + Number(flags));
}

// Logs the value asked for, while the caller gets what the base returned; that return value
// doesn't appear in the log.
bool RecordingDevice::ShowCursor(bool show)
{
    const bool before = NullDevice::ShowCursor(show);
    Write(std::string("ShowCursor ") + (show ? "1" : "0"));
    return before;
}

HResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       PixelFormat format, MemoryPool pool, DeviceTexture** texture)
{
    const HResult result = NullDevice::CreateTexture(width, height, levels, usage, format, pool, texture);
    // The resource must be entered before the line is built, or ResourceTag would print "?". The
    // out pointer is read only after success, and a failed creation uses up no number.
    if (Succeeded(result))
        Remember(*texture);
    // The last field is either the new tag or the error suffix, so a line shows at once whether
    // the creation worked. Usage is in hex because it holds flags; the pool is logged as its enum
    // number.
    Write("CreateTexture " + Number(width) + "x" + Number(height) + " " + Number(levels) + " " + Hex(usage) +
          " " + PixelFormatName(format) + " " + Number(static_cast<uint32_t>(pool)) +
          (Succeeded(result) ? " " + ResourceTag(*texture) : Result(result)));
    return result;
}

HResult RecordingDevice::CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage,
                                           PixelFormat format, MemoryPool pool, DeviceCubeTexture** texture)
{
    const HResult result = NullDevice::CreateCubeTexture(edgeLength, levels, usage, format, pool, texture);
    if (Succeeded(result))
        Remember(*texture);
    // A cube has one edge length, so a single number stands where CreateTexture writes width and
    // height.
    Write("CreateCubeTexture " + Number(edgeLength) + " " + Number(levels) + " " + Hex(usage) + " " +
          PixelFormatName(format) + " " + Number(static_cast<uint32_t>(pool)) +
          (Succeeded(result) ? " " + ResourceTag(*texture) : Result(result)));
    return result;
}

HResult RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                            VertexBuffer** buffer)
{
    const HResult result = NullDevice::CreateVertexBuffer(length, usage, fvf, pool, buffer);
    if (Succeeded(result))
        Remember(*buffer);
    // With length 1024, usage 8, vertex format 0x152 and pool 1, the third resource made gives
    // "CreateVertexBuffer 1024 0x00000008 0x00000152 1 #3".
    Write("CreateVertexBuffer " + Number(length) + " " + Hex(usage) + " " + Hex(fvf) + " " +
          Number(static_cast<uint32_t>(pool)) +
          (Succeeded(result) ? " " + ResourceTag(*buffer) : Result(result)));
    return result;
}

HResult RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format,
                                           MemoryPool pool, IndexBuffer** buffer)
{
    const HResult result = NullDevice::CreateIndexBuffer(length, usage, format, pool, buffer);
    if (Succeeded(result))
        Remember(*buffer);
    Write("CreateIndexBuffer " + Number(length) + " " + Hex(usage) + " " + PixelFormatName(format) + " " +
          Number(static_cast<uint32_t>(pool)) +
          (Succeeded(result) ? " " + ResourceTag(*buffer) : Result(result)));
    return result;
}

HResult RecordingDevice::BeginRenderTarget(DeviceTexture* target, PixelFormat depthFormat)
{
    const HResult result = NullDevice::BeginRenderTarget(target, depthFormat);
    // A target that this device didn't create is logged as "?", a null one as "null"; neither
    // stops the line from being written.
    Write("BeginRenderTarget " + ResourceTag(target) + " " + PixelFormatName(depthFormat) + Result(result));
    return result;
}

HResult RecordingDevice::BeginRenderTargetCube(DeviceCubeTexture* target, CubeFace face,
                                               PixelFormat depthFormat)
{
    const HResult result = NullDevice::BeginRenderTargetCube(target, face, depthFormat);
    // The face is logged as its enum number, between the tag and the depth format.
    Write("BeginRenderTargetCube " + ResourceTag(target) + " " + Number(static_cast<uint32_t>(face)) + " " +
          PixelFormatName(depthFormat) + Result(result));
    return result;
}

HResult RecordingDevice::EndRenderTarget()
{
    const HResult result = NullDevice::EndRenderTarget();
    Write("EndRenderTarget" + Result(result));
    return result;
}

HResult RecordingDevice::BeginScene()
{
    // A refused call is logged too, with its code, so the order of scene calls in the log includes
    // those that failed.
    const HResult result = NullDevice::BeginScene();
    Write("BeginScene" + Result(result));
    return result;
}

HResult RecordingDevice::EndScene()
{
    const HResult result = NullDevice::EndScene();
    Write("EndScene" + Result(result));
    return result;
}

HResult RecordingDevice::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                               uint32_t stencil)
{
    const HResult result = NullDevice::Clear(count, rects, flags, color, z, stencil);
    // Only the number of rectangles is logged, not their contents. Clearing everything with flags
    // 3, opaque black, depth 1 and stencil 0 gives "Clear 0 3 0xFF000000 1 0".
    Write("Clear " + Number(count) + " " + Number(flags) + " " + Hex(color) + " " + Float(z) + " " +
          Number(stencil) + Result(result));
    return result;
}

HResult RecordingDevice::SetViewport(const DeviceViewport& viewport)
{
    const HResult result = NullDevice::SetViewport(viewport);
    // The order is x, y, width, height, then the depth range: "SetViewport 0 0 640 480 0 1".
    Write("SetViewport " + Number(viewport.x) + " " + Number(viewport.y) + " " + Number(viewport.width) +
          " " + Number(viewport.height) + " " + Float(viewport.minZ) + " " + Float(viewport.maxZ) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetTransform(TransformType type, const Matrix& matrix)
{
    const HResult result = NullDevice::SetTransform(type, matrix);
    Write(std::string("SetTransform ") + TransformTypeName(type) + " " + MatrixText(matrix) + Result(result));
    return result;
}

HResult RecordingDevice::MultiplyTransform(TransformType type, const Matrix& matrix)
{
    const HResult result = NullDevice::MultiplyTransform(type, matrix);
    // The matrix written is the factor passed in, not the product that results from it.
    Write(std::string("MultiplyTransform ") + TransformTypeName(type) + " " + MatrixText(matrix) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetMaterial(const DeviceMaterial& material)
{
    const HResult result = NullDevice::SetMaterial(material);
    // The four colours come in the order diffuse, ambient, specular, emissive, followed by the
    // power.
    Write("SetMaterial " + ColorText(material.diffuse) + " " + ColorText(material.ambient) + " " +
          ColorText(material.specular) + " " + ColorText(material.emissive) + " " + Float(material.power) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetLight(uint32_t index, const DeviceLight& light)
{
    const HResult result = NullDevice::SetLight(index, light);
    // Index, type and diffuse colour are all that is logged, so lights that differ in other fields
    // give the same line.
    Write("SetLight " + Number(index) + " " + Number(static_cast<uint32_t>(light.type)) + " " +
          ColorText(light.diffuse) + Result(result));
    return result;
}

HResult RecordingDevice::LightEnable(uint32_t index, bool enable)
{
    const HResult result = NullDevice::LightEnable(index, enable);
    Write("LightEnable " + Number(index) + " " + Number(enable ? 1 : 0) + Result(result));
    return result;
}

HResult RecordingDevice::SetClipPlane(uint32_t index, const float plane[4])
{
    const HResult result = NullDevice::SetClipPlane(index, plane);
    // A null plane is written as "null" so that its four floats aren't read here; the base has
    // already been given the pointer by then.
    Write("SetClipPlane " + Number(index) +
          (plane
               ? " " + Float(plane[0]) + " " + Float(plane[1]) + " " + Float(plane[2]) + " " + Float(plane[3])
               : std::string(" null")) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetRenderState(RenderState renderState, uint32_t value)
{
    const HResult result = NullDevice::SetRenderState(renderState, value);
    // The value is written as a plain decimal. A float handed over as its bits shows as that
    // integer: 1.0f appears as 1065353216.
    Write(std::string("SetRenderState ") + RenderStateName(renderState) + " " + Number(value) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t value)
{
    const HResult result = NullDevice::SetTextureStageState(stage, stageState, value);
    Write("SetTextureStageState " + Number(stage) + " " + TextureStageStateName(stageState) + " " +
          Number(value) + Result(result));
    return result;
}

HResult RecordingDevice::SetTexture(uint32_t stage, DeviceBaseTexture* texture)
{
    const HResult result = NullDevice::SetTexture(stage, texture);
    // Unbinding a stage reads "SetTexture 0 null", which differs from "?" for a texture this
    // device doesn't know.
    Write("SetTexture " + Number(stage) + " " + ResourceTag(texture) + Result(result));
    return result;
}

HResult RecordingDevice::ValidateDevice(uint32_t* passes)
{
    const HResult result = NullDevice::ValidateDevice(passes);
    // The pass count is read only after success and with a non-null pointer. Otherwise the line
    // has no count, and a failure shows its code.
    Write("ValidateDevice" + (Succeeded(result) && passes ? " " + Number(*passes) : std::string()) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetVertexFormat(uint32_t fvf)
{
    const HResult result = NullDevice::SetVertexFormat(fvf);
    Write("SetVertexFormat " + Hex(fvf) + Result(result));
    return result;
}

HResult RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    const HResult result = NullDevice::SetStreamSource(stream, buffer, stride);
    Write("SetStreamSource " + Number(stream) + " " + ResourceTag(buffer) + " " + Number(stride) +
          Result(result));
    return result;
}

HResult RecordingDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex)
{
    const HResult result = NullDevice::SetIndices(buffer, baseVertexIndex);
    Write("SetIndices " + ResourceTag(buffer) + " " + Number(baseVertexIndex) + Result(result));
    return result;
}

HResult RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    const HResult result = NullDevice::DrawPrimitive(type, startVertex, primitiveCount);
    // `startVertex` comes before the primitive count; no vertex count is logged, as it follows
    // from type and count.
    Write(std::string("DrawPrimitive ") + PrimitiveTypeName(type) + " " + Number(startVertex) + " " +
          Number(primitiveCount) + Result(result));
    return result;
}

HResult RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                              uint32_t startIndex, uint32_t primitiveCount)
{
    const HResult result =
        NullDevice::DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitiveCount);
    // The numbers keep the order of the parameters. A quad of four vertices and two triangles
    // gives "DrawIndexedPrimitive TriangleList 0 4 0 2".
    Write(std::string("DrawIndexedPrimitive ") + PrimitiveTypeName(type) + " " + Number(minIndex) + " " +
          Number(numVertices) + " " + Number(startIndex) + " " + Number(primitiveCount) + Result(result));
    return result;
}

HResult RecordingDevice::DrawPrimitiveUser(PrimitiveType type, uint32_t primitiveCount,
                                           const void* vertexData, uint32_t vertexStride)
{
    const HResult result = NullDevice::DrawPrimitiveUser(type, primitiveCount, vertexData, vertexStride);
    // The vertex data is left out and only its stride is logged, so a change in the vertices alone
    // doesn't show.
    Write(std::string("DrawPrimitiveUser ") + PrimitiveTypeName(type) + " " + Number(primitiveCount) + " " +
          Number(vertexStride) + Result(result));
    return result;
}

HResult RecordingDevice::DrawIndexedPrimitiveUser(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                                  uint32_t primitiveCount, const void* indexData,
                                                  PixelFormat indexFormat, const void* vertexData,
                                                  uint32_t vertexStride)
{
    const HResult result = NullDevice::DrawIndexedPrimitiveUser(
        type, minIndex, numVertices, primitiveCount, indexData, indexFormat, vertexData, vertexStride);
    // Neither pointer is written, since addresses can differ from run to run and would make lines
    // impossible to compare. The index format and vertex stride are logged in their place.
    Write(std::string("DrawIndexedPrimitiveUser ") + PrimitiveTypeName(type) + " " + Number(minIndex) + " " +
          Number(numVertices) + " " + Number(primitiveCount) + " " + PixelFormatName(indexFormat) + " " +
          Number(vertexStride) + Result(result));
    return result;
}
