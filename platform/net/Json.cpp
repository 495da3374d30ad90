#include "net/Json.h"

#include "foundation/Utf8.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace net {

namespace {

using foundation::Value;

constexpr std::size_t kMaxDepth = Value::kMaxNesting;

// Builds a Value straight from nlohmann's SAX events. Open containers live on
// an explicit stack, so input depth costs heap, never call stack; the depth cap
// bounds that heap too. Returning false from any event stops the parse.
class ValueBuilder {
public:
    using json = nlohmann::json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit ValueBuilder(const std::function<bool()>* wanted = nullptr, std::vector<std::uint32_t> arraySizes = {})
        : wanted_(wanted), arraySizes_(std::move(arraySizes)) {}

    bool null() { return add(Value::null()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(number_integer_t n) { return add(Value(std::int64_t(n))); }
    bool number_unsigned(number_unsigned_t n) {
        if (n <= number_unsigned_t(std::numeric_limits<std::int64_t>::max())) return add(Value(std::int64_t(n)));
        return add(Value(double(n)));
    }
    // nlohmann already refuses numbers past the double range ("1e400"), so
    // every real arriving here is finite.
    bool number_float(number_float_t d, const string_t&) { return std::isfinite(d) && add(Value(d)); }
    bool string(string_t& s) { return add(Value(std::move(s))); }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Value(Value::Dictionary{})); }
    bool key(string_t& k) {
        if (stack_.empty()) return false;
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        Value::Array items;
        // Given its room at once: grown by doubling, a list of millions of
        // values would be moved again and again into memory touched anew.
        if (nextArray_ < arraySizes_.size()) items.reserve(arraySizes_[nextArray_]);
        ++nextArray_;
        return open(Value(std::move(items)));
    }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<Value> take() {
        if (!done_ || !stack_.empty()) return std::nullopt;
        return std::move(result_);
    }

private:
    struct Frame {
        Value container;
        std::string key;  // the key awaiting its value, for a dictionary
    };

    bool open(Value container) {
        if (done_ || stack_.size() >= kMaxDepth) return false;
        stack_.push_back(Frame{std::move(container), {}});
        return true;
    }

    bool close() {
        if (stack_.empty()) return false;
        Value finished = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(finished));
    }

    bool add(Value v) {
        if (wanted_ && ++sinceAsked_ == kAskEvery) {
            sinceAsked_ = 0;
            if (!(*wanted_)()) return false;
        }
        if (stack_.empty()) {
            if (done_) return false;
            result_ = std::move(v);
            done_ = true;
            return true;
        }
        Frame& top = stack_.back();
        if (top.container.isArray()) {
            top.container.mutableArray().push_back(std::move(v));
        } else {
            auto& d = top.container.mutableDictionary();
            // Keys often come in order: then the new one goes at the end
            // without a search (a key past every other cannot be a repeat).
            if (d.empty() || d.key_comp()(d.rbegin()->first, top.key)) {
                d.emplace_hint(d.end(), std::move(top.key), std::move(v));
            } else {
                d.insert_or_assign(std::move(top.key), std::move(v));
            }
            top.key.clear();
        }
        return true;
    }

    // How many values are read between two questions whether the value is still wanted.
    static constexpr std::size_t kAskEvery = 4096;

    std::vector<Frame> stack_;
    Value result_;
    bool done_ = false;
    const std::function<bool()>* wanted_;
    std::size_t sinceAsked_ = 0;
    // The number of values of each list, in the order the lists open.
    std::vector<std::uint32_t> arraySizes_;
    std::size_t nextArray_ = 0;
};

// The number of values of each list of a JSON text, in the order the lists
// open, found in one pass over its bytes (strings skipped): a value counts
// where it begins, after the list's "[" or a ",". Nothing for a text nested
// deeper than the reader takes, which is refused anyway; for a malformed
// text the counts are those of the values it begins, at most.
std::vector<std::uint32_t> arraySizes(std::string_view text) {
    std::vector<std::uint32_t> sizes;
    struct Open {
        bool list;
        std::size_t index;  // into sizes, for a list
    };
    std::vector<Open> open;
    // Whether the next value begins one of the innermost list's values.
    bool expecting = false;
    const auto begin = [&] {
        if (expecting && !open.empty() && open.back().list) ++sizes[open.back().index];
        expecting = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '"':
            begin();
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            break;
        case '[':
        case '{':
            begin();
            if (open.size() >= kMaxDepth) return {};
            open.push_back({c == '[', sizes.size()});
            if (c == '[') sizes.push_back(0);
            expecting = c == '[';
            break;
        case ']':
        case '}':
            if (open.empty()) return {};
            open.pop_back();
            expecting = false;
            break;
        case ',':
            expecting = true;
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            break;
        default:
            begin();
            break;
        }
    }
    return sizes;
}

// Texts shorter than this read too fast for a first pass to pay.
constexpr std::size_t kCountListsFrom = 64 * 1024;


// A JSON string literal; bytes that are not UTF-8 become U+FFFD so the output
// is always valid JSON.
void writeString(const std::string& s, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
            continue;
        }
        const std::size_t length = foundation::utf8SequenceLength(s, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, length);
            i += length;
        }
    }
    out += '"';
}

void writeReal(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    const std::string text = foundation::formatReal(d);
    out += text;
    // "30" would read back as an integer; keep the value a real.
    if (text.find_first_of(".eE") == std::string::npos) out += ".0";
}

void write(const Value& v, std::string& out) {
    switch (v.type()) {
    case Value::Type::Nil:
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.boolValue() ? "true" : "false"; break;
    case Value::Type::Integer: out += std::to_string(v.intValue()); break;
    case Value::Type::Real: writeReal(v.doubleValue(), out); break;
    case Value::Type::Text: writeString(v.stringValue(), out); break;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const Value& item : v.arrayItems()) {
            if (!first) out += ',';
            first = false;
            write(item, out);
        }
        out += ']';
        break;
    }
    case Value::Type::Dictionary: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.dictionaryItems()) {
            if (!first) out += ',';
            first = false;
            writeString(key, out);
            out += ':';
            write(item, out);
        }
        out += '}';
        break;
    }
    }
}

}  // namespace

std::optional<foundation::Value> parseJson(std::string_view text) { return parseJson(text, {}); }

std::optional<foundation::Value> parseJson(std::string_view text, const std::function<bool()>& wanted) {
    try {
        ValueBuilder builder(wanted ? &wanted : nullptr,
                             text.size() >= kCountListsFrom ? arraySizes(text) : std::vector<std::uint32_t>{});
        const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                                  nlohmann::json::input_format_t::json, /*strict=*/true,
                                                  /*ignore_comments=*/false);
        if (!ok) return std::nullopt;
        return builder.take();
    } catch (...) {
        return std::nullopt;
    }
}

std::string toJson(const foundation::Value& value) {
    std::string out;
    write(value, out);
    return out;
}

foundation::Value::Array records(const foundation::Value& list, std::size_t limit) {
    foundation::Value::Array out;
    if (!list.isArray()) return out;
    for (const auto& item : list.arrayItems()) {
        if (out.size() >= limit) break;
        if (item.isDictionary()) out.push_back(item);
    }
    return out;
}

foundation::Value::Array records(foundation::Value&& list, std::size_t limit) {
    foundation::Value::Array out;
    if (!list.isArray()) return out;
    for (auto& item : list.mutableArray()) {
        if (out.size() >= limit) break;
        if (item.isDictionary()) out.push_back(std::move(item));
    }
    return out;
}

}  // namespace net
