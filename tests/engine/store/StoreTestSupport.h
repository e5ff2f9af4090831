#pragma once
// Small fixture pieces for the store's tests: a temporary data directory and a capture of the
// log lines the store writes.

#include "engine/core/Debug.h"

#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

/// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rb-store-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    /// Files in the directory whose name starts with `prefix`.
    std::vector<std::filesystem::path> Files(const std::string& prefix) const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
        return out;
    }

private:
    std::filesystem::path path_;
};

/// The log lines written while it lives, as "level: text".
class LogLines {
public:
    std::vector<std::string> All() const {
        std::vector<std::string> out;
        for (const auto& line : capture_.lines()) {
            const char* level = line.level == LogLevel::Error     ? "error"
                                : line.level == LogLevel::Warning ? "warning"
                                : line.level == LogLevel::Info    ? "info"
                                                                  : "debug";
            out.push_back(std::string(level) + ": " + line.text);
        }
        return out;
    }
    /// True when some line contains every one of `parts`.
    bool Has(std::initializer_list<std::string> parts) const {
        for (const auto& line : All()) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string Text() const {
        std::string out;
        for (const auto& line : All()) out += line + "\n";
        return out;
    }

private:
    LogCapture capture_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::testing
