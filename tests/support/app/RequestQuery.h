#pragma once

// The query of a request target as the server reads it: each name with its
// value decoded the way the app's URLEncodedString encodes it.

#include <map>
#include <string>

#include "shell/URLEncoding.h"
#include "support/LoopbackServer.h"

namespace testsupport {

// The query's values of a request target, decoded; a value that does not
// decode reads "<undecodable>".
inline std::map<std::string, std::string> queryOf(const std::string& target) {
    std::map<std::string, std::string> out;
    const auto q = target.find('?');
    if (q == std::string::npos) return out;
    std::size_t at = q + 1;
    while (at <= target.size()) {
        std::size_t end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        const std::string pair = target.substr(at, end - at);
        const auto eq = pair.find('=');
        if (eq != std::string::npos) {
            out[pair.substr(0, eq)] = URLDecodedString(pair.substr(eq + 1)).value_or("<undecodable>");
        }
        at = end + 1;
    }
    return out;
}

// The value of one query key of a request target as sent, undecoded ("" when absent).
inline std::string queryValue(const std::string& target, const std::string& key) {
    const auto q = target.find('?');
    if (q == std::string::npos) return {};
    std::size_t at = q + 1;
    while (at <= target.size()) {
        auto end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        const std::string pair = target.substr(at, end - at);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return {};
}

// A reply of status 200 with body.
inline Reply json(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    return reply;
}

}  // namespace testsupport
