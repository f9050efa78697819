/*
 * Turns a program key into a linked GL program and keeps it for the next time that key comes up.
 * On a miss, Get generates both shader sources, builds them and stores the uniform locations
 * beside the program, so that draws need no lookups by name. Programs leave through Clear or
 * DropUnusedSince, after which a pointer Get returned for them must not be used. Building and
 * deleting both need the GL context current.
 */
#include "platform/gl/GlProgramCache.h"

#include "platform/core/Log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{

// Returns 0 with the log in error on failure, having deleted the shader, so the caller has nothing
// to free.
GLuint Compile(GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // Zero-filled, so the text is terminated even if the driver writes nothing; a longer log
        // is cut to fit.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// The caller owns the returned program. On failure it gets 0, and whatever was created on the way
// has been deleted.
uint32_t BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        std::string& error)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs)
        return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs)
    {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL keeps an attached shader alive until its program goes, so both can be let go here,
    // whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Deletes no GL programs, so Clear has to run first, while the context is current.
GlProgramCache::~GlProgramCache() = default;

// Forgets failed builds as well, so such a key is built and logged again on its next use.
void GlProgramCache::Clear()
{
    for (auto& entry : programs)
        if (entry.second.id)
            glDeleteProgram(entry.second.id);
    programs.clear();
}

// Returns how many entries went. With frame 100, a program last used in frame 99 goes and one used
// in 100 stays; those built ahead stay at any age. Get does not update lastUsedFrame, so its
// caller must, or programs in use will be dropped.
size_t GlProgramCache::DropUnusedSince(uint64_t frame)
{
    return std::erase_if(programs,
                         [&](const auto& entry)
                         {
                             if (entry.second.builtAhead || entry.second.lastUsedFrame >= frame)
                                 return false;
                             if (entry.second.id)
                                 glDeleteProgram(entry.second.id);
                             return true;
                         });
}

// Does not return null: a key that failed to build gives an entry with id 0, which the caller must
// check for.
GlProgram* GlProgramCache::Get(const ProgramKey& key)
{
    const auto found = programs.find(key);
    if (found != programs.end())
        return &found->second;
    std::string error;
    const std::string vertex = GenerateVertexShader(key);
    const std::string fragment = GenerateFragmentShader(key);
    GLuint program = BuildGlProgram(vertex, fragment, error);
    GlProgram entry;
    entry.id = program;
    if (program)
    {
        // A uniform the linker dropped has location -1, which the glUniform calls ignore.
        entry.worldView = glGetUniformLocation(program, "uWorldView");
        entry.normalMatrix = glGetUniformLocation(program, "uNormalMatrix");
        entry.world = glGetUniformLocation(program, "uWorld");
        entry.textureFactor = glGetUniformLocation(program, "uTextureFactor");
        entry.materialDiffuse = glGetUniformLocation(program, "uMaterialDiffuse");
        entry.materialAmbient = glGetUniformLocation(program, "uMaterialAmbient");
        entry.materialSpecular = glGetUniformLocation(program, "uMaterialSpecular");
        entry.materialEmissive = glGetUniformLocation(program, "uMaterialEmissive");
        entry.materialPower = glGetUniformLocation(program, "uMaterialPower");
        entry.readsNormalMatrix = entry.normalMatrix >= 0 && ProgramReadsNormalMatrix(key);
        entry.projection = glGetUniformLocation(program, "uProjection");
        entry.textureMatrix = glGetUniformLocation(program, "uTextureMatrix");
        entry.globalAmbient = glGetUniformLocation(program, "uGlobalAmbient");
        entry.fogColor = glGetUniformLocation(program, "uFogColor");
        entry.fogParams = glGetUniformLocation(program, "uFogParams");
        entry.viewport = glGetUniformLocation(program, "uViewport");
        entry.misc = glGetUniformLocation(program, "uMisc");
        entry.clipPlanes = glGetUniformLocation(program, "uClipPlanes");
        entry.lightData = glGetUniformLocation(program, "uLightData");
        // glUniform1i acts on the program in use. Samplers start at unit 0, so without this loop
        // each stage would read the same texture; the values stay with the program, so once is
        // enough. The program is left in use, which code that tracks the current one must allow
        // for.
        glUseProgram(program);
        for (uint32_t i = 0; i < kShaderStages; ++i)
        {
            const std::string name = "uSampler" + std::to_string(i);
            const GLint location = glGetUniformLocation(program, name.c_str());
            if (location >= 0)
                glUniform1i(location, static_cast<GLint>(i));
        }
    }
    else
    {
        // A generator fault: say so once per key, and draw nothing with it.
        lastError = error;
        LogLine("fixed-function program failed to build: " + error + "\n" + vertex + "\n" + fragment);
    }
    // Failures are stored too, which keeps a broken key from being rebuilt on each draw.
    return &programs.emplace(key, entry).first->second;
}
