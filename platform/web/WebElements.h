#pragma once

// The elements a piece is made of: the layout engine's own for each tag,
// each matching the page's style sheets through their indexes
// (WebRuleIndex.h), reading custom properties through our own var()
// (WebCustomProperties.h) and laid out within the piece's budget
// (WebBudget.h); ::before and ::after made only where their rules set
// "content"; rows and cells that would lie within more than a few of the
// tables the engine makes around them shown as blocks; list items numbered
// without overflow; pictures not here yet, which take the room the page
// gives them (a width and a height), or none.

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
