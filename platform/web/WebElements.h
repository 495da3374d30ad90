#pragma once

// The elements a piece is made of: the layout engine's own for each tag,
// each matching the page's style sheets through their indexes
// (WebRuleIndex.h) and laid out within the piece's budget (WebBudget.h);
// list items numbered without overflow; pictures not here yet, which take
// the room the page gives them (a width and a height), or none.

#include <memory>
#include <string_view>

namespace litehtml {
class document;
class element;
}  // namespace litehtml

namespace web {

class PieceBudget;
class PieceRules;

// The element for a tag of a piece; nullptr for the parts of a page's head
// (never in a piece), which are left to the engine. pictureHere: for an
// <img>, whether its picture is here to take its room.
std::shared_ptr<litehtml::element> makePieceElement(std::string_view tag, bool pictureHere,
                                                    const std::shared_ptr<litehtml::document>& doc,
                                                    PieceBudget& budget, PieceRules& rules);

}  // namespace web
