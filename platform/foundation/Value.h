#pragma once

// The property-list value of the whole app: what the server sends, what the
// store keeps and what pages pass around. Copies are deep; reads are total
// (a wrong type reads as nothing or as its text form, never throws).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Value {
public:
    enum class Type { Nil, Null, Bool, Integer, Real, Text, Array, Dictionary };

    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    // Nil: "nothing", a missing key. Prints as "(null)".
    Value() = default;
    // JSON null, kept as a value of its own (favourites copy server records holding it).
    static Value null();

    Value(bool b) : data_(b) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    Value(T n) : data_(static_cast<std::int64_t>(n)) {}
    Value(double d) : data_(d) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Dictionary d) : data_(std::move(d)) {}

    static Value array(std::initializer_list<Value> items = {});
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {});

    Type type() const;
    bool isNil() const { return type() == Type::Nil; }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const;  // integer, real or bool
    bool isText() const { return type() == Type::Text; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // The "%@" form: integers in decimal, reals in shortest round-trip form,
    // bool as 1 or 0, nil as "(null)", JSON null as "<null>"; arrays and
    // dictionaries in a readable nested form (for the log).
    std::string description() const;

    // The text itself, or the text form of a number or bool; "" for anything else.
    std::string stringValue() const;
    // The length in bytes of a text (without copying it); 0 for anything else.
    std::size_t textSize() const;
    // Numbers as their value; texts parsed from their leading characters as a
    // rider-facing text field would be (leading blanks, sign, digits); else 0.
    std::int64_t intValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // true for a non-zero number, or a text starting with Y, y, T, t or a digit 1-9.
    bool boolValue() const;

    // Element count of an array or dictionary, 0 for anything else.
    std::size_t count() const;
    bool empty() const { return count() == 0; }

    // Element reads; a missing key, an index out of range or the wrong type give nil.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const;
    bool contains(std::string_view key) const;

    // The containers, or an empty one when the value is not of that type.
    const Array& arrayItems() const;
    const Dictionary& dictionaryItems() const;
    std::vector<std::string> keys() const;

    // Mutation. A value that is not yet of the container's type becomes an empty one first.
    // Setting nil removes the key.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);
    void append(Value value);
    void insert(std::size_t index, Value value);  // clamped to the end
    void removeAt(std::size_t index);             // out of range: no change
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // How deep values may nest: the JSON reader refuses deeper texts and the
    // store refuses deeper values, so whatever one gives the other keeps and
    // reads back. Levels are containers: a scalar has 0, [] 1, {"a":[]} 2.
    static constexpr int kMaxNesting = 256;
    // Whether the value nests at most `levels` deep (looks no deeper than that).
    bool nestsWithin(int levels) const;

    // Deep equality; numbers compare by value across integer, real and bool.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, Array, Dictionary> data_;
};

// Shortest text that reads back as the same double ("30", "0.1", "1e+21").
std::string formatReal(double d);

}  // namespace foundation
