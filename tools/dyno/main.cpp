// ridgeback-dyno: engine and tire curves for car tuners.
//
//   ridgeback-dyno engine [--settings FILE.json] [--json | --csv] [--plot FILE.png]
//   ridgeback-dyno tire [--type Smooth|...] [--load N] [--settings FILE.json] [--json | --csv] [--plot FILE.png]
//   ridgeback-dyno car --settings CAR.car.json [--seconds S] [--json]

#include "CarRun.h"
#include "EngineReport.h"
#include "vehicle/settings/SettingsReader.h"
#include "TireReport.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace vehicle;
using namespace vehicle::dyno;

// Output choices of one subcommand. With neither flag set the report is printed as text, and an
// empty plot path means no chart. The parser writes into these fields, so the object must live
// until parsing is done.
struct Output {
    bool json = false;
    bool csv = false;
    std::string plot;
};

void AddOutputOptions(CLI::App& cmd, Output& out) {
    auto* json = cmd.add_flag("--json", out.json, "Print JSON");
    // Giving both flags is a parse error, so Emit never has to choose between them.
    cmd.add_flag("--csv", out.csv, "Print the curve as CSV")->excludes(json);
    cmd.add_option("--plot", out.plot, "Also draw the curves into this PNG file");
}

// True when every number in `j` is finite (nlohmann would print NaN and infinities as null).
bool AllFinite(const nlohmann::json& j) {
    // Only floating-point values can be non-finite. Arrays and objects are searched recursively,
    // and strings, booleans and integers pass.
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured())
        for (const auto& item : j)
            if (!AllFinite(item)) return false;
    return true;
}

// Works for any report type with ToJson, PrintCsv, PrintText and Plot, and returns the process
// exit code. The JSON form is checked whichever output was chosen, and before anything is printed.
template <typename Report>
int Emit(const Report& report, const Output& out) {
    // Every field lies in its range, yet a combination could still give no number: never print NaN.
    if (!AllFinite(report.ToJson())) {
        std::cerr << "ridgeback-dyno: the settings make figures that are not finite numbers; check their values\n";
        return 2;
    }
    if (out.json)
        std::cout << report.ToJson().dump(2) << "\n";
    else if (out.csv)
        report.PrintCsv(std::cout);
    else
        report.PrintText(std::cout);
    // The figures are already on standard output by now, so a failed plot changes only the exit
    // code, to 1.
    if (!out.plot.empty() && !report.Plot().WritePng(out.plot)) {
        std::cerr << "ridgeback-dyno: cannot write the plot to '" << out.plot << "'\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Declares the options of all three subcommands, parses the command line once and then runs the
// chosen one. The option variables are bound by reference and keep their initial values when an
// option is absent. Exit code 0 means success, 1 a plot that could not be written, and 2 bad
// usage, unusable settings or non-finite figures.
int main(int argc, char** argv) {
    CLI::App app{"Ridgeback dyno: engine and tire curves for car tuners"};
    // Exactly one subcommand must be given, which is why the code after the car and engine
    // branches can assume tire.
    app.require_subcommand(1);

    Output engineOut;
    std::string engineSettings;
    CLI::App* engineCmd =
        app.add_subcommand("engine", "Engine figures (idle, peak torque and power, limits) and full-throttle curves");
    engineCmd->add_option("--settings", engineSettings, "Engine settings (JSON object with the settings' field names)");
    AddOutputOptions(*engineCmd, engineOut);

    Output tireOut;
    std::string tireType;
    float load = 4000.0f;
    std::string tireSettings;
    CLI::App* tireCmd = app.add_subcommand("tire", "Tire friction curve and its characteristic points");
    tireCmd->add_option("--type", tireType, "Curve: Constant, Lineal, Smooth, Parametric or Pacejka")
        ->check(CLI::IsMember({"Constant", "Lineal", "Smooth", "Parametric", "Pacejka"}));
    tireCmd->add_option("--load", load, "Tire load (N), above 0 and at most 1e7")
        ->check(CLI::Validator(
            [](std::string& value) {
                char* end = nullptr;
                const float v = std::strtof(value.c_str(), &end);
                if (end == value.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0.0f || v > 1e7f)
                    return std::string("the load must be a number of newtons above 0 and at most 1e7, got '" + value +
                                       "'");
                return std::string();
            },
            "0 < N <= 1e7"));
    tireCmd->add_option("--settings", tireSettings, "Tire settings (JSON object with the settings' field names)");
    AddOutputOptions(*tireCmd, tireOut);

    std::string carSettings;
    float carSeconds = 60.0f;
    bool carJson = false;
    CLI::App* carCmd =
        app.add_subcommand("car", "A car file flat out on the rolling road: 0-100 km/h, quarter mile, top speed");
    carCmd->add_option("--settings", carSettings, "Car file (content/Cars/Car<c>.car.json)")->required();
    carCmd->add_option("--seconds", carSeconds, "Length of the run (s), 1..600")
        ->check(CLI::Validator(
            [](std::string& value) {
                char* end = nullptr;
                const float v = std::strtof(value.c_str(), &end);
                if (end == value.c_str() || *end != '\0' || !std::isfinite(v) || v < 1.0f || v > 600.0f)
                    return std::string("the run must last 1 to 600 seconds, got '" + value + "'");
                return std::string();
            },
            "1..600"));
    carCmd->add_flag("--json", carJson, "Print JSON");

    // Every usage error: one line and exit code 2, like a settings file that cannot be used.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a help request as an exception with exit code 0; app.exit prints the help
        // text and returns that code.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << "ridgeback-dyno: " << e.what() << " (see --help)\n";
        return 2;
    }

    // Only SettingsError is turned into a message and exit code 2 here, so code that reads
    // settings has to report its problems as that type.
    try {
        if (carCmd->parsed()) {
            // The run happens once, and either output form is made from the same figures. This
            // subcommand has no CSV or plot option, so it prints here instead of through Emit.
            const CarFigures figures = CarRun(SettingsReader::LoadFile(carSettings)).Run(carSeconds);
            if (carJson)
                std::cout << CarRun::ToJson(figures).dump(2) << "\n";
            else
                CarRun::PrintText(figures, std::cout);
            return 0;
        }
        if (engineCmd->parsed()) {
            KzCEngine engine;
            // The file is applied on top of the settings the engine was constructed with; without
            // a file those are used as they are.
            if (!engineSettings.empty())
                SettingsReader::ReadEngine(SettingsReader::LoadFile(engineSettings), *engine.settings);
            // The report keeps a reference to engine, which lives until Emit has returned.
            return Emit(EngineReport(engine), engineOut);
        }
        KzTireFriction tire;
        if (!tireSettings.empty()) SettingsReader::ReadTire(SettingsReader::LoadFile(tireSettings), tire);
        if (!tireType.empty()) {
            // Comes after the settings file so that the command line wins: a file with type
            // Pacejka and --type Smooth gives Smooth with the file's curve settings. The result
            // needs no check because IsMember has already limited the names. The curve must be
            // rebuilt, since ReadTire built it for the earlier type.
            SettingsReader::TireTypeFromName(tireType, tire.type);
            tire.SetupFrictionCurves();
        }
        return Emit(TireReport(tire, load), tireOut);
    } catch (const SettingsError& e) {
        std::cerr << "ridgeback-dyno: " << e.what() << "\n";
        return 2;
    }
}
