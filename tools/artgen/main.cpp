// ridgeback-artgen: draws the game's pictures (car paint, paint and tyre swatches, tyre and paint
// materials, HUD and menu pictures, loading and promotion pictures, the icon) into a content
// directory.
//
//   ridgeback-artgen OUT_DIR [FONT_FILE]

#include "Canvas.h"
#include "Pictures.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: ridgeback-artgen OUT_DIR [FONT_FILE]\n";
        return 2;
    }
    if (argc == 3) artgen::Canvas::SetFontFile(argv[2]);
    try {
        artgen::WritePaintAndTyres(argv[1]);
        artgen::WriteHud(argv[1]);
        artgen::WritePosters(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "ridgeback-artgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
