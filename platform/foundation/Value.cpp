/*
 * Implements the dynamic property-list value over a variant. Type queries dispatch on type();
 * conversions coerce between numbers, bools and text instead of failing; element reads fall back
 * to shared empty statics; and mutators first turn the value into the container they need. Text is
 * read leniently by leadingInteger, leadingReal and boolValue's scan, and description renders
 * containers through describe.
 */
#include "Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace foundation {

namespace {

// Missing keys, out-of-range indices and wrong-type reads return references to these
// function-local statics, so a returned reference stays valid after the call.
const Value& nilValue() {
    static const Value nil;
    return nil;
}

const Value::Array& emptyArray() {
    static const Value::Array a;
    return a;
}

const Value::Dictionary& emptyDictionary() {
    static const Value::Dictionary d;
    return d;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Leading integer of a text: blanks, an optional sign, digits. Saturates.
std::int64_t leadingInteger(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::uint64_t n = 0;
    // The negative limit is one more than the positive one, so "-9223372036854775808" reaches
    // exactly INT64_MIN instead of saturating one short.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    bool saturated = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (saturated) continue;
        const std::uint64_t digit = std::uint64_t(s[i] - '0');
        // Tests n * 10 + digit > limit without overflowing. Past it, n sticks at limit and the
        // remaining digits are only skipped; "  42abc" gives 42.
        if (n > (limit - digit) / 10) {
            n = limit;
            saturated = true;
        } else {
            n = n * 10 + digit;
        }
    }
    if (negative) return n == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(n);
    return std::int64_t(n);
}

double leadingReal(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    std::size_t start = i;
    // Only '+' is stepped over here; from_chars takes a leading '-' itself.
    if (i < s.size() && s[i] == '+') start = ++i;
    double d = 0;
    auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), d, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves d unchanged on overflow; report the sign's infinity-free extreme.
        return s.size() > start && s[start] == '-' ? -std::numeric_limits<double>::max()
                                                    : std::numeric_limits<double>::max();
    }
    // Text with no number, or "inf" and "nan" forms that parse to non-finite values, reads as 0.
    if (ec != std::errc()) return 0;
    if (!std::isfinite(d)) return 0;
    return d;
}

std::int64_t truncateReal(double d) {
    if (std::isnan(d)) return 0;
    // 9.2233720368547758e18 is 2^63, the first double past the int64 range; casting it or anything
    // beyond would be undefined, so it saturates instead.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Each nesting level indents four more spaces. Array items are comma separated, dictionary entries
// end with ';', and scalars use description(), so texts appear unquoted.
void describe(const Value& v, std::string& out, int indent) {
    switch (v.type()) {
    case Value::Type::Array: {
        out += "(\n";
        const auto& items = v.arrayItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out.append(std::size_t(indent + 4), ' ');
            describe(items[i], out, indent + 4);
            if (i + 1 < items.size()) out += ',';
            out += '\n';
        }
        out.append(std::size_t(indent), ' ');
        out += ')';
        break;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (const auto& [k, item] : v.dictionaryItems()) {
            out.append(std::size_t(indent + 4), ' ');
            out += k;
            out += " = ";
            describe(item, out, indent + 4);
            out += ";\n";
        }
        out.append(std::size_t(indent), ' ');
        out += '}';
        break;
    }
    default:
        out += v.description();
    }
}

}  // namespace

std::string formatReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    // to_chars without a precision writes the shortest form that reads back as the same double.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

Value Value::null() {
    Value v;
    v.data_ = NullTag{};
    return v;
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::dictionary(std::initializer_list<std::pair<const std::string, Value>> items) {
    Dictionary d;
    for (const auto& item : items) {
        // Nil entries are dropped, and a repeated key keeps the last value given.
        if (!item.second.isNil()) d.insert_or_assign(item.first, item.second);
    }
    return Value(std::move(d));
}

// Relies on the variant's alternatives being listed in the same order as the Type enumerators.
Value::Type Value::type() const { return static_cast<Type>(data_.index()); }

bool Value::isNumber() const {
    const Type t = type();
    return t == Type::Integer || t == Type::Real || t == Type::Bool;
}

std::string Value::description() const {
    switch (type()) {
    case Type::Nil: return "(null)";
    case Type::Null: return "<null>";
    case Type::Bool: return std::get<bool>(data_) ? "1" : "0";
    case Type::Integer: return std::to_string(std::get<std::int64_t>(data_));
    case Type::Real: return formatReal(std::get<double>(data_));
    case Type::Text: return std::get<std::string>(data_);
    case Type::Array:
    case Type::Dictionary: {
        std::string out;
        describe(*this, out, 0);
        return out;
    }
    }
    return {};
}

std::string Value::stringValue() const {
    switch (type()) {
    case Type::Text: return std::get<std::string>(data_);
    case Type::Bool:
    case Type::Integer:
    case Type::Real: return description();
    default: return {};
    }
}

std::size_t Value::textSize() const {
    const auto* text = std::get_if<std::string>(&data_);
    return text ? text->size() : 0;
}

std::int64_t Value::intValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(data_) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(data_);
    case Type::Real: return truncateReal(std::get<double>(data_));
    case Type::Text: return leadingInteger(std::get<std::string>(data_));
    default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Real: return std::get<double>(data_);
    case Type::Text: return leadingReal(std::get<std::string>(data_));
    default: return 0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(data_);
    case Type::Integer: return std::get<std::int64_t>(data_) != 0;
    case Type::Real: return std::get<double>(data_) != 0;
    case Type::Text: {
        const auto& s = std::get<std::string>(data_);
        std::size_t i = 0;
        while (i < s.size() && isBlank(s[i])) ++i;
        // Sign and leading zeros are skipped, so "-007" is true and "0.5" or "-0" is false: the
        // first character left decides.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        const char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

std::size_t Value::count() const {
    if (auto a = std::get_if<Array>(&data_)) return a->size();
    if (auto d = std::get_if<Dictionary>(&data_)) return d->size();
    return 0;
}

const Value& Value::operator[](std::string_view key) const {
    if (auto d = std::get_if<Dictionary>(&data_)) {
        auto it = d->find(key);
        if (it != d->end()) return it->second;
    }
    return nilValue();
}

const Value& Value::operator[](std::size_t index) const {
    if (auto a = std::get_if<Array>(&data_)) {
        if (index < a->size()) return (*a)[index];
    }
    return nilValue();
}

const Value& Value::operator[](int index) const {
    // A negative int would wrap to a huge size_t index; it reads as nil instead.
    if (index < 0) return nilValue();
    return (*this)[std::size_t(index)];
}

bool Value::contains(std::string_view key) const {
    if (auto d = std::get_if<Dictionary>(&data_)) return d->find(key) != d->end();
    return false;
}

const Value::Array& Value::arrayItems() const {
    if (auto a = std::get_if<Array>(&data_)) return *a;
    return emptyArray();
}

const Value::Dictionary& Value::dictionaryItems() const {
    if (auto d = std::get_if<Dictionary>(&data_)) return *d;
    return emptyDictionary();
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : dictionaryItems()) out.push_back(k);
    return out;
}

Value::Array& Value::mutableArray() {
    // Replaces any other content, including a dictionary's entries, with an empty array.
    if (!std::holds_alternative<Array>(data_)) data_ = Array{};
    return std::get<Array>(data_);
}

Value::Dictionary& Value::mutableDictionary() {
    if (!std::holds_alternative<Dictionary>(data_)) data_ = Dictionary{};
    return std::get<Dictionary>(data_);
}

void Value::set(std::string_view key, Value value) {
    // Called before the nil check, so setting nil on a non-dictionary still turns it into an empty
    // dictionary.
    auto& d = mutableDictionary();
    if (value.isNil()) {
        auto it = d.find(key);
        if (it != d.end()) d.erase(it);
        return;
    }
    auto it = d.find(key);
    if (it != d.end()) {
        it->second = std::move(value);
    } else {
        d.emplace(std::string(key), std::move(value));
    }
}

void Value::remove(std::string_view key) {
    if (auto d = std::get_if<Dictionary>(&data_)) {
        auto it = d->find(key);
        if (it != d->end()) d->erase(it);
    }
}

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

void Value::insert(std::size_t index, Value value) {
    auto& a = mutableArray();
    if (index > a.size()) index = a.size();
    a.insert(a.begin() + std::ptrdiff_t(index), std::move(value));
}

void Value::removeAt(std::size_t index) {
    if (auto a = std::get_if<Array>(&data_)) {
        if (index < a->size()) a->erase(a->begin() + std::ptrdiff_t(index));
    }
}

// A scalar nests within any number of levels, even 0, and each container uses one. {"a":[]} passes
// with 2 but not with 1, because the inner array is then checked with 0.
bool Value::nestsWithin(int levels) const {
    if (const auto* a = std::get_if<Array>(&data_)) {
        if (levels < 1) return false;
        for (const auto& item : *a) {
            if (!item.nestsWithin(levels - 1)) return false;
        }
    } else if (const auto* d = std::get_if<Dictionary>(&data_)) {
        if (levels < 1) return false;
        for (const auto& [key, item] : *d) {
            if (!item.nestsWithin(levels - 1)) return false;
        }
    }
    return true;
}

bool operator==(const Value& a, const Value& b) {
    // Bool counts as a number, so true == 1 and 1 == 1.0; if either side is real, both compare as
    // doubles.
    if (a.isNumber() && b.isNumber()) {
        if (a.isReal() || b.isReal()) return a.doubleValue() == b.doubleValue();
        return a.intValue() == b.intValue();
    }
    // Other pairs compare by alternative and contents, recursively for containers, so nil and JSON
    // null differ and an integer never equals its text.
    return a.data_ == b.data_;
}

}  // namespace foundation
