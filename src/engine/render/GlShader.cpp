/*
 * Compiles a vertex and a fragment stage, links them into one program and caches uniform locations
 * by name. Build drops the previous program and its cache before it starts, so after a failure the
 * object holds program 0 and the error text. Uniform then answers from the cache and asks GL only
 * for names it has not met since the last Build.
 */
#include "engine/render/GlShader.h"

#include <epoxy/gl.h>
#include "engine/core/Debug.h"

namespace engine {

namespace {

// The driver's message for a shader stage or (with `program`) a program that failed.
std::string InfoLog(GLuint id, bool program) {
    GLint len = 0;
    if (program)
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
    // The length GL reports includes the closing null; a length of 0 still gets one byte, which
    // yields an empty string.
    std::string log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    if (program)
        glGetProgramInfoLog(id, len, nullptr, log.data());
    else
        glGetShaderInfoLog(id, len, nullptr, log.data());
    return std::string(log.c_str());
}

// Returns 0 and fills `error` when the stage does not compile.
GLuint CompileStage(GLenum stage, std::string_view version, std::string_view source, std::string& error) {
    // GLSL wants #version ahead of everything else, so the line is joined in front of the source.
    const std::string text = std::string(version) + "\n" + std::string(source);
    const char* ptr = text.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &ptr, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + InfoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlShader::~GlShader() {
    if (m_program != 0) glDeleteProgram(m_program);
}

std::string_view GlShader::VersionLine(Dialect dialect) {
    return dialect == Dialect::GlslEs300 ? "#version 300 es" : "#version 330 core";
}

bool GlShader::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                     Dialect dialect) {
    m_error.clear();
    // Locations belong to one linked program, so the old ones must not outlive it.
    m_uniforms.clear();
    if (m_program != 0) {
        glDeleteProgram(m_program);
        m_program = 0;
    }
    const std::string_view version = VersionLine(dialect);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, version, vertexSource, m_error);
    // Compiled even when the vertex stage failed, so one error text can carry both messages.
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, version, fragmentSource, m_error);
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        Debug::LogError("Renderer: shader '{}' ({}) does not compile: {}", name, version, m_error);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program, also when
    // linking failed.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        m_error = "link: " + InfoLog(p, true);
        glDeleteProgram(p);
        Debug::LogError("Renderer: shader '{}' ({}) does not link: {}", name, version, m_error);
        return false;
    }
    m_program = p;
    return true;
}

int GlShader::Uniform(const char* name) {
    auto it = m_uniforms.find(std::string_view(name));
    if (it != m_uniforms.end()) return it->second;
    const int loc = m_program != 0 ? glGetUniformLocation(m_program, name) : -1;
    // A missing name is stored as -1 too, so it is looked up only once.
    m_uniforms.emplace(name, loc);
    return loc;
}

}  // namespace engine
