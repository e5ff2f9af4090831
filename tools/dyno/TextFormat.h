#pragma once
// Format: printf-style text of up to three numbers, for the reports' lines, tables and labels.

#include <cstdio>
#include <string>

namespace vehicle::dyno {

inline std::string Format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

}  // namespace vehicle::dyno
