#pragma once
// Small pieces the fuzz targets share: quiet logging (every refused input logs an error line, far
// too slow to print a million times) and a private temporary directory for readers that take a
// path.
#include "engine/core/Debug.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzing {

/// Logging off, unless RB_FUZZ_LOG is set (to see why a replayed input is refused).
inline void QuietLog() {
    const char* keep = std::getenv("RB_FUZZ_LOG");
    if (keep == nullptr || keep[0] == '\0') engine::Debug::SetLevel("off");
}

/// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    explicit TempDir(const std::string& what) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("rb-fuzz-" + what + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Writes `size` bytes to `file`, replacing it; aborts when that fails (the run would test nothing).
inline void WriteFile(const std::filesystem::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
}

}  // namespace fuzzing
