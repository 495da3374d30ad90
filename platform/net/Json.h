#pragma once

// JSON text to Value and back. Reading never throws and never crashes on
// truncated or hostile input: anything that is not one whole JSON text gives
// nothing.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace net {

// The value of a JSON text (objects become dictionaries, a repeated key keeping
// its last value; null stays null; integers that fit 64 bits stay integers,
// other numbers become reals), or nothing when the text is not exactly one JSON
// value, is nested deeper than Value::kMaxNesting (256) levels, holds invalid
// UTF-8 or a number beyond the range of a double.
std::optional<foundation::Value> parseJson(std::string_view text);
// The same, given up (nothing) as soon as wanted() turns false: it is asked
// every few thousand values, so that a reply nobody waits for any more stops
// costing time.
std::optional<foundation::Value> parseJson(std::string_view text, const std::function<bool()>& wanted);

// Compact JSON of a value, keys in the dictionary's order. Nil is written as
// null, as are infinite and NaN reals; other reals always carry a fraction or
// exponent ("30.0") so they read back as reals; bytes of a text that are not
// UTF-8 are written as U+FFFD.
std::string toJson(const foundation::Value& value);

// The records of a list reply: its elements that are JSON objects, in order,
// at most limit of them. Every other element (a number, a text, null, a list)
// is no record and is passed over; a value that is not a list has none.
foundation::Value::Array records(const foundation::Value& list,
                                 std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same, the records moved out of a list that is read no more.
foundation::Value::Array records(foundation::Value&& list,
                                 std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace net
