/*
 * Turns the command line into ProgramOptions and rider-script text into lists of ScriptStep.
 * parseOptions walks every argument once, setting flags and paths, and appends the steps of each
 * --script and --script-file in the order given. parseScript splits on ';' and parseScriptLines
 * splits on lines; both hand each item to parseStep, which checks the verb and its argument and
 * fills the numbers of point steps through numbersOf. The first bad item ends the whole parse with
 * nothing returned and a message left in the caller's error string. Every argument is also kept in
 * appArguments for the app's configuration.
 */
#include "ProgramOptions.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string defaultRoot() {
    // Tries XDG_DATA_HOME first, then HOME, then a folder relative to the working directory. A
    // variable set to "" counts as unset, so HOME="" with no XDG_DATA_HOME gives ".kelanbus".
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/kelanbus";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kelanbus";
    return ".kelanbus";
}

// rfind with start position 0 can only match at position 0, so this is a prefix test.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

std::string usage() {
    // The server, key, map and article options listed last are not read by parseOptions; they
    // reach the configuration through appArguments.
    return "usage: kelanbus [options]\n"
           "  --root=DIR          the app's folder (default: ~/.local/share/kelanbus)\n"
           "  --resources=DIR     the images, sounds and texts (default: the built-in folder)\n"
           "  --headless          no window; run the script, then end\n"
           "  --script=STEPS      rider actions separated by ';':\n"
           "                        wait:SECONDS           wait on the app's clock\n"
           "                        tapTag:TAG             tap the shown view with that tag\n"
           "                        tapTitle:TITLE         tap the shown button with that title\n"
           "                        tapText:TEXT           tap the shown label or button showing TEXT (topmost)\n"
           "                        tapAt:X,Y              tap a window point\n"
           "                        drag:X1,Y1,X2,Y2[,S]   drag between window points over S seconds (0.3)\n"
           "                        wheel:X,Y,NOTCHES      turn the mouse wheel over a window point (positive:\n"
           "                                               away from you, which zooms a map in)\n"
           "                        back                   tap the top page's back button\n"
           "                        open:CLASS             push the page of that class on the shown stack\n"
           "                        type:TEXT              type into the field that has the keyboard\n"
           "                        key:delete, key:return press that key of the field that has the keyboard\n"
           "                        shot:FILE.png          a screenshot\n"
           "                        dump:FILE.json         the shown pages and view tree as JSON\n"
           "                        scan:FILE              show a picture to the QR scanner on screen\n"
           "                      a step that cannot be done is reported, and the program\n"
           "                      then ends with status 1\n"
           "  --script-file=FILE  the same steps, one a line; lines starting with # are comments\n"
           "  --screenshot=FILE   a screenshot after the script\n"
           "  --print-store       print the settings store of --root as JSON and end, changing nothing\n"
           "  --position=LON,LAT  the rider's position in decimal degrees (default: 120.5676,31.3062)\n"
           "  --main-base=URL --plan-base=URL --coordinate-base=URL --advert-base=URL --map-base=URL\n"
           "  --city-code=CODE --share-key=KEY --speech-key=KEY --speech-secret=KEY\n"
           "  --map-center=LON,LAT --map-region=ID  the city's map centre and the map kit's region id\n"
           "  --article-list-url=URL --article-fields=KEY=VALUE&... --article-page-url=URL\n"
           "                      the servers and keys (also read from config.json in the app's folder)\n";
}

namespace {

// Used when a drag gives four numbers instead of five.
constexpr double kDefaultDragSeconds = 0.3;
// The upper bound for wait and drag seconds (one hour).
constexpr double kMaxSeconds = 3600;
// Bounds the wheel's notches in both directions.
constexpr double kMaxWheelNotches = 100;

// Comma-separated finite numbers; nothing when any is not one.
std::optional<std::vector<double>> numbersOf(const std::string& text) {
    std::vector<double> out;
    std::size_t start = 0;
    // Using <= keeps one more pass after a trailing comma, so "1,2," yields an empty item and
    // fails. Empty text also fails, so success never returns an empty vector.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // After the last item, start moves past the end to stop the loop.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        char* endp = nullptr;
        const double d = std::strtod(item.c_str(), &endp);
        // The whole item must be consumed, so "1x" fails; "nan" and "inf" parse but fail isfinite.
        if (item.empty() || *endp != '\0' || !std::isfinite(d)) return std::nullopt;
        out.push_back(d);
    }
    return out;
}

}  // namespace

std::optional<ScriptStep> parseStep(const std::string& item, std::string& error) {
    // "back" is the only verb that needs no colon. "back:x" falls through to the unknown-step
    // error.
    if (item == "back" || item == "back:") return ScriptStep{ScriptStep::Kind::Back, "", {}};
    const auto colon = item.find(':');
    if (colon == std::string::npos) {
        error = "script step without ':' — " + item;
        return std::nullopt;
    }
    // Splits at the first colon only, so an argument may contain colons: "type:a:b" types "a:b".
    const std::string verb = item.substr(0, colon), arg = item.substr(colon + 1);
    // Kind starts as Wait and each branch overrides it. The argument is kept as written, so
    // "drag:1,2,3,4" keeps "1,2,3,4" while numbers gets five entries.
    ScriptStep step{ScriptStep::Kind::Wait, arg, {}};
    auto fail = [&](const std::string& what) -> std::optional<ScriptStep> {
        error = verb + " needs " + what + " — " + item;
        return std::nullopt;
    };
    if (verb == "wait") {
        char* endp = nullptr;
        const double seconds = std::strtod(arg.c_str(), &endp);
        // !(seconds >= 0) rejects negatives as well as NaN. The value is not stored; the runner
        // parses the argument again.
        if (arg.empty() || *endp != '\0' || !(seconds >= 0) || seconds > kMaxSeconds) return fail("seconds");
    } else if (verb == "tapTag") {
        step.kind = ScriptStep::Kind::TapTag;
        char* endp = nullptr;
        // Only checks that the whole argument is a base-10 integer: "-3" passes and "12a" fails.
        // The value is converted again by the runner.
        std::strtol(arg.c_str(), &endp, 10);
        if (arg.empty() || *endp != '\0') return fail("a number");
    } else if (verb == "tapTitle" || verb == "tapText") {
        step.kind = verb == "tapTitle" ? ScriptStep::Kind::TapTitle : ScriptStep::Kind::TapText;
        if (arg.empty()) return fail("a text");
    } else if (verb == "tapAt") {
        step.kind = ScriptStep::Kind::TapAt;
        auto n = numbersOf(arg);
        if (!n || n->size() != 2) return fail("a point X,Y");
        step.numbers = *n;
    } else if (verb == "drag") {
        step.kind = ScriptStep::Kind::Drag;
        auto n = numbersOf(arg);
        if (!n || (n->size() != 4 && n->size() != 5)) return fail("two points X1,Y1,X2,Y2 and maybe seconds");
        // After this, a drag always holds five numbers, and the runner reads index 4 without
        // checking.
        if (n->size() == 4) n->push_back(kDefaultDragSeconds);
        // Zero is allowed and means an instant drag.
        if (!((*n)[4] >= 0) || (*n)[4] > kMaxSeconds) return fail("seconds from 0 to 3600");
        step.numbers = *n;
    } else if (verb == "wheel") {
        step.kind = ScriptStep::Kind::Wheel;
        auto n = numbersOf(arg);
        if (!n || n->size() != 3) return fail("a point X,Y and notches");
        // Fractional and negative notches pass, for example -2.5; 101 fails.
        if (std::fabs((*n)[2]) > kMaxWheelNotches) return fail("notches from -100 to 100");
        step.numbers = *n;
    } else if (verb == "open") {
        step.kind = ScriptStep::Kind::Open;
        if (arg.empty()) return fail("a page class");
    } else if (verb == "type") {
        // Any text is accepted, even empty.
        step.kind = ScriptStep::Kind::Type;
    } else if (verb == "key") {
        step.kind = ScriptStep::Kind::Key;
        // Only these two exact lowercase words are accepted.
        if (arg != "delete" && arg != "return") return fail("delete or return");
    } else if (verb == "scan") {
        step.kind = ScriptStep::Kind::Scan;
        if (arg.empty()) return fail("a picture file");
    } else if (verb == "shot" || verb == "dump") {
        step.kind = verb == "shot" ? ScriptStep::Kind::Shot : ScriptStep::Kind::Dump;
        if (arg.empty()) return fail("a file name");
    } else {
        error = "unknown script step — " + item;
        return std::nullopt;
    }
    return step;
}

// Empty items are skipped, so "wait:1;;shot:a.png;" gives two steps. A ';' cannot appear inside an
// argument: "type:a;b" becomes "type:a" followed by the unknown step "b".
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find(';', start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (item.empty()) continue;
        auto step = parseStep(item, error);
        if (!step) return std::nullopt;
        steps.push_back(*step);
    }
    return steps;
}

std::optional<std::vector<ScriptStep>> parseScriptLines(const std::string& text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    // Counts every line, including skipped ones, so reported numbers match the file's own lines.
    for (int number = 1; std::getline(in, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        // Blank lines are skipped, and so are lines whose first non-blank character is '#'.
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(" \t\r");
        // Trims spaces, tabs and CR at both ends, so CRLF files work. Trailing spaces of a type
        // text are lost as well.
        auto step = parseStep(line.substr(first, last - first + 1), error);
        if (!step) {
            error = "line " + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

// A later --root, --resources, --screenshot or --position overrides an earlier one, while script
// steps accumulate. --help does not stop parsing, so a bad argument after it still fails.
std::optional<ProgramOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    ProgramOptions o;
    o.root = defaultRoot();
    o.appArguments = args;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (startsWith(a, "--root=")) {
            // The offsets passed to substr here and below are the lengths of each option's prefix,
            // "=" included.
            o.root = a.substr(7);
        } else if (startsWith(a, "--resources=")) {
            o.resources = a.substr(12);
        } else if (startsWith(a, "--screenshot=")) {
            o.screenshot = a.substr(13);
        } else if (startsWith(a, "--position=")) {
            auto n = numbersOf(a.substr(11));
            // Longitude must lie within ±180 and latitude within ±90.
            if (!n || n->size() != 2 || std::fabs((*n)[0]) > 180 || std::fabs((*n)[1]) > 90) {
                error = "--position needs LON,LAT in decimal degrees — " + a;
                return std::nullopt;
            }
            o.longitude = (*n)[0];
            o.latitude = (*n)[1];
        } else if (a == "--print-store") {
            o.printStore = true;
        } else if (startsWith(a, "--script=")) {
            auto steps = parseScript(a.substr(9), error);
            if (!steps) return std::nullopt;
            o.script.insert(o.script.end(), steps->begin(), steps->end());
        } else if (startsWith(a, "--script-file=")) {
            const std::string file = a.substr(14);
            // Read unchanged; CRs are then trimmed line by line in parseScriptLines.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            if (!in) {
                error = "cannot read the script file " + file;
                return std::nullopt;
            }
            text << in.rdbuf();  // an empty file gives no steps
            auto steps = parseScriptLines(text.str(), error);
            if (!steps) {
                error = file + ", " + error;
                return std::nullopt;
            }
            o.script.insert(o.script.end(), steps->begin(), steps->end());
        }
        // Anything else belongs to the app's configuration, which reports what it cannot use.
    }
    // Checked after the loop, so "--root=" given anywhere leaves an empty root and fails.
    if (o.root.empty()) {
        error = "--root needs a folder";
        return std::nullopt;
    }
    return o;
}
