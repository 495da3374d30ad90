#pragma once

// Where a line of a page's text may break, as the layout engine asks: at
// white space, between any two Chinese characters (punctuation that closes
// a phrase stays with the character before it), and within a run of
// letters too long for a line between any two of its pieces of ten.

#include <functional>

namespace web {

// Calls onWord for each word of the text (a piece a line may not break
// within) and onSpace for each white-space character, in order.
void splitWords(const char* text, const std::function<void(const char*)>& on_word,
                const std::function<void(const char*)>& on_space);

}  // namespace web
