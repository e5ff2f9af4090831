#pragma once
// GlShader: one OpenGL program built from a vertex and a fragment source written in the common
// subset of GLSL 3.30 core and GLSL ES 3.00. The sources carry no #version line; Build() puts the
// right one in front, so the same text runs on desktop OpenGL 3.3 and on OpenGL ES 3.0.
// Needs a current GL context.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class GlShader {
public:
    enum class Dialect { Glsl330, GlslEs300 };

    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// The first line a source gets for the dialect ("#version 330 core" / "#version 300 es").
    static std::string_view VersionLine(Dialect dialect);
    /// Compiles and links; on failure logs the compiler's message with `name` and returns false.
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               Dialect dialect = Dialect::Glsl330);
    /// Compile and link messages of the last failed Build (empty after a success).
    const std::string& error() const { return m_error; }

    unsigned program() const { return m_program; }
    /// Uniform location, looked up once and kept; -1 when the program has no such uniform. A
    /// known name is found without building a string (no allocation per draw).
    int Uniform(const char* name);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    unsigned m_program = 0;
    std::string m_error;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_uniforms;
};

}  // namespace engine
