#pragma once

// Replies at the reply cap made from the city's own reply of a page, so that
// each page gets records of its own shape: the city's records repeated (each
// copy's texts with Chinese in them told apart by its number, identifiers,
// numbers and addresses as they were) until the reply holds 7.5 MB, below the
// 8 MB that a reply may hold. And the bare parse of such a reply by the
// library alone (nlohmann for JSON, libxml2 for XML), timed.

#include <libxml/parser.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// How big a reply is made: at the cap, with room to spare below 8 MB.
constexpr std::size_t kBigReplyBytes = 7'500'000;

struct BigReply {
    enum class Kind { Json, Xml };
    Kind kind = Kind::Json;
    std::string body;
    // The records the page should show from it (the rows of a list, the
    // markers of a map).
    std::size_t records = 0;
};

// Makes the big reply from the city's reply (throws when it cannot).
using Grow = std::function<BigReply(const std::string& cityBody)>;

namespace grow {

using Json = nlohmann::ordered_json;

inline bool hasWideCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

// A copy of a record told apart by n: every text with Chinese in it ends in n.
inline Json numbered(Json value, std::size_t n) {
    if (value.is_string()) {
        auto& text = value.get_ref<std::string&>();
        if (hasWideCharacters(text)) text += std::to_string(n);
    } else if (value.is_structured()) {
        for (auto& item : value) item = numbered(std::move(item), n);
    }
    return value;
}

// The array of the reply with the most elements (the reply itself when it
// is one), or the one under key.
inline Json* listIn(Json& value, const std::string& key = {}) {
    Json* best = nullptr;
    auto consider = [&](Json& candidate) {
        if (candidate.is_array() && (!best || candidate.size() > best->size())) best = &candidate;
    };
    std::function<void(Json&)> walk = [&](Json& v) {
        if (v.is_object()) {
            for (auto& [name, member] : v.items()) {
                if (key.empty() || name == key) consider(member);
                walk(member);
            }
        } else if (v.is_array()) {
            for (auto& item : v) walk(item);
        }
    };
    if (key.empty()) consider(value);
    walk(value);
    return best;
}

// Appends numbered copies of list's records (of record when the list has
// none) until the whole reply, now `bytes` long, reaches the big size.
inline void fill(Json& list, std::size_t bytes, const Json& record = nullptr) {
    const Json originals = list.empty() ? Json::array({record}) : list;
    if (originals[0].is_null()) throw std::runtime_error("the city's list is empty, and no record was given");
    for (std::size_t n = 1; bytes < kBigReplyBytes; ++n) {
        Json copy = numbered(originals[(n - 1) % originals.size()], n);
        bytes += copy.dump().size() + 1;
        list.push_back(std::move(copy));
    }
}

// The city's list (the longest in its reply, or the one under key) grown
// with copies of its records; record stands in when the city lists none.
inline Grow list(std::string key = {}, Json record = nullptr) {
    return [key, record](const std::string& cityBody) {
        Json reply = Json::parse(cityBody);
        Json* found = listIn(reply, key);
        if (!found) throw std::runtime_error("the city's reply has no list" + (key.empty() ? "" : " " + key));
        const std::size_t bytes = reply.dump().size();
        fill(*found, bytes, record);
        BigReply big;
        big.records = found->size();
        big.body = reply.dump();
        return big;
    };
}

// A reply of one record: the city's, changed by `set`, with a list under
// `key` of copies of it, which the page passes over.
inline Grow record(std::string key, Json set = Json::object()) {
    return [key, set](const std::string& cityBody) {
        Json reply = Json::parse(cityBody);
        if (!reply.is_object()) throw std::runtime_error("the city's reply is no record");
        for (auto& [name, value] : set.items()) reply[name] = value;
        Json copies = Json::array();
        fill(copies, reply.dump().size() + key.size() + 4, reply);
        reply[key] = std::move(copies);
        BigReply big;
        big.records = 1;
        big.body = reply.dump();
        return big;
    };
}

// The city's shapes (texts of "lon,lat;lon,lat;…" under key) drawn finer:
// points put between the city's, evenly, until the reply reaches the big
// size. The records are the shapes.
inline Grow finerShapes(std::string key) {
    return [key](const std::string& cityBody) {
        Json reply = Json::parse(cityBody);
        std::vector<std::string*> shapes;
        std::function<void(Json&)> walk = [&](Json& v) {
            if (v.is_object()) {
                for (auto& [name, member] : v.items()) {
                    if (name == key && member.is_string()) shapes.push_back(&member.get_ref<std::string&>());
                    walk(member);
                }
            } else if (v.is_array()) {
                for (auto& item : v) walk(item);
            }
        };
        walk(reply);
        if (shapes.empty()) throw std::runtime_error("the city's reply has no " + key);
        // The points of each shape; the last leads half way to the next shape's first.
        std::vector<std::vector<std::pair<double, double>>> at(shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const std::string& shape = *shapes[i];
            for (std::size_t from = 0; from <= shape.size();) {
                auto end = shape.find(';', from);
                if (end == std::string::npos) end = shape.size();
                double lon = 0, lat = 0;
                if (std::sscanf(shape.substr(from, end - from).c_str(), "%lf,%lf", &lon, &lat) == 2) {
                    at[i].push_back({lon, lat});
                }
                from = end + 1;
            }
        }
        std::size_t segments = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i].empty()) continue;
            const auto last = at[i].back();
            const auto next = i + 1 < at.size() && !at[i + 1].empty() ? at[i + 1].front() : last;
            at[i].push_back({(last.first + next.first) / 2, (last.second + next.second) / 2});
            segments += at[i].size() - 1;
        }
        if (segments == 0) throw std::runtime_error("the city's shapes have no points");
        // Each point put between costs about 21 bytes ("120.567812,31.306712;").
        const std::size_t bytes = reply.dump().size();
        const std::size_t between = (kBigReplyBytes - std::min(bytes, kBigReplyBytes)) / 21 / segments;
        char point[64];
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (at[i].empty()) continue;
            std::string finer;
            for (std::size_t p = 0; p + 1 < at[i].size(); ++p) {
                const auto a = at[i][p], b = at[i][p + 1];
                for (std::size_t k = 0; k <= between; ++k) {
                    const double t = double(k) / double(between + 1);
                    std::snprintf(point, sizeof point, "%s%.6f,%.6f", finer.empty() ? "" : ";",
                                  a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t);
                    finer += point;
                }
            }
            *shapes[i] = std::move(finer);
        }
        BigReply big;
        big.records = shapes.size();
        big.body = reply.dump();
        return big;
    };
}

// The plan service's XML with its plans repeated (the same plans: the service
// names its own lines and stops).
inline Grow plans() {
    return [](const std::string& cityBody) {
        const auto first = cityBody.find("<plan>");
        const auto end = cityBody.rfind("</plan>");
        if (first == std::string::npos || end == std::string::npos) throw std::runtime_error("the city has no plan");
        const std::string all = cityBody.substr(first, end + 7 - first);
        std::size_t count = 0;
        for (auto at = all.find("<plan>"); at != std::string::npos; at = all.find("<plan>", at + 1)) ++count;
        std::string grown = all;
        std::size_t plans = count;
        while (cityBody.size() - all.size() + grown.size() < kBigReplyBytes) {
            grown += all;
            plans += count;
        }
        BigReply big;
        big.kind = BigReply::Kind::Xml;
        big.body = cityBody.substr(0, first) + grown + cityBody.substr(end + 7);
        const auto attribute = big.body.find("count=\"");
        if (attribute != std::string::npos) {
            const auto close = big.body.find('"', attribute + 7);
            big.body.replace(attribute + 7, close - attribute - 7, std::to_string(plans));
        }
        big.records = plans;
        return big;
    };
}

// The plan service's XML with its first plan's stops (its <station> text)
// grown to the big size: twenty legs of stops spread over the city, each
// named and placed as the service writes them.
inline Grow planStops() {
    return [](const std::string& cityBody) {
        const auto open = cityBody.find("<station>");
        const auto close = cityBody.find("</station>", open);
        if (open == std::string::npos || close == std::string::npos) throw std::runtime_error("the city has no plan");
        constexpr int kLegs = 20;
        const std::size_t target = kBigReplyBytes - (cityBody.size() - (close - open));
        std::string legs[kLegs];
        std::size_t bytes = 0, stops = 0;
        for (int n = 0; bytes < target; ++n) {
            std::string& leg = legs[n % kLegs];
            char point[64];
            std::snprintf(point, sizeof point, "%.6f,%.6f", 120.45 + (n % 997) * 0.0003, 31.25 + (n % 991) * 0.0002);
            const std::string stop = std::string(leg.empty() ? "" : ",") + "&quot;柯岚站点" + std::to_string(n) + ";" +
                                     point + ";" + std::to_string(200000 + n) + "&quot;";
            leg += stop;
            bytes += stop.size();
            ++stops;
        }
        std::string station;
        for (int k = 0; k < kLegs; ++k) station += (k ? ":(" : "(") + legs[k] + ")";
        BigReply big;
        big.kind = BigReply::Kind::Xml;
        big.body = cityBody.substr(0, open + 9) + station + cityBody.substr(close);
        big.records = stops;
        return big;
    };
}

}  // namespace grow

// The bare parse of reply by the library alone, in ms: the least of three.
inline double bareParseMs(const BigReply& reply) {
    double least = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (reply.kind == BigReply::Kind::Json) {
            auto parsed = nlohmann::json::parse(reply.body);
            if (parsed.is_discarded()) throw std::runtime_error("no JSON");
        } else {
            xmlDocPtr doc = xmlReadMemory(reply.body.data(), int(reply.body.size()), nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_HUGE);
            if (!doc) throw std::runtime_error("no XML");
            xmlFreeDoc(doc);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        least = std::min(least, std::chrono::duration<double, std::milli>(took).count());
    }
    return least;
}

}  // namespace bench
