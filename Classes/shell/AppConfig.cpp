/*
 * Validates configuration values from a JSON file and from command-line options, and publishes the
 * result as one process-wide AppConfig guarded by a mutex. Each setting is a row of kSettings: a
 * name, a kind that picks the check in apply, and a pointer to the string member it fills. load
 * builds a fresh default config, applies the file and then the options, so the options win. It
 * logs describe() and swaps the result in, and current hands out copies. A rejected value is
 * logged by its source only and leaves the earlier value in place.
 */
#include "shell/AppConfig.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/Value.h"
#include "net/Json.h"

namespace {

// Guards stored(). Readers get copies, so no reference to the shared object leaves this file.
std::mutex configMutex;

// A function-local static, built on first use.
AppConfig& stored() {
    static AppConfig config;
    return config;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// An absolute http(s) URL with a host, without blanks or control characters,
// and without a query or fragment that would swallow the paths appended to it.
bool isHttpURL(const std::string& text) {
    std::size_t hostStart;
    if (startsWithNoCase(text, "http://")) {
        hostStart = 7;
    } else if (startsWithNoCase(text, "https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= text.size() || text[hostStart] == '/' || text[hostStart] == ':') return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes at or below 0x20 cover the space and every control character. Bytes above 0x7F
        // pass.
        if (c <= 0x20 || c == 0x7F || c == '?' || c == '#') return false;
    }
    return true;
}

bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isShareKey(const std::string& text) {
    // Exactly twelve of 0 to 9 and a to f; upper-case hex is rejected.
    if (text.size() != 12) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool isPlainText(const std::string& text) {
    if (text.empty()) return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Tabs and line breaks are rejected as well as other control characters.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// "LON,LAT" in decimal degrees, within the ranges of a longitude and a latitude.
std::optional<std::pair<double, double>> degreesOf(const std::string& text) {
    // Only the first comma splits the text. "1,2,3" leaves "2,3" as the latitude, and that part
    // fails the end check.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    double value[2];
    const std::string part[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const char* first = part[i].data();
        const char* last = first + part[i].size();
        // from_chars ignores the locale. It accepts no leading "+" or blank, so "+120,31" and "
        // 120,31" fail.
        const auto [end, ec] = std::from_chars(first, last, value[i]);
        if (part[i].empty() || ec != std::errc() || end != last || !std::isfinite(value[i])) return std::nullopt;
    }
    // "181,0" is rejected; "-180,90" passes.
    if (std::fabs(value[0]) > 180 || std::fabs(value[1]) > 90) return std::nullopt;
    return std::pair{value[0], value[1]};
}

// Digits that fit a signed 32-bit region id.
bool isRegionId(const std::string& text) { return isDigits(text) && text.size() <= 9; }

enum class Kind { Base, URL, CityCode, ShareKey, Secret, Text, Point, RegionId };

struct Setting {
    const char* name;  // the option without "--", and the file key
    Kind kind;
    std::string AppConfig::* field;
    // When false, the setting comes only from the file.
    bool option;  // also settable on the command line
};

const Setting kSettings[] = {
    {"main-base", Kind::Base, &AppConfig::mainBase, true},
    {"plan-base", Kind::Base, &AppConfig::planBase, true},
    {"coordinate-base", Kind::Base, &AppConfig::coordinateBase, true},
    {"advert-base", Kind::Base, &AppConfig::advertBase, true},
    {"map-base", Kind::Base, &AppConfig::mapBase, true},
    {"city-code", Kind::CityCode, &AppConfig::cityCode, true},
    {"map-center", Kind::Point, &AppConfig::mapCenter, true},
    {"map-region", Kind::RegionId, &AppConfig::mapRegion, true},
    {"share-key", Kind::ShareKey, &AppConfig::shareKey, true},
    {"speech-key", Kind::Secret, &AppConfig::speechKey, true},
    {"speech-secret", Kind::Secret, &AppConfig::speechSecret, true},
    {"version", Kind::Text, &AppConfig::version, false},
    {"display-name", Kind::Text, &AppConfig::displayName, false},
    {"product-url", Kind::URL, &AppConfig::productURL, false},
    {"article-list-url", Kind::URL, &AppConfig::articleListURL, true},
    {"article-fields", Kind::Text, &AppConfig::articleFields, true},
    {"article-page-url", Kind::URL, &AppConfig::articlePageURL, true},
};

// When fromCommandLine is true, file-only rows are skipped, so "--version" is no setting here and
// stays with the other argument readers.
const Setting* findSetting(std::string_view name, bool fromCommandLine) {
    for (const auto& setting : kSettings) {
        if (name == setting.name && (setting.option || !fromCommandLine)) return &setting;
    }
    return nullptr;
}

// Applies one value; on rejection logs the source ("--main-base" or
// "config.json: main-base") and never the value itself.
void apply(AppConfig& config, const Setting& setting, std::string value, const std::string& source) {
    bool valid = false;
    const char* expected = "";
    switch (setting.kind) {
    case Kind::Base:
        valid = isHttpURL(value);
        expected = "an absolute http:// or https:// URL";
        if (valid && value.back() != '/') value += '/';
        break;
    case Kind::URL:
        valid = isHttpURL(value);
        expected = "an absolute http:// or https:// URL";
        break;
    case Kind::CityCode:
        valid = isDigits(value);
        expected = "a number";
        break;
    case Kind::Point:
        valid = degreesOf(value).has_value();
        expected = "LON,LAT in decimal degrees";
        break;
    case Kind::RegionId:
        valid = isRegionId(value);
        expected = "a number of at most 9 digits";
        break;
    case Kind::ShareKey:
        valid = isShareKey(value);
        expected = "12 lower-case hexadecimal digits";
        break;
    case Kind::Secret:
    case Kind::Text:
        valid = isPlainText(value);
        expected = "a non-empty text";
        break;
    }
    if (!valid) {
        // The log names the source and what was expected, never the value, so a bad key is not
        // written out.
        foundation::log("AppConfig: " + source + " rejected, expected " + expected + "; the previous value stays");
        return;
    }
    // The member changes only after the check has passed.
    config.*setting.field = std::move(value);
}

void applyFile(AppConfig& config, const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(folder) / "config.json";
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, is passed over silently and the
    // defaults stay.
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        foundation::log("AppConfig: config.json cannot be read; defaults kept");
        return;
    }
    const auto parsed = net::parseJson(text.str());
    if (!parsed || !parsed->isDictionary()) {
        foundation::log("AppConfig: config.json is not a JSON object; defaults kept");
        return;
    }
    // Each key is looked up in the full table, file-only rows included. Unknown keys are logged
    // and skipped without stopping the rest.
    for (const auto& [key, value] : parsed->dictionaryItems()) {
        const Setting* setting = findSetting(key, false);
        const std::string source = "config.json: " + key;
        if (!setting) {
            foundation::log("AppConfig: " + source + " is not a known setting");
            continue;
        }
        if (value.isText()) {
            apply(config, *setting, value.stringValue(), source);
        } else if ((setting->kind == Kind::CityCode || setting->kind == Kind::RegionId) && value.isInteger()) {
            apply(config, *setting, value.description(), source);
        } else {
            foundation::log("AppConfig: " + source + " rejected, expected a text; the previous value stays");
        }
    }
}

void applyOptions(AppConfig& config, const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        // Arguments that do not start with "--" belong to others and are ignored.
        if (arg.rfind("--", 0) != 0) continue;
        const std::size_t equals = arg.find('=');
        // "--city-code=320500" gives the name "city-code". Without an "=", the whole rest is the
        // name.
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const Setting* setting = findSetting(name, true);
        if (!setting) continue;  // another part of the program's option
        if (equals == std::string::npos) {
            foundation::log("AppConfig: --" + name + " rejected, it needs a value (--" + name + "=...)");
            continue;
        }
        // An empty value, as in "--main-base=", reaches apply and is rejected there with a log
        // line.
        apply(config, *setting, arg.substr(equals + 1), "--" + name);
    }
}

}  // namespace

mapkit::MapPoint AppConfig::mapCenterPoint() const {
    const auto degrees = degreesOf(mapCenter);
    // An invalid centre gives a default-constructed map point.
    return degrees ? mapkit::MapPoint::fromDegrees(degrees->first, degrees->second) : mapkit::MapPoint{};
}

// An invalid region gives 0.
int AppConfig::mapRegionId() const { return isRegionId(mapRegion) ? std::stoi(mapRegion) : 0; }

AppConfig AppConfig::current() {
    std::lock_guard lock(configMutex);
    // The copy is made under the lock, so it never mixes two loads.
    return stored();
}

void AppConfig::load(const std::string& folder, const std::vector<std::string>& args) {
    AppConfig config;
    applyFile(config, folder);
    // Options come after the file so they override it.
    applyOptions(config, args);
    foundation::log("AppConfig: " + config.describe());
    // Reading, checking and logging happen outside the lock; only the swap holds it.
    std::lock_guard lock(configMutex);
    stored() = std::move(config);
}

void AppConfig::reset() {
    std::lock_guard lock(configMutex);
    stored() = AppConfig();
}

std::string AppConfig::describe() const {
    // The three keys always print as "(set)", whatever they hold.
    return "main-base=" + mainBase + " plan-base=" + planBase + " coordinate-base=" + coordinateBase +
           " advert-base=" + advertBase + " map-base=" + mapBase + " city-code=" + cityCode +
           " map-center=" + mapCenter + " map-region=" + mapRegion +
           " share-key=(set) speech-key=(set) speech-secret=(set) version=" + version + " display-name=" +
           displayName + " product-url=" + productURL + " article-list-url=" + articleListURL +
           " article-fields=" + articleFields + " article-page-url=" + articlePageURL;
}

std::vector<std::pair<std::string, std::string>> AppConfig::articleFieldPairs() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // The "<=" lets the piece after the last "&" be read; start then moves past the end to finish.
    // "a=1&&b=x=y" gives ("a", "1") and ("b", "x=y"), skipping the empty middle piece and
    // splitting each pair at its first "=".
    while (start <= articleFields.size()) {
        const auto amp = articleFields.find('&', start);
        const std::string pair =
            articleFields.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        start = amp == std::string::npos ? articleFields.size() + 1 : amp + 1;
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        if (equals == std::string::npos) {
            out.emplace_back(pair, "");
        } else {
            out.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
    }
    return out;
}
