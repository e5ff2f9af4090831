#pragma once
// The log (spdlog underneath) and LogCapture, which tests use to assert on exact log texts.

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    /// fmt-style: Debug::Log("Loaded {} coins", n).
    template <typename... A>
    requires(sizeof...(A) > 0) static void Log(fmt::format_string<A...> f, A&&... a) {
        Log(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <typename... A>
    requires(sizeof...(A) > 0) static void LogWarning(fmt::format_string<A...> f, A&&... a) {
        LogWarning(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <typename... A>
    requires(sizeof...(A) > 0) static void LogError(fmt::format_string<A...> f, A&&... a) {
        LogError(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    /// Lowest level written to the console: "debug", "info", "warning", "error", "off".
    /// Returns false for an unknown name.
    static bool SetLevel(std::string_view level);
    /// Makes the engine's logger spdlog's default, so direct spdlog calls are captured too
    /// (an Engine does this when it starts).
    static void Install();
};

/// While alive, records every log line (level and exact text), in addition to the console.
/// Captures nest; each sees the lines logged during its life.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    /// The lines from index `from` on (a reader that keeps its place), and how many there are.
    std::vector<Line> lines(std::size_t from) const;
    std::size_t size() const;
    /// Lines whose text is exactly `text` (at `level`, or any level).
    std::size_t Count(std::string_view text) const;
    std::size_t Count(LogLevel level, std::string_view text) const;
    /// True when some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t CountAt(LogLevel level) const;
    void Clear();

    struct Impl;  // opaque

private:
    Impl* impl_;
};

}  // namespace engine
