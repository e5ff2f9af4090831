/*
 * Writes generated pictures and text files below an output directory, making missing folders first
 * and turning a failed write into an exception that names the path.
 */
#include "Write.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace artgen {

namespace {
std::filesystem::path Prepare(const std::string& out, const std::string& file) {
    const std::filesystem::path p = std::filesystem::path(out) / file;
    // `file` may carry subfolders of its own, so the parent is taken from the joined path, not
    // from `out`.
    std::filesystem::create_directories(p.parent_path());
    return p;
}
}  // namespace

void Save(const Canvas& canvas, const std::string& out, const std::string& path) {
    const auto p = Prepare(out, path + ".png");
    if (!canvas.SavePng(p.string())) throw std::runtime_error("cannot write '" + p.string() + "'");
}

void WriteText(const std::string& out, const std::string& file, const std::string& text) {
    const auto p = Prepare(out, file);
    std::ofstream f(p, std::ios::binary);
    f << text;
    // One test covers a failed open too, since inserting into an unopened stream sets its fail
    // state.
    if (!f) throw std::runtime_error("cannot write '" + p.string() + "'");
}

std::string ColourJson(const Rgba& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.3f, %.3f, %.3f, %.3f]", c.r, c.g, c.b, c.a);
    return buf;
}

}  // namespace artgen
