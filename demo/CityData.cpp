/*
 * Loads the data folder into one CityData, one file at a time, through small checkers that throw
 * DataError with the file's name in front of the message. The order of the blocks matters.
 * Stations come before lines, so that lines can look up their station ids in stopById_, which is
 * filled early. Lines come before news, so that notices can check the route and station ids they
 * name. Pictures come before the news, charter and advert checks, and documents come before the
 * check of the version URL. At the end index() builds every lookup table again from the final
 * vectors.
 */
#include "CityData.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Schedule.h"

namespace demo {

namespace {

// Parses with exceptions turned off, so bad JSON comes back as a discarded value and is turned
// into a DataError rather than a parse exception.
Json readFile(const std::filesystem::path& folder, const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) throw DataError(name + ": cannot be read in " + folder.string());
    std::stringstream text;
    text << in.rdbuf();
    Json value = Json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) throw DataError(name + ": not valid JSON");
    return value;
}

// Being noreturn lets callers such as identifier() end on a call to fail() with no return
// statement after it.
[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw DataError(file + ": " + what);
}

// The bytes of an offline map file, named by a path below the data folder.
std::string mapFileBytes(const std::filesystem::path& folder, const std::string& relative, const std::string& file) {
    // Accepts only a non-empty relative path with no ".." part: "mapdata/city.map" passes, while
    // "../x" and "/etc/x" fail. The bytes are then read whole at load time.
    const std::filesystem::path path(relative);
    const bool inside = !relative.empty() && path.is_relative() &&
                        std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
    if (!inside) fail(file, "a map file must lie below the data folder: " + relative);
    std::ifstream in(folder / path, std::ios::binary);
    if (!in) fail(file, "the map file " + relative + " cannot be read");
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string out = bytes.str();
    // The upper bound is 64 << 20 = 67108864 bytes (64 MiB).
    if (out.empty() || out.size() > (std::size_t(64) << 20)) fail(file, "the map file " + relative + " is empty or too large");
    return out;
}

// A value that is not an object gets the same "missing" message as an object without the key.
const Json& member(const Json& object, const char* key, const std::string& file) {
    if (!object.is_object() || !object.contains(key)) fail(file, std::string("missing \"") + key + "\"");
    return object.at(key);
}

std::string text(const Json& object, const char* key, const std::string& file) {
    const Json& v = member(object, key, file);
    if (!v.is_string()) fail(file, std::string("\"") + key + "\" must be a text");
    return v.get<std::string>();
}

// Identifiers may be written as texts or numbers in the files; replies use
// them as texts (or turn them back into numbers where the operator does).
std::string identifier(const Json& object, const char* key, const std::string& file) {
    const Json& v = member(object, key, file);
    // Non-negative JSON integers come back as their decimal text. Negative or fractional numbers
    // fall through to the failure below.
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        // At most 18 digits: some replies send them as JSON numbers.
        if (!s.empty() && s.size() <= 18 &&
            std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return s;
    }
    // Reached for negative or fractional numbers, other JSON types, empty texts, texts of more
    // than 18 characters, and texts with any non-digit, such as "12a".
    fail(file, std::string("\"") + key + "\" must be decimal digits (at most 18)");
}

// The range check is inclusive at both ends, and both signed and unsigned JSON integers pass the
// type check.
std::int64_t integer(const Json& object, const char* key, const std::string& file, std::int64_t low,
                     std::int64_t high) {
    const Json& v = member(object, key, file);
    if (!v.is_number_integer()) fail(file, std::string("\"") + key + "\" must be an integer");
    const auto n = v.get<std::int64_t>();
    if (n < low || n > high) fail(file, std::string("\"") + key + "\" out of range");
    return n;
}

double number(const Json& object, const char* key, const std::string& file) {
    const Json& v = member(object, key, file);
    if (!v.is_number()) fail(file, std::string("\"") + key + "\" must be a number");
    return v.get<double>();
}

const Json& array(const Json& object, const char* key, const std::string& file) {
    const Json& v = member(object, key, file);
    if (!v.is_array()) fail(file, std::string("\"") + key + "\" must be an array");
    return v;
}

// "HH:MM" to minutes after midnight.
int minutes(const Json& object, const char* key, const std::string& file) {
    const auto s = text(object, key, file);
    int h = -1, m = -1;
    if (s.size() == 5 && s[2] == ':') {
        std::from_chars(s.data(), s.data() + 2, h);
        std::from_chars(s.data() + 3, s.data() + 5, m);
    }
    if (h < 0 || h > 23 || m < 0 || m > 59) fail(file, std::string("\"") + key + "\" must be a time HH:MM");
    return h * 60 + m;
}

// Every record of a list is an object whose named fields are texts.
void requireTexts(const Json& list, std::initializer_list<const char*> keys, const std::string& file) {
    for (const auto& item : list) {
        // text() is called only for its check; its result is dropped.
        for (const char* key : keys) text(item, key, file);
    }
}

// Compares ids through identifier(), so each id must also be in digit form, and the text "7" and
// the number 7 count as the same id.
void requireUnique(const Json& list, const char* key, const std::string& file) {
    std::set<std::string> seen;
    for (const auto& item : list) {
        if (!seen.insert(identifier(item, key, file)).second) fail(file, std::string("repeated ") + key);
    }
}

}  // namespace

CityData CityData::load(const std::string& folderName) {
    const std::filesystem::path folder(folderName);
    CityData d;

    {
        const std::string f = "service.json";
        const Json s = readFile(folder, f);
        const Json& v = member(s, "Version", f);
        d.version = Json{{"EditionNum", text(v, "EditionNum", f)}, {"UrlStr", text(v, "UrlStr", f)}};
        // The hours go from -12 to 14 and are stored as seconds: 8 becomes 28800.
        d.utcOffsetSeconds = int(integer(s, "UtcOffsetHours", f, -12, 14)) * 3600;
        d.dwellSeconds = int(integer(s, "DwellSeconds", f, 1, 300));
        d.newsPageSize = int(integer(s, "NewsPageSize", f, 1, 100));
        d.lostGoodsPageSize = int(integer(s, "LostGoodsPageSize", f, 1, 100));
        d.feedbackPageSize = int(integer(s, "FeedbackPageSize", f, 1, 100));
        std::set<std::string> names;
        // Map file names must be unique; their bytes are read now and kept in memory.
        for (const auto& m : array(s, "MapFiles", f)) {
            MapFile file{text(m, "Name", f), mapFileBytes(folder, text(m, "File", f), f)};
            if (!names.insert(file.name).second) fail(f, "repeated map file " + file.name);
            d.mapFiles.push_back(std::move(file));
        }
    }

    {
        const std::string f = "stations.json";
        const Json file = readFile(folder, f);
        for (const auto& s : array(file, "Stations", f)) {
            // A memo is a text, or null where the operator has no note on the stop.
            const Json& memo = member(s, "StationMemo", f);
            if (!memo.is_null() && !memo.is_string()) fail(f, "\"StationMemo\" must be a text or null");
            Stop stop{identifier(s, "StationID", f), text(s, "StationName", f), memo, number(s, "Longitude", f),
                      number(s, "Latitude", f)};
            if (stop.name.empty()) fail(f, "station " + stop.id + " has no name");
            // A rough bounding box of 73 to 136 degrees longitude and 3 to 54 degrees latitude;
            // the nearby points below use the same box.
            if (stop.longitude < 73 || stop.longitude > 136 || stop.latitude < 3 || stop.latitude > 54)
                fail(f, "station " + stop.id + " lies outside the map");
            d.stops.push_back(std::move(stop));
        }
        // stopById_ is filled here so that the lines block can resolve station ids. index() later
        // clears it and builds it again.
        for (std::size_t i = 0; i < d.stops.size(); ++i) {
            if (!d.stopById_.emplace(d.stops[i].id, i).second) fail(f, "repeated StationID " + d.stops[i].id);
        }
    }

    {
        const std::string f = "lines.json";
        std::set<std::string> segmentIds;
        const Json file = readFile(folder, f);
        for (const auto& l : array(file, "Lines", f)) {
            Line line;
            line.routeId = identifier(l, "RouteID", f);
            // Vehicle plates are made of the RouteID (Schedule::plate).
            if (line.routeId.size() > 3 || line.routeId[0] == '0') fail(f, "RouteID must be 1 to 999");
            line.name = text(l, "RouteName", f);
            line.price = text(l, "RoutePrice", f);
            line.description = text(l, "Description", f);
            // The lower bound follows the dwell time: with DwellSeconds 20, HopSeconds must lie
            // between 30 and 600.
            line.hopSeconds = int(integer(l, "HopSeconds", f, d.dwellSeconds + 10, 600));
            const std::string where = f + " (" + line.name + ")";
            const Json& segments = array(l, "Segments", where);
            if (segments.empty() || segments.size() > 2) fail(where, "a line has one or two segments");
            for (const auto& s : segments) {
                Direction dir;
                dir.segmentId = identifier(s, "SegmentID", where);
                // SegmentIDs must be unique across all lines, not only within this line.
                if (!segmentIds.insert(dir.segmentId).second) fail(where, "repeated SegmentID " + dir.segmentId);
                dir.firstDeparture = minutes(s, "First", where);
                dir.lastDeparture = minutes(s, "Last", where);
                dir.interval = int(integer(s, "IntervalMinutes", where, 1, 240));
                std::set<std::size_t> seen;
                for (const auto& id : array(s, "Stations", where)) {
                    // Station references here must be JSON texts. A number is not looked up and
                    // fails, even though identifier() accepts numbers elsewhere.
                    const auto it = id.is_string() ? d.stopById_.find(id.get<std::string>()) : d.stopById_.end();
                    if (it == d.stopById_.end()) fail(where, "unknown station " + id.dump());
                    // A stop may appear only once in a direction, so a loop does not repeat its
                    // first stop at the end.
                    if (!seen.insert(it->second).second) fail(where, "station " + id.dump() + " called twice");
                    dir.stops.push_back(it->second);
                }
                if (dir.stops.size() < 2 || dir.stops.size() > 60) fail(where, "a direction has 2 to 60 stations");
                if (dir.lastDeparture < dir.firstDeparture) fail(where, "last departure before the first");
                // One timetable: the last bus named is one that runs.
                if ((dir.lastDeparture - dir.firstDeparture) % dir.interval != 0)
                    fail(where, "the last departure is not one of the departures every " +
                                    std::to_string(dir.interval) + " minutes from the first");
                // The day's last trip ends before midnight, so a day never
                // carries buses over from the day before.
                const int tripSeconds = int(dir.stops.size() - 1) * line.hopSeconds + d.dwellSeconds;
                if (dir.lastDeparture * 60 + tripSeconds >= 24 * 3600) fail(where, "the last trip runs past midnight");
                // Plates number a direction's vehicles below 50.
                if (Schedule::fleetSize(tripSeconds, dir.interval) > 50) fail(where, "too many buses on the road at once");
                line.directions.push_back(std::move(dir));
            }
            // The duplicate RouteID check compares the new line with the lines already kept, one
            // by one.
            if (std::any_of(d.lines.begin(), d.lines.end(), [&](const Line& x) { return x.routeId == line.routeId; }))
                fail(f, "repeated RouteID " + line.routeId);
            d.lines.push_back(std::move(line));
        }
    }

    {
        const std::string f = "news.json";
        d.news = array(readFile(folder, f), "News", f);
        requireTexts(d.news, {"ID", "Title", "Content", "ContentHtml", "RealeaseTime"}, f);
        requireUnique(d.news, "ID", f);
        for (const auto& item : d.news) {
            // A non-text value is looked up as an empty text. No id can match that, because
            // identifier() rejects empty ids, so the notice fails.
            for (const char* key : {"RouteIDs", "StationIDs"}) {
                if (!item.contains(key)) continue;
                if (!item[key].is_array()) fail(f, std::string(key) + " must be an array");
                for (const auto& value : item[key]) {
                    const std::string id = value.is_string() ? value.get<std::string>() : "";
                    const bool known = std::string(key) == "RouteIDs"
                                           ? std::any_of(d.lines.begin(), d.lines.end(),
                                                         [&](const Line& l) { return l.routeId == id; })
                                           : d.stopById_.count(id) > 0;
                    // item["ID"] is known to be a text, since requireTexts checked it above.
                    if (!known) fail(f, "notice " + item["ID"].get<std::string>() + " names unknown " + value.dump());
                }
            }
        }
    }
    {
        const std::string f = "lostgoods.json";
        // Lost-goods records are checked only for their text fields; no field must be unique.
        d.lostGoods = array(readFile(folder, f), "LostGoods", f);
        requireTexts(d.lostGoods,
                     {"GoodsName", "RouteName", "GoodsDescribe", "LostTime", "ContactPerson", "Telephone",
                      "AddressInfo", "IsGet"},
                     f);
    }
    {
        const std::string f = "feedback.json";
        d.feedback = array(readFile(folder, f), "Feedback", f);
        requireTexts(d.feedback, {"Content", "AnsContent", "QueTime", "AnsTime"}, f);
    }
    {
        // The photographs, as files of the folder "pictures": JPEG, or PNG.
        const std::string f = "pictures";
        // The error_code form means a missing folder yields no entries and sets ec, and the check
        // after the loop then reports it. A missing folder does not throw from inside the loop.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder / f, ec)) {
            const std::string name = entry.path().filename().string();
            const std::string ext = entry.path().extension().string();
            // The extension check is case-sensitive, so ".JPG" or ".jpeg" files and anything that
            // is not a regular file are skipped without notice.
            if (!entry.is_regular_file() || (ext != ".jpg" && ext != ".png")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            // A file that could not be opened leaves the input stream failed, and that is caught
            // here after the read.
            if (!in) fail(f, name + " cannot be read");
            // Keyed by file name alone; this is the key requirePicture looks up.
            d.pictures[name] = Picture{bytes.str(), ext == ".jpg" ? "image/jpeg" : "image/png"};
        }
        if (ec) fail(f, "cannot be read in " + folder.string());
    }
    {
        const std::string f = "docs.json";
        const Json file = readFile(folder, f);
        const Json& docs = member(file, "Documents", f);
        if (!docs.is_object()) fail(f, "\"Documents\" must be an object");
        for (const auto& [name, html] : docs.items()) {
            if (!html.is_string()) fail(f, "document " + name + " must be a text");
            d.documents[name] = html.get<std::string>();
        }
        // The legal notices document must exist; any other document is optional.
        if (!d.documents.count("legalnotices")) fail(f, "the legal notices (\"legalnotices\") are missing");
    }
    {
        const std::string f = "articles.json";
        const Json file = readFile(folder, f);
        d.articlesPageSize = int(integer(file, "PageSize", f, 1, 100));
        d.articles = array(file, "Articles", f);
        requireTexts(d.articles, {"ID", "Name"}, f);
        requireUnique(d.articles, "ID", f);
    }
    // The path must start with "/pictures/" and the rest must be a loaded file name:
    // "/pictures/ad-701.jpg" needs "ad-701.jpg".
    auto requirePicture = [&](const std::string& url, const std::string& f) {
        const std::string prefix = "/pictures/";
        const bool ok = url.starts_with(prefix) && d.pictures.count(url.substr(prefix.size()));
        if (!ok) fail(f, "picture " + url + " is not in the folder pictures");
    };
    // The pictures the news show are the server's own.
    for (const auto& item : d.news) {
        // Each "{{server}}/pictures/" found in the HTML is cut off at the next quote, apostrophe,
        // space or '>', or at the end of the text. The mark is dropped, so
        // src="{{server}}/pictures/start.jpg" checks "/pictures/start.jpg".
        const std::string html = item["ContentHtml"].get<std::string>();
        const std::string mark = std::string(kServerMark) + "/pictures/";
        // The search goes on from one character past the last find, so each mark is checked once.
        for (auto at = html.find(mark); at != std::string::npos; at = html.find(mark, at + 1)) {
            const auto end = html.find_first_of("\"' >", at);
            requirePicture(html.substr(at + std::strlen(kServerMark), end - at - std::strlen(kServerMark)), "news.json");
        }
    }
    // The vehicle condition pictures, named by the vehicle picture reply.
    for (int n = 1; n <= 3; ++n) requirePicture("/pictures/bus-view-" + std::to_string(n) + ".jpg", "pictures");
    {
        const std::string f = "charter.json";
        d.busTypes = array(readFile(folder, f), "BusTypes", f);
        requireTexts(d.busTypes,
                     {"Bustypeid", "Busvoltype", "Bustypepic", "Slidepic", "Buslength", "Chairenum", "Facility"}, f);
        requireUnique(d.busTypes, "Bustypeid", f);
        for (const auto& t : d.busTypes) {
            // Each bus type needs both its own picture and its slideshow picture.
            requirePicture(t["Bustypepic"].get<std::string>(), f);
            requirePicture(t["Slidepic"].get<std::string>(), f);
        }
    }
    {
        const std::string f = "adverts.json";
        const Json all = readFile(folder, f);
        d.homeAdverts = array(all, "HomePage", f);
        d.adverts = array(all, "Adverts", f);
        // adid is not among the text fields; the uniqueness check below reads it and fails when it
        // is missing.
        for (const Json* list : {&d.homeAdverts, &d.adverts}) {
            // "adid" may be a number as well (requireUnique reads it either way).
            requireTexts(*list, {"title", "imgurl", "price", "tel", "address", "longitude", "latitude", "type"}, f);
            for (const auto& a : *list) requirePicture(a["imgurl"].get<std::string>(), f);
        }
        // The two lists are joined so that an adid may not repeat across HomePage and Adverts
        // either.
        Json both = d.homeAdverts;
        both.insert(both.end(), d.adverts.begin(), d.adverts.end());
        requireUnique(both, "adid", f);
    }
    {
        const std::string f = "nearby.json";
        const Json all = readFile(folder, f);
        // Returns a copy of the value, which is null or a text, for the NearbyPoint fields.
        auto textOrNull = [&f](const Json& item, const char* key) {
            const Json& v = member(item, key, f);
            if (!v.is_null() && !v.is_string()) fail(f, std::string("\"") + key + "\" must be a text or null");
            return v;
        };
        // A null address key leaves the point's address as JSON null without reading the record.
        auto points = [&](const char* list, const char* name, const char* memo, const char* address) {
            std::vector<NearbyPoint> out;
            for (const auto& item : array(all, list, f)) {
                NearbyPoint p{text(item, name, f), textOrNull(item, memo), address ? textOrNull(item, address) : Json(),
                              number(item, "Longitude", f), number(item, "Latitude", f)};
                if (p.name.empty() || p.longitude < 73 || p.longitude > 136 || p.latitude < 3 || p.latitude > 54)
                    fail(f, std::string(list) + ": an entry has no name or lies outside the map");
                out.push_back(std::move(p));
            }
            return out;
        };
        d.icOutlets = points("ICOutlets", "ICPosName", "ICMemos", "Address");
        d.hireCycles = points("HireCycles", "HireCycleName", "HireCycleMemo", "Address");
        // Places have no address field, so their address stays null.
        d.places = points("Places", "PosName", "Memos", nullptr);
    }
    {
        // UrlStr must have the form "/docs/<name>.html" with <name> a key of docs.json:
        // "/docs/legalnotices.html" looks up "legalnotices".
        const auto& url = d.version["UrlStr"].get_ref<const std::string&>();
        const std::string prefix = "/docs/", suffix = ".html";
        if (!url.starts_with(prefix) || !url.ends_with(suffix) ||
            !d.documents.count(url.substr(prefix.size(), url.size() - prefix.size() - suffix.size())))
            fail("service.json", "UrlStr must name a document of docs.json");
    }

    // Builds all lookup tables from the final vectors. Nothing else touches the private maps after
    // load.
    d.index();
    return d;
}

void CityData::index() {
    stopById_.clear();
    lineById_.clear();
    for (std::size_t i = 0; i < stops.size(); ++i) stopById_.emplace(stops[i].id, i);
    for (std::size_t i = 0; i < lines.size(); ++i) lineById_.emplace(lines[i].routeId, i);
    // One list of calls per stop, indexed like stops. Calls go in line order, then direction, then
    // position, which is the data order callsAt promises.
    calls_.assign(stops.size(), {});
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t dir = 0; dir < lines[l].directions.size(); ++dir) {
            const auto& s = lines[l].directions[dir].stops;
            for (std::size_t pos = 0; pos < s.size(); ++pos) calls_[s[pos]].push_back(Call{l, dir, pos});
        }
    }
}

const Stop* CityData::stop(std::string_view id) const {
    // The map is keyed by std::string, so each lookup copies the id into a string.
    const auto it = stopById_.find(std::string(id));
    return it == stopById_.end() ? nullptr : &stops[it->second];
}

const Line* CityData::line(std::string_view routeId) const {
    const auto it = lineById_.find(std::string(routeId));
    return it == lineById_.end() ? nullptr : &lines[it->second];
}

std::vector<CityData::Call> CityData::callsAt(std::size_t stop) const {
    // An index past the end of stops gives an empty list rather than failing. The list is returned
    // by value.
    return stop < calls_.size() ? calls_[stop] : std::vector<Call>{};
}

}  // namespace demo
