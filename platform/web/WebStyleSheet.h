#pragma once

// A page's style sheet as the layout engine gets it (the filter below), and
// the engine's own sheet of defaults that every page is drawn under. How
// the engine then matches the sheet, rule by rule, is in WebRuleIndex.h;
// what that may cost, in WebBudget.h.

#include <string>
#include <string_view>

namespace litehtml {
class context;
}

namespace web {

// A page's style sheet as the layout engine is given it: only what the
// engine can match and apply in bounded time and memory, whatever the page
// wrote. Comments are taken out; rules are written out as they are, but
//  - a selector is dropped when it is longer than 1 KB, has more than 16
//    compound parts (more than 15 combinators), more than 32 classes,
//    attributes and pseudo-classes, parentheses nested more than twice
//    (":not(:not(:not(…)))"), or a comma the engine would cut it at; at most
//    32,768 selectors are kept (a framework's sheet has a few thousand);
//  - a declaration longer than 2 KB is dropped, and so is "content" of more
//    than 64 bytes (the engine makes an element of every word it shows, for
//    every element it matches); a rule's block keeps at most 64 KB of them
//    (a theme's :root block of custom properties runs to tens of KB);
//  - a rule whose selectors, or whose block, come out empty is left out;
//    the engine keeps a copy of a rule's block for each of its selectors,
//    and selectors past 8 MB of such copies in all are left out too;
//  - @media blocks are kept (nested at most four deep) with their queries
//    as the engine can evaluate them against the view, a screen in a light
//    colour scheme (see mediaQueries in the source); other at-rules, which
//    the engine does nothing with, are left out.
// The engine matches a selector by trying each element against every
// ancestor or earlier sibling for each combinator in turn: a selector of 30
// descendant steps would take it minutes over a page of nested blocks. No
// real page writes such selectors. What matching and applying the rules
// kept may cost a piece is bounded by its budget (WebBudget.h), so that
// sheets of the sizes sites ship (a megabyte) are read whole.
std::string boundedStyleSheet(std::string_view sheet);

// The layout engine's context, shared by every page: it holds the sheet of
// defaults, a browser's usual ones with links in the app's own blue.
litehtml::context& sharedContext();

}  // namespace web
