/*
 * Recreates fixed-function drawing with generated GLSL. BuildProgramKey boils device state and
 * vertex format down to the settings that alter shader text, and the two Generate functions turn
 * one key into a matching pair of shaders that share uniform and varying names. Values that change
 * without altering the text, such as matrices, lights and colours, go through the Fill functions,
 * whose element order must match the indices in the generated code. FillWorldView runs before
 * FillNormalMatrix, which takes its result.
 */
#include "platform/device/FixedFunctionShader.h"

#include "platform/core/Fnv.h"

#include <cmath>
#include <cstring>

namespace
{

uint32_t RS(const DeviceState& state, RenderState which)
{
    return state.renderStates[static_cast<size_t>(which)];
}

uint32_t TS(const DeviceState& state, uint32_t stage, TextureStageState which)
{
    return state.stageStates[stage][static_cast<size_t>(which)];
}

bool ArgReadsTexture(uint32_t arg)
{
    return (arg & TextureArg::kSelectMask) == TextureArg::kTexture;
}

// Elements keep their stored order, with no transpose; out must have room for the whole matrix.
void CopyMatrix(float* out, const Matrix& m)
{
    std::memcpy(out, m.m, sizeof m.m);
}

void CopyColor(float* out, const ColorValue& c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Alpha sits in the top byte but goes last in the output: 0x80FF0000 becomes 1.0, 0.0, 0.0, 0.502.
void CopyArgb(float* out, uint32_t argb)
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

std::string N(uint32_t value)
{
    return std::to_string(value);
}

} // namespace

// Comparing raw bytes works only while the key has no padding, which BuildProgramKey asserts at
// compile time.
bool ProgramKey::operator==(const ProgramKey& other) const
{
    return std::memcmp(this, &other, sizeof *this) == 0;
}

// Covers the same bytes as the comparison, so equal keys get equal hashes.
size_t ProgramKeyHash::operator()(const ProgramKey& key) const
{
    return static_cast<size_t>(Fnv1a(&key, sizeof key));
}

// None makes a stage read opaque white; whatever is not a cube is sampled as a 2D texture.
StageTextureKind TextureKindOf(const DeviceBaseTexture* texture)
{
    if (!texture)
        return StageTextureKind::None;
    return texture->GetType() == ResourceType::CubeTexture ? StageTextureKind::Cube : StageTextureKind::Flat;
}

// Settings without effect in the current mode, such as lighting on pretransformed vertices, stay
// at their initial value, so states that differ only there share a program. Operation, fog and
// compare values outside their range are dropped here, since the generators do not report them.
ProgramKey BuildProgramKey(const DeviceState& state, uint32_t fvf)
{
    // Counts 19 bytes outside the stage array. A new field must raise this number and bring in no
    // padding.
    static_assert(sizeof(ProgramKey) == 19 + kShaderStages * sizeof(StageKey), "key must have no padding");
    ProgramKey key;
    const VertexLayout layout = DescribeVertexFormat(fvf);
    key.pretransformed = layout.pretransformed ? 1 : 0;
    key.hasDiffuse = layout.diffuse >= 0 ? 1 : 0;
    key.hasSpecular = layout.specular >= 0 ? 1 : 0;

    if (!layout.pretransformed && RS(state, RenderState::Lighting))
    {
        key.lighting = 1;
        key.hasNormal = layout.normal >= 0 ? 1 : 0;
        key.normalizeNormals = RS(state, RenderState::NormalizeNormals) ? 1 : 0;
        key.localViewer = RS(state, RenderState::LocalViewer) ? 1 : 0;
        // A vertex colour source the vertex lacks falls back to the material.
        const bool colorVertex = RS(state, RenderState::ColorVertex) != 0;
        // Gives 0 for the material, 1 for vertex diffuse and 2 for vertex specular, the codes
        // MaterialSource reads. Color2 on a vertex with only a diffuse colour gives 0.
        auto source = [&](RenderState which) -> uint8_t
        {
            const uint32_t value = RS(state, which);
            if (!colorVertex)
                return 0;
            if (value == static_cast<uint32_t>(MaterialColorSource::Color1) && layout.diffuse >= 0)
                return 1;
            if (value == static_cast<uint32_t>(MaterialColorSource::Color2) && layout.specular >= 0)
                return 2;
            return 0;
        };
        key.diffuseSource = source(RenderState::DiffuseMaterialSource);
        key.specularSource = source(RenderState::SpecularMaterialSource);
        key.ambientSource = source(RenderState::AmbientMaterialSource);
        key.emissiveSource = source(RenderState::EmissiveMaterialSource);
    }

    if (RS(state, RenderState::FogEnable))
    {
        const uint32_t table = RS(state, RenderState::FogTableMode);
        const uint32_t vertex = RS(state, RenderState::FogVertexMode);
        // Table fog wins over vertex fog: with table Linear and vertex Exp the key holds PerPixel
        // and Linear, and the vertex mode is ignored.
        if (table != static_cast<uint32_t>(FogMode::None) && table <= 3)
        {
            key.fogSource = static_cast<uint8_t>(FogSource::PerPixel);
            key.fogMode = static_cast<uint8_t>(table);
        }
        else if (layout.pretransformed)
        {
            // Screen vertices bring their fog factor in specular alpha; without that colour they
            // get no vertex fog even when fog is enabled.
            if (layout.specular >= 0)
                key.fogSource = static_cast<uint8_t>(FogSource::SpecularAlpha);
        }
        else if (vertex != static_cast<uint32_t>(FogMode::None) && vertex <= 3)
        {
            key.fogSource = static_cast<uint8_t>(FogSource::VertexComputed);
            key.fogMode = static_cast<uint8_t>(vertex);
            key.rangeFog = RS(state, RenderState::RangeFogEnable) ? 1 : 0;
        }
    }

    key.specularAdd = RS(state, RenderState::SpecularEnable) ? 1 : 0;
    if (RS(state, RenderState::AlphaTestEnable))
    {
        const uint32_t func = RS(state, RenderState::AlphaFunc);
        // Always rejects nothing, so it is treated like a disabled test and needs no discard in
        // the shader.
        if (func >= 1 && func <= 8 && func != static_cast<uint32_t>(CompareFunc::Always))
            key.alphaFunc = static_cast<uint8_t>(func);
    }
    key.flatShade = RS(state, RenderState::ShadeMode) == static_cast<uint32_t>(ShadeMode::Flat) ? 1 : 0;
    if (!layout.pretransformed)
        key.clipPlanes = static_cast<uint8_t>(RS(state, RenderState::ClipPlaneEnable) & 0x3F);

    for (uint32_t s = 0; s < kShaderStages; ++s)
    {
        const uint32_t colorOp = TS(state, s, TextureStageState::ColorOp);
        // The first disabled or out-of-range stage ends the chain: if stage 1 is disabled,
        // stageCount is 1 and stage 2 has no effect, whatever it holds.
        if (colorOp == static_cast<uint32_t>(TextureOp::Disable) || colorOp < 1 || colorOp > 26)
            break;
        StageKey& stage = key.stages[s];
        stage.colorOp = static_cast<uint8_t>(colorOp);
        uint32_t alphaOp = TS(state, s, TextureStageState::AlphaOp);
        if (alphaOp < 1 || alphaOp > 26)
            alphaOp = static_cast<uint32_t>(TextureOp::Disable);
        // Dot product results go to all four channels: the alpha operation is not used.
        if (colorOp == static_cast<uint32_t>(TextureOp::DotProduct3))
            alphaOp = static_cast<uint32_t>(TextureOp::Disable);
        stage.alphaOp = static_cast<uint8_t>(alphaOp);
        const TextureStageState colorArgs[3] = {TextureStageState::ColorArg1, TextureStageState::ColorArg2,
                                                TextureStageState::ColorArg0};
        const TextureStageState alphaArgs[3] = {TextureStageState::AlphaArg1, TextureStageState::AlphaArg2,
                                                TextureStageState::AlphaArg0};
        bool readsTexture = false;
        // Bit i of a mask stands for entry i of the tables above, so bit 2 is argument 0.
        // Arguments with a clear bit stay out of the key, and changing them calls for no new
        // program.
        const uint32_t colorReads = TextureOpArgumentsRead(static_cast<TextureOp>(colorOp));
        const uint32_t alphaReads = TextureOpArgumentsRead(static_cast<TextureOp>(alphaOp));
        for (int i = 0; i < 3; ++i)
        {
            if (colorReads & (1u << i))
            {
                stage.colorArg[i] = static_cast<uint8_t>(TS(state, s, colorArgs[i]) & 0x3F);
                readsTexture = readsTexture || ArgReadsTexture(stage.colorArg[i]);
            }
            if (alphaReads & (1u << i))
            {
                stage.alphaArg[i] = static_cast<uint8_t>(TS(state, s, alphaArgs[i]) & 0x3F);
                readsTexture = readsTexture || ArgReadsTexture(stage.alphaArg[i]);
            }
        }
        // Operations that blend by the texture's alpha read the texture too.
        if (colorOp == static_cast<uint32_t>(TextureOp::BlendTextureAlpha) ||
            colorOp == static_cast<uint32_t>(TextureOp::BlendTextureAlphaPm) ||
            alphaOp == static_cast<uint32_t>(TextureOp::BlendTextureAlpha) ||
            alphaOp == static_cast<uint32_t>(TextureOp::BlendTextureAlphaPm))
            readsTexture = true;
        stage.resultToTemp =
            (TS(state, s, TextureStageState::ResultArg) & TextureArg::kSelectMask) == TextureArg::kTemp ? 1
                                                                                                        : 0;
        // A texture that is bound but not read counts as None, so no sampler or coordinate is
        // generated for it and rebinding it leaves the key alone.
        stage.textureKind =
            static_cast<uint8_t>(readsTexture ? TextureKindOf(state.textures[s]) : StageTextureKind::None);
        if (stage.textureKind != 0)
        {
            const uint32_t index = TS(state, s, TextureStageState::TexCoordIndex);
            // As the vertex shader writes them, 1 is the eye-space normal, 2 the eye-space
            // position and 3 the reflection vector.
            const uint32_t generator = (index & TexCoordIndex::kGeneratorMask) >> 16;
            if (generator != 0 && !layout.pretransformed)
            {
                stage.texGen = static_cast<uint8_t>(generator <= 3 ? generator : 0);
                // Generated coordinates are full vec4s, so a projected divide without a transform
                // uses the fourth element.
                stage.texSetFloats = 4;
            }
            else
            {
                // The low three bits pick one of eight sets. A set the vertex lacks gets zero
                // floats, and the shader then writes a constant coordinate.
                const uint32_t set = index & 7u;
                stage.texSet = static_cast<uint8_t>(set);
                stage.texSetFloats =
                    static_cast<uint8_t>(set < layout.texCoordSets ? layout.texCoordFloats[set] : 0);
            }
            const uint32_t flags = TS(state, s, TextureStageState::TextureTransformFlags);
            const uint32_t count = flags & 7u;
            if (count >= 1 && count <= 4 && !layout.pretransformed)
                stage.transformCount = static_cast<uint8_t>(count);
            if ((flags & TextureTransform::kProjected) != 0)
            {
                // Without a transform the divide uses the coordinate's own last element.
                const uint32_t elements = stage.transformCount ? stage.transformCount : stage.texSetFloats;
                // Stores which element divides: for a flat texture, a transform count of 3 gives x
                // and y over z. A single element leaves nothing to divide by, so the flag is
                // dropped.
                if (elements >= 2)
                    stage.projected = static_cast<uint8_t>(elements);
            }
        }
        key.stageCount = static_cast<uint8_t>(s + 1);
    }
    // Normal and reflection coordinates need the normal and the viewer whether or not the
    // vertices are lit; without them an unlit reflective surface would read a zero normal.
    for (uint32_t s = 0; s < key.stageCount; ++s)
    {
        const uint8_t generator = key.stages[s].textureKind ? key.stages[s].texGen : 0;
        // Unlit keys skipped both fields above; for lit ones this writes the same values again.
        if (generator == 1 || generator == 3)
            key.hasNormal = layout.normal >= 0 ? 1 : 0;
        if (generator == 3)
            key.localViewer = RS(state, RenderState::LocalViewer) ? 1 : 0;
    }
    return key;
}

// ---------------------------------------------------------------------------------------

namespace
{

// Every value is a plain uniform of the program: the software renderer copies a whole
// uniform block into its scene on every state change, plain uniforms only when they
// change. Lights are seven vec4s each, in ShaderLight order.
const char* kUniformBlock = R"(
uniform mat4 uProjection;
uniform mat4 uTextureMatrix[3];
uniform vec4 uGlobalAmbient;
uniform vec4 uFogColor;
uniform vec4 uFogParams;
uniform vec4 uViewport;
uniform vec4 uMisc;
uniform vec4 uClipPlanes[6];
uniform vec4 uLightData[56];
uniform mat4 uWorldView;
uniform mat4 uNormalMatrix;
uniform mat4 uWorld;
uniform vec4 uTextureFactor;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uMaterialPower;
)";

// Builds the expression for the share of surface colour that stays, from 1 for no fog to 0 for
// full fog. With a linear start of 10 and end of 20, a distance of 15 gives (20 - 15) / 10 = 0.5.
// The distance text is pasted in, twice for Exp2, so it must be a complete GLSL expression.
std::string FogFactorCode(uint32_t mode, const char* distance)
{
    const std::string d = distance;
    switch (static_cast<FogMode>(mode))
    {
    case FogMode::Linear:
        // The lower bound on the divisor keeps an equal start and end from dividing by zero.
        return "clamp((uFogParams.y - " + d + ") / max(uFogParams.y - uFogParams.x, 1e-6), 0.0, 1.0)";
    case FogMode::Exp:
        return "clamp(exp(-uFogParams.z * " + d + "), 0.0, 1.0)";
    case FogMode::Exp2:
        return "clamp(exp(-(uFogParams.z * " + d + ") * (uFogParams.z * " + d + ")), 0.0, 1.0)";
    default:
        return "1.0";
    }
}

// Codes 1 and 2 name attributes outright, so a key may hold them only when the vertex has that
// colour; otherwise the shader would not compile.
std::string MaterialSource(uint8_t source, const char* material)
{
    if (source == 1)
        return "aDiffuse";
    if (source == 2)
        return "aSpecular";
    return material;
}

} // namespace

// Writes inputs, outputs, position, normal, colours, texture coordinates and fog in that order.
// Later parts use locals of earlier ones, such as eyePos and normal, so they cannot move up. The
// text depends on the key alone.
std::string GenerateVertexShader(const ProgramKey& key)
{
    std::string s = "#version 330\n";
    s += kUniformBlock;
    s += "layout(location = 0) in vec4 aPosition;\n";
    if (key.hasNormal)
        s += "layout(location = 1) in vec3 aNormal;\n";
    if (key.hasDiffuse)
        s += "layout(location = 2) in vec4 aDiffuse;\n";
    if (key.hasSpecular)
        s += "layout(location = 3) in vec4 aSpecular;\n";
    // Several stages may read the same set, so the sets are gathered first and each is declared
    // once.
    bool setUsed[8] = {};
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].textureKind && key.stages[i].texGen == 0 && key.stages[i].texSetFloats)
            setUsed[key.stages[i].texSet] = true;
    for (uint32_t set = 0; set < 8; ++set)
        if (setUsed[set])
            s += "layout(location = " + N(ShaderAttribute::kTexCoord0 + set) + ") in vec4 aTex" + N(set) +
                 ";\n";
    // The fragment shader must use the same qualifier. Flat takes the colour of one vertex instead
    // of blending across the triangle.
    const char* interp = key.flatShade ? "flat out" : "out";
    s += std::string(interp) + " vec4 vDiffuse;\n";
    s += std::string(interp) + " vec4 vSpecular;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].textureKind)
            s += "out vec4 vTex" + N(i) + ";\n";
    if (key.fogSource)
        s += "out float vFog;\n";
    s += "void main() {\n";

    if (key.pretransformed)
    {
        // Screen vertices: pixel centres sit on whole coordinates, rows count from the top.
        s += "    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n";
        // With a viewport at 0 and 640 wide, x = 0 gives 0.5 / 640 * 2 - 1, about -0.998, the
        // centre of the first pixel. Row 0 lands near -1, the row GL stores first.
        s += "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n";
        // Multiplying by w cancels the divide GL does later, so the position holds while texture
        // coordinates still interpolate in perspective. Depth moves from 0..1 to -1..1.
        s += "    gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);\n";
        // Only a depth is known for screen vertices; per-pixel fog reads it.
        s += "    vec3 eyePos = vec3(0.0, 0.0, w);\n";
    }
    else
    {
        s += "    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n";
        s += "    vec4 clip = uProjection * eye;\n";
        // Clip z runs over [0, w]; the back buffer stores its top row first; pixel centres
        // sit on whole coordinates.
        s += "    clip.z = clip.z * 2.0 - clip.w;\n";
        s += "    clip.y = -clip.y;\n";
        // Adds half a pixel: after the divide by w the shift is 1 / width, while a pixel spans 2 /
        // width. It follows the flip so that y shifts toward later rows, as the + 0.5 does for
        // screen vertices.
        s += "    clip.xy += clip.w / uViewport.zw;\n";
        s += "    gl_Position = clip;\n";
        s += "    vec3 eyePos = eye.xyz;\n";
        if (key.clipPlanes)
        {
            s += "    vec4 worldPos = uWorld * vec4(aPosition.xyz, 1.0);\n";
            // The planes are in world space. GL cuts away the side with a negative distance when
            // that clip distance is enabled for the draw.
            for (uint32_t i = 0; i < kShaderClipPlanes; ++i)
                if (key.clipPlanes & (1u << i))
                    s += "    gl_ClipDistance[" + N(i) + "] = dot(worldPos, uClipPlanes[" + N(i) + "]);\n";
        }
    }
    // Must cover the uses of normal below, which are lighting and generators 1 and 3, or the
    // shader would name an undeclared variable.
    bool needNormal = key.lighting != 0;
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].textureKind && (key.stages[i].texGen == 1 || key.stages[i].texGen == 3))
            needNormal = true;
    if (needNormal && !key.pretransformed)
    {
        if (key.hasNormal)
        {
            s += "    vec3 normal = (uNormalMatrix * vec4(aNormal, 0.0)).xyz;\n";
            // A zero normal is left as it is, since normalising it would divide by zero.
            if (key.normalizeNormals)
                s += "    normal = length(normal) > 0.0 ? normalize(normal) : normal;\n";
        }
        else
        {
            // With a zero normal N dot L is 0 for each light, so only ambient and emissive light
            // remain.
            s += "    vec3 normal = vec3(0.0);\n";
        }
    }
    // An expression for the direction to the viewer, shared by specular light and reflection.
    // Without a local viewer it is constant, as if the viewer were infinitely far along -z; a
    // vertex exactly at the eye takes that value too.
    const std::string viewer = key.localViewer
                                   ? "(length(eyePos) > 0.0 ? -normalize(eyePos) : vec3(0.0, 0.0, -1.0))"
                                   : "vec3(0.0, 0.0, -1.0)";

    // Missing colours count as opaque white diffuse and zero specular, so unlit textures are
    // neither darkened nor tinted.
    const std::string vertexDiffuse = key.hasDiffuse ? "aDiffuse" : "vec4(1.0)";
    const std::string vertexSpecular = key.hasSpecular ? "aSpecular" : "vec4(0.0)";
    if (key.lighting)
    {
        s += "    vec4 matDiffuse = " + MaterialSource(key.diffuseSource, "uMaterialDiffuse") + ";\n";
        s += "    vec4 matAmbient = " + MaterialSource(key.ambientSource, "uMaterialAmbient") + ";\n";
        s += "    vec4 matSpecular = " + MaterialSource(key.specularSource, "uMaterialSpecular") + ";\n";
        s += "    vec4 matEmissive = " + MaterialSource(key.emissiveSource, "uMaterialEmissive") + ";\n";
        s += "    vec3 ambientSum = vec3(0.0);\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = "
             "vec3(0.0);\n";
        s += "    vec3 toViewer = " + viewer + ";\n";
        s += "    float power = uMaterialPower;\n";
        // One loop over the enabled lights, their kinds read from the block, so that a
        // change of lights never needs another program. Its bound is the uniform count: a
        // constant one is unrolled into eight bodies that a software rasteriser runs for every
        // vertex whatever the count, and keeps in memory for every program.
        s += "    int lightCount = min(int(uMisc.y), " + N(kShaderLights) + ");\n";
        s += "    for (int i = 0; i < lightCount; ++i) {\n";
        // Light 2 starts at entry 14, and its kind is the w of entry 20, which FillShaderUniforms
        // stores as a float.
        s += "        int kind = int(uLightData[i * 7 + 6].w);\n";
        s += "        vec3 toLight;\n        float scale = 1.0;\n";
        s += "        if (kind == " + N(static_cast<uint32_t>(LightType::Directional)) + ") {\n";
        // The stored direction points away from the light, hence the minus. Directional lights
        // keep a scale of 1 at any distance.
        s += "            toLight = -uLightData[i * 7 + 4].xyz;\n";
        s += "        } else {\n";
        s += "            vec3 offset = uLightData[i * 7 + 3].xyz - eyePos;\n";
        s += "            float dist = length(offset);\n";
        s += "            toLight = dist > 0.0 ? offset / dist : vec3(0.0, 0.0, -1.0);\n";
        // The divisor is a0 + a1 * d + a2 * d * d: with 1, 0 and 0.01 at distance 10 it is 2,
        // which halves the light. Past its range a light gives nothing, and the tiny lower bound
        // guards against three zero factors.
        s += "            float denom = uLightData[i * 7 + 5].z + uLightData[i * 7 + 5].w * dist + "
             "uLightData[i * 7 + 6].x * dist * dist;\n";
        s += "            scale = dist > uLightData[i * 7 + 5].x ? 0.0 : 1.0 / max(denom, 1e-20);\n";
        s += "            if (kind == " + N(static_cast<uint32_t>(LightType::Spot)) + ") {\n";
        // rho is the cosine of the angle off the spot's axis, so larger means nearer the centre.
        // Light is full inside the inner cone and zero outside the outer one. Between them,
        // cosines of 0.9 and 0.7 with rho at 0.8 give 0.5, which is then raised to the falloff.
        s += "                float rho = dot(-toLight, uLightData[i * 7 + 4].xyz);\n";
        s += "                float cosTheta = uLightData[i * 7 + 6].y;\n";
        s += "                float cosPhi = uLightData[i * 7 + 6].z;\n";
        s += "                float spot = rho > cosTheta ? 1.0 : (rho <= cosPhi ? 0.0 : "
             "pow(max((rho - cosPhi) / max(cosTheta - cosPhi, 1e-6), 0.0), uLightData[i * 7 + 5].y));\n";
        s += "                scale *= spot;\n";
        s += "            }\n";
        s += "        }\n";
        s += "        float nDotL = max(dot(normal, toLight), 0.0);\n";
        // Ambient light fades with distance and cone like the rest, but does not depend on the
        // surface angle.
        s += "        ambientSum += uLightData[i * 7 + 2].rgb * scale;\n";
        s += "        diffuseSum += uLightData[i * 7].rgb * (nDotL * scale);\n";
        // A surface turned away from the light gets no highlight, even if the halfway vector would
        // give one.
        s += "        if (nDotL > 0.0) {\n";
        s += "            vec3 halfway = normalize(toLight + toViewer);\n";
        s += "            float nDotH = max(dot(normal, halfway), 0.0);\n";
        // A power of zero makes the term 1, a highlight as wide as the lit side.
        s += "            float term = power > 0.0 ? (nDotH > 0.0 ? pow(nDotH, power) : 0.0) : 1.0;\n";
        s += "            specularSum += uLightData[i * 7 + 1].rgb * (term * scale);\n";
        s += "        }\n";
        s += "    }\n";
        // Colours are clamped once, after all lights are summed. Alpha comes from the diffuse
        // source alone, untouched by the lights.
        s += "    vDiffuse = clamp(vec4(matEmissive.rgb + matAmbient.rgb * (uGlobalAmbient.rgb + ambientSum) "
             "+ "
             "matDiffuse.rgb * diffuseSum, matDiffuse.a), 0.0, 1.0);\n";
        // Alpha keeps the vertex specular value, or 0 without one, and not the material's.
        s += "    vSpecular = clamp(vec4(matSpecular.rgb * specularSum, " + vertexSpecular +
             ".a), 0.0, 1.0);\n";
    }
    else
    {
        s += "    vDiffuse = " + vertexDiffuse + ";\n";
        s += "    vSpecular = " + vertexSpecular + ";\n";
    }

    for (uint32_t i = 0; i < key.stageCount; ++i)
    {
        const StageKey& st = key.stages[i];
        if (!st.textureKind)
            continue;
        const std::string t = "vTex" + N(i);
        switch (st.texGen)
        {
        case 1:
            s += "    " + t + " = vec4(normal, 1.0);\n";
            break;
        case 2:
            s += "    " + t + " = vec4(eyePos, 1.0);\n";
            break;
        case 3:
            s += "    {\n        vec3 e = " + viewer + ";\n";
            // Mirrors the viewer direction about the normal. The braces keep e local, as more than
            // one stage may use this generator.
            s += "        " + t + " = vec4(2.0 * dot(e, normal) * normal - e, 1.0);\n    }\n";
            break;
        default:
        {
            // Missing elements: the first is 1, the rest 0, so a 2D set carries the
            // translation row of a texture matrix.
            const std::string a = "aTex" + N(st.texSet);
            switch (st.texSetFloats)
            {
            case 0:
                // The vertex lacks this set, so it acts like a 2D coordinate of 0, 0.
                s += "    " + t + " = vec4(0.0, 0.0, 1.0, 0.0);\n";
                break;
            case 1:
                s += "    " + t + " = vec4(" + a + ".x, 1.0, 0.0, 0.0);\n";
                break;
            case 2:
                s += "    " + t + " = vec4(" + a + ".xy, 1.0, 0.0);\n";
                break;
            case 3:
                s += "    " + t + " = vec4(" + a + ".xyz, 1.0);\n";
                break;
            default:
                s += "    " + t + " = " + a + ";\n";
                break;
            }
        }
        }
        // The whole vec4 goes through the matrix whatever the count; beyond turning this on, the
        // count only picks the projected divisor.
        if (st.transformCount)
            s += "    " + t + " = uTextureMatrix[" + N(i) + "] * " + t + ";\n";
    }

    switch (static_cast<FogSource>(key.fogSource))
    {
    case FogSource::VertexComputed:
        // The factor is computed per vertex and interpolated. Range fog uses true distance: a
        // point at 3, 0, 4 is 5 away by range but 4 by depth.
        s += "    vFog = " + FogFactorCode(key.fogMode, key.rangeFog ? "length(eyePos)" : "abs(eyePos.z)") +
             ";\n";
        break;
    case FogSource::SpecularAlpha:
        s += "    vFog = aSpecular.a;\n";
        break;
    case FogSource::PerPixel:
        // Passes a depth, not a factor; the fragment shader applies the fog curve to it at each
        // pixel.
        s += "    vFog = eyePos.z;\n";
        break;
    default:
        break;
    }
    s += "}\n";
    return s;
}

namespace
{

// An argument as a whole vec4 (for the alpha of argument 1 in the add-colour operations).
std::string RawArg(uint8_t arg, uint32_t stage)
{
    std::string v;
    switch (arg & TextureArg::kSelectMask)
    {
    case TextureArg::kDiffuse:
        v = "vDiffuse";
        break;
    case TextureArg::kCurrent:
        // Stage 0 has no earlier result, so the current value is the diffuse colour.
        v = stage == 0 ? "vDiffuse" : "current";
        break;
    case TextureArg::kTexture:
        v = "tex" + N(stage);
        break;
    case TextureArg::kTFactor:
        v = "uTextureFactor";
        break;
    case TextureArg::kSpecular:
        v = "vSpecular";
        break;
    case TextureArg::kTemp:
        v = "temp";
        break;
    default:
        v = "vec4(1.0)";
        break;
    }
    // Replication comes before the complement: with both flags and an alpha of 0.25, each channel
    // becomes 0.75. The complement is parenthesised so that a channel suffix applies to the whole
    // of it.
    if (arg & TextureArg::kAlphaReplicate)
        v = "vec4(" + v + ".a)";
    if (arg & TextureArg::kComplement)
        v = "(vec4(1.0) - " + v + ")";
    return v;
}

// Cutting both kinds of argument here keeps vec3 and float text from mixing within one operation.
std::string ArgCode(uint8_t arg, uint32_t stage, bool alpha)
{
    const std::string v = RawArg(arg, stage);
    return alpha ? v + ".a" : v + ".rgb";
}

// One operation on three-channel (colour) or one-channel (alpha) arguments.
std::string OpCode(uint8_t op, const std::string& a1, const std::string& a2, const std::string& a0,
                   bool alpha, uint32_t stage, const std::string& rawArg1)
{
    // The expressions come back without outer parentheses and may leave the range 0 to 1; the
    // caller puts them straight inside a clamp.
    const std::string one = alpha ? "1.0" : "vec3(1.0)";
    const std::string currentAlpha = stage == 0 ? "vDiffuse.a" : "current.a";
    switch (static_cast<TextureOp>(op))
    {
    case TextureOp::SelectArg1:
        return a1;
    case TextureOp::SelectArg2:
        return a2;
    case TextureOp::Modulate:
        return a1 + " * " + a2;
    case TextureOp::Modulate2x:
        return a1 + " * " + a2 + " * 2.0";
    case TextureOp::Modulate4x:
        return a1 + " * " + a2 + " * 4.0";
    case TextureOp::Add:
        return a1 + " + " + a2;
    case TextureOp::AddSigned:
        // An argument of 0.5 is neutral: 0.75 + 0.5 - 0.5 = 0.75. Smaller values darken and larger
        // ones brighten.
        return a1 + " + " + a2 + " - 0.5";
    case TextureOp::AddSigned2x:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case TextureOp::Subtract:
        return a1 + " - " + a2;
    case TextureOp::AddSmooth:
        // Equals 1 - (1 - a1) * (1 - a2), so 0.5 and 0.5 give 0.75, and inputs within 0 to 1 do
        // not overflow.
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case TextureOp::BlendDiffuseAlpha:
        // mix starts from argument 2, so a factor of 1 gives argument 1. The other mix cases and
        // Lerp keep this order.
        return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case TextureOp::BlendTextureAlpha:
        return "mix(" + a2 + ", " + a1 + ", tex" + N(stage) + ".a)";
    case TextureOp::BlendFactorAlpha:
        return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
    case TextureOp::BlendTextureAlphaPm:
        // Argument 1 is taken as already multiplied by the texture's alpha, so only argument 2 is
        // scaled.
        return a1 + " + " + a2 + " * (1.0 - tex" + N(stage) + ".a)";
    case TextureOp::BlendCurrentAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + currentAlpha + ")";
    case TextureOp::ModulateAlphaAddColor:
        // This and the next three operations need argument 1's alpha, which a1 lost when cut to
        // rgb, hence rawArg1. In the alpha channel they pass argument 1 through.
        return alpha ? a1 : a1 + " + " + rawArg1 + ".a * " + a2;
    case TextureOp::ModulateColorAddAlpha:
        return alpha ? a1 : a1 + " * " + a2 + " + vec3(" + rawArg1 + ".a)";
    case TextureOp::ModulateInvAlphaAddColor:
        return alpha ? a1 : "(1.0 - " + rawArg1 + ".a) * " + a2 + " + " + a1;
    case TextureOp::ModulateInvColorAddAlpha:
        return alpha ? a1 : "(vec3(1.0) - " + a1 + ") * " + a2 + " + vec3(" + rawArg1 + ".a)";
    case TextureOp::MultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case TextureOp::Lerp:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case TextureOp::DotProduct3:
        // Subtracting 0.5 unpacks signed vectors: 0.5, 0.5, 1.0 dotted with itself is 0.25, and
        // times 4 gives 1.
        return alpha ? a1 : "vec3(4.0 * dot(" + a1 + " - 0.5, " + a2 + " - 0.5))";
    default:
        return a1 + " * " + one; // operations we do not generate act as arg1
    }
}

// The text refers to the integers alpha and ref, which the fragment shader declares just before
// using it. An unknown function keeps the pixel.
const char* CompareCode(uint8_t func)
{
    switch (static_cast<CompareFunc>(func))
    {
    case CompareFunc::Never:
        return "false";
    case CompareFunc::Less:
        return "alpha < ref";
    case CompareFunc::Equal:
        return "alpha == ref";
    case CompareFunc::LessEqual:
        return "alpha <= ref";
    case CompareFunc::Greater:
        return "alpha > ref";
    case CompareFunc::NotEqual:
        return "alpha != ref";
    case CompareFunc::GreaterEqual:
        return "alpha >= ref";
    default:
        return "true";
    }
}

} // namespace

// Runs the stages in order over current and temp, then adds specular, fog and the alpha test. Its
// inputs must match the vertex shader's outputs in name, type and qualifier. Only current reaches
// the output, so a last stage that writes temp does not show.
std::string GenerateFragmentShader(const ProgramKey& key)
{
    std::string s = "#version 330\n";
    s += kUniformBlock;
    const char* interp = key.flatShade ? "flat in" : "in";
    s += std::string(interp) + " vec4 vDiffuse;\n";
    s += std::string(interp) + " vec4 vSpecular;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i)
    {
        const StageKey& st = key.stages[i];
        if (!st.textureKind)
            continue;
        s += "in vec4 vTex" + N(i) + ";\n";
        s += std::string("uniform ") + (st.textureKind == 2 ? "samplerCube" : "sampler2D") + " uSampler" +
             N(i) + ";\n";
    }
    if (key.fogSource)
        s += "in float vFog;\n";
    s += "out vec4 fragColor;\n";
    s += "void main() {\n";
    // temp starts at zero, so a stage that reads it before any stage has written it gets
    // transparent black.
    s += "    vec4 current = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    for (uint32_t i = 0; i < key.stageCount; ++i)
    {
        const StageKey& st = key.stages[i];
        const std::string n = N(i);
        if (st.textureKind)
        {
            std::string coord = "vTex" + n;
            if (st.textureKind == 2)
            {
                coord = st.projected ? coord + ".xyz / " + coord + ".w" : coord + ".xyz";
                s += "    vec4 tex" + n + " = texture(uSampler" + n + ", " + coord + ");\n";
            }
            else
            {
                if (st.projected)
                {
                    // A count of 3 looks up x / z, y / z; a count of 2 looks up x / y, 1.
                    const char* divisor = st.projected == 2 ? ".y" : st.projected == 3 ? ".z" : ".w";
                    coord = coord + ".xy / " + coord + divisor;
                }
                else
                {
                    coord += ".xy";
                }
                s += "    vec4 tex" + n + " = texture(uSampler" + n + ", " + coord + ");\n";
            }
        }
        else
        {
            // A stage without a texture reads opaque white.
            s += "    vec4 tex" + n + " = vec4(1.0);\n";
        }
        const std::string color =
            OpCode(st.colorOp, ArgCode(st.colorArg[0], i, false), ArgCode(st.colorArg[1], i, false),
                   ArgCode(st.colorArg[2], i, false), false, i, RawArg(st.colorArg[0], i));
        std::string alpha;
        // Must be tested before Disable: BuildProgramKey gives dot product stages that alpha
        // operation, which would otherwise keep the old alpha.
        if (st.colorOp == static_cast<uint8_t>(TextureOp::DotProduct3))
            alpha = "stageColor.r";
        else if (st.alphaOp == static_cast<uint8_t>(TextureOp::Disable))
            alpha = i == 0 ? "vDiffuse.a" : "current.a";
        else
            alpha = OpCode(st.alphaOp, ArgCode(st.alphaArg[0], i, true), ArgCode(st.alphaArg[1], i, true),
                           ArgCode(st.alphaArg[2], i, true), true, i, RawArg(st.alphaArg[0], i));
        // The braces let each stage reuse the local names. Both values are worked out before the
        // result is written, so alpha still reads the previous stage's current; stageColor comes
        // first because a dot product's alpha reads it.
        s += "    {\n";
        s += "        vec3 stageColor = clamp(" + color + ", 0.0, 1.0);\n";
        s += "        float stageAlpha = clamp(" + alpha + ", 0.0, 1.0);\n";
        s += std::string("        ") + (st.resultToTemp ? "temp" : "current") +
             " = vec4(stageColor, stageAlpha);\n";
        s += "    }\n";
    }
    // Added after the stages, so textures do not tint the highlight, and before fog, so fog covers
    // it. Alpha is untouched.
    if (key.specularAdd)
        s += "    current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    switch (static_cast<FogSource>(key.fogSource))
    {
    case FogSource::VertexComputed:
    case FogSource::SpecularAlpha:
        // A factor of 1 leaves the pixel alone and 0 gives pure fog colour; alpha does not fade.
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(vFog, 0.0, 1.0));\n";
        break;
    case FogSource::PerPixel:
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, " + FogFactorCode(key.fogMode, "abs(vFog)") +
             ");\n";
        break;
    default:
        break;
    }
    if (key.alphaFunc)
    {
        // The test compares 8-bit values, as the reference is given.
        s += "    {\n        int alpha = int(floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5));\n";
        // An alpha of 0.5 became floor(127.5 + 0.5) = 128 above, so it passes GreaterEqual against
        // a reference of 128.
        s += "        int ref = int(uFogParams.w);\n";
        s += std::string("        if (!(") + CompareCode(key.alphaFunc) + ")) discard;\n    }\n";
    }
    s += "    fragColor = current;\n";
    s += "}\n";
    return s;
}

// ---------------------------------------------------------------------------------------

void FillShaderUniforms(const DeviceState& state, ShaderUniforms& u)
{
    // Clears the light slots and misc elements that are not set below. World, normal, material and
    // texture factor values are filled by the functions further down.
    std::memset(&u, 0, sizeof u);
    CopyMatrix(u.projection, state.projection);
    for (uint32_t i = 0; i < kShaderStages; ++i)
        CopyMatrix(u.textureMatrix[i], state.textureTransforms[i]);
    CopyArgb(u.globalAmbient, RS(state, RenderState::Ambient));
    CopyArgb(u.fogColor, RS(state, RenderState::FogColor));
    // Float settings are kept as integers among the render states and converted here. The shaders
    // read start, end, density and alpha reference as x, y, z and w.
    u.fogParams[0] = StateValueToFloat(RS(state, RenderState::FogStart));
    u.fogParams[1] = StateValueToFloat(RS(state, RenderState::FogEnd));
    u.fogParams[2] = StateValueToFloat(RS(state, RenderState::FogDensity));
    u.fogParams[3] = static_cast<float>(RS(state, RenderState::AlphaRef) & 0xFFu);
    u.viewport[0] = static_cast<float>(state.viewport.x);
    u.viewport[1] = static_cast<float>(state.viewport.y);
    // An empty viewport counts as one pixel, because the vertex shader divides by width and
    // height.
    u.viewport[2] = static_cast<float>(state.viewport.width ? state.viewport.width : 1);
    u.viewport[3] = static_cast<float>(state.viewport.height ? state.viewport.height : 1);
    for (uint32_t i = 0; i < kShaderClipPlanes; ++i)
        for (int c = 0; c < 4; ++c)
            u.clipPlanes[i][c] = state.clipPlanes[i][static_cast<size_t>(c)];
    uint32_t count = 0;
    // Enabled lights are packed without gaps: if lights 1 and 4 are on, they fill slots 0 and 1.
    // Once the slots are full, lights with higher indices are left out.
    for (size_t i = 0; i < state.lightEnabled.size() && count < kShaderLights; ++i)
    {
        if (!state.lightEnabled[i])
            continue;
        const DeviceLight& light = state.lights[i];
        ShaderLight& out = u.lights[count++];
        CopyColor(out.diffuse, light.diffuse);
        CopyColor(out.specular, light.specular);
        CopyColor(out.ambient, light.ambient);
        // The view matrix alone takes lights to eye space, where the shader has its positions and
        // normals. A direction without length stays zero, as normalising it would divide by zero.
        const Vec3 position = Vec3TransformCoord(light.position, state.view);
        Vec3 direction = Vec3TransformNormal(light.direction, state.view);
        if (Vec3Length(direction) > 0.0f)
            direction = Vec3Normalize(direction);
        out.position[0] = position.x;
        out.position[1] = position.y;
        out.position[2] = position.z;
        out.position[3] = 1.0f;
        out.direction[0] = direction.x;
        out.direction[1] = direction.y;
        out.direction[2] = direction.z;
        out.params0[0] = light.range;
        out.params0[1] = light.falloff;
        out.params0[2] = light.attenuation0;
        out.params0[3] = light.attenuation1;
        out.params1[0] = light.attenuation2;
        // The shader compares cosines of half angles, so a full cone of 60 degrees is stored as
        // cos(30 degrees), about 0.866.
        out.params1[1] = std::cos(light.theta * 0.5f);
        out.params1[2] = std::cos(light.phi * 0.5f);
        out.params1[3] = static_cast<float>(static_cast<uint32_t>(light.type));
    }
    // The vertex shader reads this as uMisc.y to bound its light loop.
    u.misc[1] = static_cast<float>(count);
}

// Follows the vertex shader's own conditions for using uNormalMatrix. The two must stay in step,
// or a caller relying on this could leave an old matrix in a program that reads it.
bool ProgramReadsNormalMatrix(const ProgramKey& key)
{
    if (key.pretransformed || !key.hasNormal)
        return false;
    if (key.lighting)
        return true;
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].textureKind && (key.stages[i].texGen == 1 || key.stages[i].texGen == 3))
            return true;
    return false;
}

// World comes first in the product, so positions pass through world and then view.
void FillWorldView(const DeviceState& state, float worldView[16])
{
    CopyMatrix(worldView, MatrixMultiply(state.world, state.view));
}

// Expects the array FillWorldView filled. A scale of 2 along x halves the x of a normal, which
// keeps it at right angles to the stretched surface; the plain matrix would tilt it.
void FillNormalMatrix(const float worldView[16], float normalMatrix[16])
{
    Matrix m;
    std::memcpy(m.m, worldView, sizeof m.m);
    // Normals go through the inverse transpose, so scaled and skewed matrices light right.
    CopyMatrix(normalMatrix, MatrixTranspose(MatrixInverse(m)));
}

void FillTextureFactor(const DeviceState& state, float factor[4])
{
    CopyArgb(factor, RS(state, RenderState::TextureFactor));
}

// Values are copied without clamping; the vertex shader clamps the finished light sums instead.
void FillMaterialValues(const DeviceState& state, ShaderMaterialValues& out)
{
    CopyColor(out.diffuse, state.material.diffuse);
    CopyColor(out.ambient, state.material.ambient);
    CopyColor(out.specular, state.material.specular);
    CopyColor(out.emissive, state.material.emissive);
    out.power = state.material.power;
}
