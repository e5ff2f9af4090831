#pragma once
// The pictures of the game, one function per group; each writes its files under `out`
// (the content root) and throws std::runtime_error when a file cannot be written.

#include <string>

namespace artgen {

/// Car 1's paint pictures, the paint materials of cars 2 to 5, the garage's paint swatches, the
/// tyre materials and their swatches.
void WritePaintAndTyres(const std::string& out);
/// HUD and menu pictures: stars, pedals, gear and handbrake buttons, steering wheel, gauges,
/// coin, lock, buttons, panels and level buttons.
void WriteHud(const std::string& out);
/// The three loading pictures with driving tips, the three promotion pictures, the icon.
void WritePosters(const std::string& out);

}  // namespace artgen
