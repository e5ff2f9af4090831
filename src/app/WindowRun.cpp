#include "WindowRun.h"

#include <cstdio>

namespace app {

int RunWindowed(const AppOptions& /*options*/) {
    std::fprintf(stderr, "ridgeback: this build has no window driver yet; run with --headless\n");
    return 1;
}

}  // namespace app
