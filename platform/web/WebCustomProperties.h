#pragma once

// Custom properties ("--name: value") and the var() that reads them, worked
// out here rather than by the layout engine. The engine would put a var()'s
// value in place at the moment a block is added to an element, and go on
// putting values in place for as long as the text still holds a var(), so
// that a chain of properties each naming the next twice makes a text of
// 2^n copies (22 of them, a few hundred bytes of sheet, never end); and it
// would read a var() whose property a later rule sets (a framework's
// `.btn{color:var(--c)} .btn-primary{--c:#fff}`) as written, a colour of
// black.
//
// Here a custom property is kept as written on the element that sets it
// (with its var()s hidden from the engine, see hiddenCustomValue) and read
// when a declaration that names it is added, once every rule of the element
// is known. Putting values in place is bounded as engines are asked to
// bound it: a declaration whose text would grow past kLongestSubstitution
// bytes, or take more than kMostSubstitutions var()s, is invalid and left
// out (the property keeps what other rules give it, or its inherited or
// initial value), as is one that names a property no element sets with no
// fallback, or properties that name each other in a circle.

#include <cstddef>
#include <string>
#include <string_view>

namespace litehtml {
class element;
}

namespace web {

// The most a declaration's text may grow to with its var()s in place.
inline constexpr std::size_t kLongestSubstitution = 8192;
// The most var()s a declaration may put in place, counting those within
// the values and fallbacks put in place.
inline constexpr int kMostSubstitutions = 128;
// The deepest a var() may sit within another's fallback.
inline constexpr int kDeepestFallback = 16;

// Whether a text holds a var() (in any case).
bool hasVar(std::string_view text);

// The declarations of a block that set custom properties, with their values
// hidden from the engine (see hiddenCustomValue); "" for none.
std::string customDeclarations(std::string_view block);

// A custom property's value as the engine is to keep it: "var(" written
// "VAR(", which the engine does not look for, so that it keeps the value as
// written rather than putting values in place itself. (CSS names functions
// in any case, so it reads the same here.)
std::string hiddenCustomValue(std::string_view value);

// A block with every var() of its declarations put in place for the
// element, as read from it and its ancestors; custom properties stay as
// written (hidden); declarations that come out invalid are left out.
// `work`: counts each element looked at for a property.
std::string resolvedBlock(std::string_view block, const litehtml::element& element, std::size_t& work);

}  // namespace web
