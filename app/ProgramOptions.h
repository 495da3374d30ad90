#pragma once

// The program's command line: where the app keeps its files, whether it opens
// a window, and a scripted sequence of rider actions with screenshots.
// Options that configure the app itself (server bases, keys) are left to
// the app's configuration, which reads the same command line.

#include <optional>
#include <string>
#include <vector>

struct ScriptStep {
    enum class Kind { Wait, TapTag, TapTitle, TapText, TapAt, Drag, Wheel, Back, Open, Type, Key, Shot, Dump, Scan };
    Kind kind;
    std::string argument;  // seconds, a tag, a title or text, a class name, a key or a file name, as written
    std::vector<double> numbers;  // tapAt: x, y; drag: x1, y1, x2, y2, seconds
};

struct ProgramOptions {
    std::string root;                 // the app's folder
    std::string resources;            // "" for the built-in folder
    bool headless = false;
    std::vector<ScriptStep> script;   // --script and --script-file steps, in the order given
    std::string screenshot;           // a screenshot when the script has run
    bool help = false;
    bool printStore = false;          // print the store and end
    // The rider's position (decimal degrees) that the map kit reports: by
    // default a point in the middle of the sample city.
    double longitude = 120.5676, latitude = 31.3062;
    std::vector<std::string> appArguments;  // every argument, for the configuration
};

// Reads the command line; nothing on an error (message in error).
std::optional<ProgramOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
// "wait:2;tapTag:105;tapTitle:设置;type:1路;shot:home.png"
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string& error);
// The same steps one a line; blank lines and lines starting with '#' are skipped.
std::optional<std::vector<ScriptStep>> parseScriptLines(const std::string& text, std::string& error);
// One step: "tapText:线路查询", "drag:160,300,160,100,0.5", "back".
std::optional<ScriptStep> parseStep(const std::string& item, std::string& error);
std::string usage();
