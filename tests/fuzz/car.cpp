// Fuzz target of the car file reader: any text is a car design or is refused with one error;
// never an exception, a crash, a leak or a hang. A design it takes holds finite numbers.
#include "game/cars/CarDesign.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::QuietLog(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto design = game::CarDesign::Parse(text, "Cars/Fuzz.car.json", 1);
    if (design) {
        const auto& d = *design;
        for (float v : {d.length, d.width, d.mass, d.centerOfMass.x, d.centerOfMass.y, d.centerOfMass.z, d.paint.r,
                        d.paint.g, d.paint.b, d.paint.a, d.trim.r, d.trim.g, d.trim.b, d.trim.a})
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
