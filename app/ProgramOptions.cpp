#include "ProgramOptions.h"

#include <cstdlib>

namespace {

std::string defaultRoot() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/kelanbus";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kelanbus";
    return ".kelanbus";
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

std::string usage() {
    return "usage: kelanbus [options]\n"
           "  --root=DIR          the app's folder (default: ~/.local/share/kelanbus)\n"
           "  --resources=DIR     the images, sounds and texts (default: the built-in folder)\n"
           "  --headless          no window; run the script, then end\n"
           "  --script=STEPS      rider actions separated by ';':\n"
           "                      wait:SECONDS, tapTag:TAG, tapTitle:TITLE, type:TEXT, shot:FILE.png\n"
           "  --screenshot=FILE   a screenshot after the script\n"
           "  --main-base=URL --plan-base=URL --coordinate-base=URL --advert-base=URL --map-base=URL\n"
           "  --city-code=CODE --share-key=KEY --speech-key=KEY --speech-secret=KEY\n"
           "                      the servers and keys (also read from config.json in the app's folder)\n";
}

std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find(';', start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (item.empty()) continue;
        const auto colon = item.find(':');
        if (colon == std::string::npos) {
            error = "script step without ':' — " + item;
            return std::nullopt;
        }
        const std::string verb = item.substr(0, colon), arg = item.substr(colon + 1);
        ScriptStep step{ScriptStep::Kind::Wait, arg};
        if (verb == "wait") {
            char* endp = nullptr;
            const double seconds = std::strtod(arg.c_str(), &endp);
            if (arg.empty() || *endp != '\0' || !(seconds >= 0) || seconds > 3600) {
                error = "wait needs seconds — " + item;
                return std::nullopt;
            }
        } else if (verb == "tapTag") {
            step.kind = ScriptStep::Kind::TapTag;
            char* endp = nullptr;
            std::strtol(arg.c_str(), &endp, 10);
            if (arg.empty() || *endp != '\0') {
                error = "tapTag needs a number — " + item;
                return std::nullopt;
            }
        } else if (verb == "tapTitle") {
            step.kind = ScriptStep::Kind::TapTitle;
        } else if (verb == "type") {
            step.kind = ScriptStep::Kind::Type;
        } else if (verb == "shot") {
            step.kind = ScriptStep::Kind::Shot;
            if (arg.empty()) {
                error = "shot needs a file name — " + item;
                return std::nullopt;
            }
        } else {
            error = "unknown script step — " + item;
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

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
            o.root = a.substr(7);
        } else if (startsWith(a, "--resources=")) {
            o.resources = a.substr(12);
        } else if (startsWith(a, "--screenshot=")) {
            o.screenshot = a.substr(13);
        } else if (startsWith(a, "--script=")) {
            auto steps = parseScript(a.substr(9), error);
            if (!steps) return std::nullopt;
            o.script = *steps;
        }
        // Anything else belongs to the app's configuration, which reports what it cannot use.
    }
    if (o.root.empty()) {
        error = "--root needs a folder";
        return std::nullopt;
    }
    return o;
}
