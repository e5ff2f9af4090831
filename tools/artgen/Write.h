#pragma once
// Writing the generated files under the content root (folders made as needed).

#include "Canvas.h"

#include <string>

namespace artgen {

/// Writes `canvas` as <out>/<path>.png; throws std::runtime_error on failure.
void Save(const Canvas& canvas, const std::string& out, const std::string& path);
/// Writes a text file <out>/<file>; throws on failure.
void WriteText(const std::string& out, const std::string& file, const std::string& text);
/// "[r, g, b, a]" with three decimals.
std::string ColourJson(const Rgba& c);

}  // namespace artgen
