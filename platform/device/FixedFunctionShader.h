#pragma once

// The fixed-function pipeline as generated GLSL. Every combination of the states that
// change the shader's shape (vertex parts, lighting set-up, texture-coordinate sources,
// stage operations and arguments, fog, alpha test) is one ProgramKey; everything that is
// only a number (matrices, colours, light values, reference values) is a plain uniform,
// sent to a program only when it changed since that program last drew.
// Keys are built with every field that cannot matter zeroed, so that states the current
// set-up does not read do not split the cache.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device/BasicDevice.h"

// Stages the generated programs evaluate.
constexpr uint32_t kShaderStages = 3;
constexpr uint32_t kShaderLights = 8;
constexpr uint32_t kShaderClipPlanes = 6;

enum class StageTextureKind : uint8_t
{
    None = 0,
    Flat = 1,
    Cube = 2
};

// What a program does with the fog factor.
enum class FogSource : uint8_t
{
    None = 0,
    VertexComputed = 1,
    SpecularAlpha = 2,
    PerPixel = 3
};

struct StageKey
{
    uint8_t colorOp = 0; // TextureOp
    uint8_t alphaOp = 0;
    uint8_t colorArg[3] = {}; // arg1, arg2, arg0
    uint8_t alphaArg[3] = {};
    uint8_t resultToTemp = 0;
    uint8_t textureKind = 0;  // StageTextureKind
    uint8_t texSet = 0;       // vertex coordinate set read
    uint8_t texSetFloats = 0; // 0 = the vertex lacks that set
    uint8_t texGen = 0;       // 0 pass-through, 1 normal, 2 position, 3 reflection
    uint8_t transformCount = 0;
    uint8_t projected = 0;
    uint8_t reserved = 0;
};

struct ProgramKey
{
    uint8_t pretransformed = 0;
    uint8_t hasNormal = 0;
    uint8_t hasDiffuse = 0;
    uint8_t hasSpecular = 0;
    uint8_t lighting = 0;
    uint8_t localViewer = 0;
    uint8_t normalizeNormals = 0;
    uint8_t diffuseSource = 0; // MaterialColorSource after the colour-vertex rule
    uint8_t specularSource = 0;
    uint8_t ambientSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t fogSource = 0; // FogSource
    uint8_t fogMode = 0;   // FogMode used by the computed or per-pixel fog
    uint8_t rangeFog = 0;
    uint8_t specularAdd = 0;
    uint8_t alphaFunc = 0; // CompareFunc, 0 = no alpha test
    uint8_t flatShade = 0;
    uint8_t clipPlanes = 0; // bit per enabled plane
    uint8_t stageCount = 0;
    StageKey stages[kShaderStages];

    bool operator==(const ProgramKey& other) const;
};

struct ProgramKeyHash
{
    size_t operator()(const ProgramKey& key) const;
};

// The kind of texture a stage samples, from the texture bound to it.
StageTextureKind TextureKindOf(const DeviceBaseTexture* texture);

// The key for drawing vertices of the given format with the device's state.
ProgramKey BuildProgramKey(const DeviceState& state, uint32_t fvf);

std::string GenerateVertexShader(const ProgramKey& key);
std::string GenerateFragmentShader(const ProgramKey& key);

// Attribute locations the generated programs are linked with.
namespace ShaderAttribute
{
constexpr uint32_t kPosition = 0;
constexpr uint32_t kNormal = 1;
constexpr uint32_t kDiffuse = 2;
constexpr uint32_t kSpecular = 3;
constexpr uint32_t kTexCoord0 = 4; // sets 0..7 follow
} // namespace ShaderAttribute

// What changes rarely (projection, fog, lights, clip planes): plain uniforms of every
// program, sent to a program only when one of them changed since it last drew.
struct ShaderLight
{
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];  // eye space
    float direction[4]; // eye space, unit, from the light
    float params0[4];   // range, falloff, attenuation0, attenuation1
    float params1[4];   // attenuation2, cos(theta / 2), cos(phi / 2), LightType
};

static_assert(sizeof(ShaderLight) == 7 * 4 * sizeof(float), "a light is seven vec4s of uLightData");

struct ShaderUniforms
{
    float projection[16];
    float textureMatrix[kShaderStages][16];
    float globalAmbient[4];
    float fogColor[4];
    float fogParams[4]; // start, end, density, alpha reference (0..255)
    float viewport[4];  // x, y, width, height in pixels
    float misc[4];      // unused, enabled light count
    float clipPlanes[kShaderClipPlanes][4];
    ShaderLight lights[kShaderLights];
};

// Fills the rarely changing values from the device state: lights moved into eye space by the
// current view, enabled lights packed in index order.
void FillShaderUniforms(const DeviceState& state, ShaderUniforms& uniforms);

// What changes from draw to draw lives in plain uniforms of each program (uWorldView,
// uNormalMatrix, uWorld, uTextureFactor, uMaterial*), so a draw that only moves sends
// one matrix instead of the whole block.
struct ShaderMaterialValues
{
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
};

// Whether a program reads the normal matrix (lit, or normals feeding generated
// coordinates); without it the inverse is never worked out.
bool ProgramReadsNormalMatrix(const ProgramKey& key);
void FillWorldView(const DeviceState& state, float worldView[16]);
void FillNormalMatrix(const float worldView[16], float normalMatrix[16]);
void FillTextureFactor(const DeviceState& state, float factor[4]);
void FillMaterialValues(const DeviceState& state, ShaderMaterialValues& out);
