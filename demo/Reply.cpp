/*
 * Shared helpers for building replies and reading query parameters. Every reader goes through
 * required, which throws a Refusal with status 400 when a key is absent. pageNumber and
 * boundedInteger then parse the value with decimal, and utf8Text checks it with isUtf8. jsonReply
 * and textReply fill a Reply with its body and content type, pageOf slices an array for paged
 * listings, and degreesText formats coordinates.
 */
#include "Reply.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace demo {

Reply jsonReply(const Json& value, int status) {
    // The data and the replies are UTF-8; replacing stands guard should a
    // value ever carry a stray byte, instead of failing the reply.
    return Reply{status, value.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8"};
}

Reply textReply(int status, std::string text) {
    return Reply{status, std::move(text), "text/plain; charset=utf-8"};
}

std::optional<std::string> param(const Query& query, const std::string& key) {
    const auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::string required(const Query& query, const std::string& key) {
    auto value = param(query, key);
    if (!value) throw Refusal(400, "missing " + key);
    return *value;
}

namespace {

std::optional<std::uint64_t> decimal(std::string_view s) {
    // Plain digits only, at most 19 of them, so any accepted value fits in 64 bits and the
    // from_chars result needs no check; signs, spaces and the empty string are refused.
    if (s.empty() || s.size() > 19 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

}  // namespace

std::uint64_t pageNumber(const Query& query, const std::string& key) {
    const auto n = decimal(required(query, key));
    if (!n || *n == 0) throw Refusal(400, "bad " + key + ": a page number from 1");
    return *n;
}

int boundedInteger(const Query& query, const std::string& key, int low, int high) {
    const auto n = decimal(required(query, key));
    // low is clamped at 0 because decimal never yields a negative, and the comparison stays in 64
    // bits, so a huge value is refused before it is narrowed to int. With low 1 and high 50, "0"
    // is refused and "50" passes.
    if (!n || *n < std::uint64_t(std::max(low, 0)) || *n > std::uint64_t(high))
        throw Refusal(400, "bad " + key + ": a number from " + std::to_string(low) + " to " + std::to_string(high));
    return int(*n);
}

std::string utf8Text(const Query& query, const std::string& key) {
    auto value = required(query, key);
    if (!isUtf8(value)) throw Refusal(400, "bad " + key + ": not UTF-8 text");
    return value;
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra. For "\xe4\xb8" alone, i = 0 and extra = 2,
        // and 2 >= 2 refuses it.
        if (i + extra >= text.size()) return false;  // cut short
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and values beyond U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

Json pageOf(const Json& items, std::uint64_t page, std::uint64_t size) {
    Json out = Json::array();
    const std::uint64_t count = items.size();
    // The page count is ceil(count / size): count 7 and size 3 give 3 pages, so page 4 is empty.
    // Checking this before computing first keeps (page-1)*size from overflowing on huge page
    // numbers.
    if (size == 0 || page == 0 || page - 1 >= (count + size - 1) / size) return out;
    const std::uint64_t first = (page - 1) * size;
    // The last page may be partial: count 7, size 3, page 3 gives only item 6.
    for (std::uint64_t i = first; i < count && i < first + size; ++i) out.push_back(items[std::size_t(i)]);
    return out;
}

std::string degreesText(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", degrees);
    return text;
}

}  // namespace demo
