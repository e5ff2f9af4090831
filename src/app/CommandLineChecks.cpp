/*
 * Checks on the form of an option's text, and the one place where a failed parse becomes an exit
 * code. By CLI11's contract a validator returns an empty string to accept and a message to refuse,
 * so ranges are left to the validators chained after these.
 */
#include "CommandLineChecks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

namespace app {

CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](std::string& text) {
            const char* begin = text.c_str();
            char* end = nullptr;
            const double v = std::strtod(begin, &end);
            // The whole text has to be consumed: "12x" stops at the x and is refused, and so is an
            // empty text, where end stays at begin.
            if (end == begin || *end != '\0') return "Value " + text + " is not a number";
            return std::isfinite(v) ? std::string() : "Value " + text + " is not a finite number";
        },
        "FINITE");
}

CLI::Validator WholeNumber() {
    return CLI::Validator(
        [](std::string& text) {
            std::size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
            // A lone "-" or an empty text has nothing left here, so digits starts false.
            bool digits = i < text.size();
            for (; i < text.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
            return digits ? std::string() : "Value " + text + " is not a whole number";
        },
        "INT");
}

CLI::Validator NotEmpty(const char* hint) {
    return CLI::Validator(
        [hint](std::string& text) { return text.empty() ? std::string("the value is empty; ") + hint : std::string(); },
        "NOT EMPTY");
}

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for help and version too, with exit code 0.
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help, --version
        std::cerr << "ridgeback: " << e.what() << " (see --help)\n";
        return kUsageError;
    }
}

}  // namespace app
