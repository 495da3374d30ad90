#pragma once

// What styling and laying out one piece may cost: the limits, and the
// budget that counts the work against them. A last guard against pages
// built to be slow: an ordinary page, even under a framework's sheet of
// hundreds of rules, takes a few hundredths of it.

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>

namespace web {

// What matching the page's style sheets may cost in one piece. An element
// is tried only against the rules that can match it (see RuleIndex), a
// selector with combinators against ancestors and earlier siblings too
// (see PieceBudget): a step is one element tried against one selector,
// weighed by the selector's parts; comparing a class, looking at a sibling
// or looking up one of an element's names in a sheet is a sixteenth of a
// step. What a match applies is weighed apart, in units of about a tenth
// of a microsecond (the whole of it is about a tenth of a second): a
// rule's block read once costs three for each property it names, one read
// for every element (as the engine does for the few whose reading depends
// on the element) a unit a byte, and one for an element made for ::before
// or ::after counts its words many times over. An ordinary page takes a
// few hundredths of either.
constexpr std::size_t kMatchSteps = 1'000'000;
constexpr std::size_t kStepUnits = 16;
constexpr std::size_t kAppliedCost = 1 << 20;
constexpr std::size_t kAppliedPerMatch = 4;
constexpr std::size_t kAppliedPerProperty = 3;
constexpr std::size_t kGeneratedWeight = 16;
// What laying a piece out may cost: an element laid out counts one, and one
// more for each of its children.
constexpr std::size_t kLayoutSteps = 500'000;

// The cost of laying out a piece, kept within bounds: matching the style
// sheet against it, and laying its elements out.
//
// Matching. The engine matches a selector from its right: for a descendant (or
// sibling) combinator it tries the rest of the selector on every ancestor
// (or earlier sibling) in turn, each of which tries the rest of the rest on
// its own ancestors, so that "div div … div" of 30 steps over 60 nested
// blocks takes minutes. Each element of the piece is ours (see
// makePieceElement): it is tried against the rules that can match
// it (see RuleIndex) and matches through select() here: what an element
// answers for a part of a selector with combinators is remembered for the
// piece, so each pair is worked out once, and every step, and what the
// rules that match apply, counts against the piece's budget, past which
// nothing more matches (the page keeps the styles given so far and the
// engine's own).
//
// Laying out. The engine lays a table's cells out three times (for their
// narrowest and widest, then at their width), and so everything within a
// table within a table nine times, and so on: a text within a dozen nested
// tables is laid out half a million times. Every time one of the piece's
// elements is laid out counts, with its children, against the piece's
// budget, past which elements are no longer laid out (they keep the place
// and size they had, or none), so that the piece still ends in bounded
// time, if not as written. Per document.
class PieceBudget {
public:
    void reset() {
        remembered_.clear();
        steps_ = 0;
        applied_ = 0;
        depth_ = 0;
        laidOut_ = 0;
    }

    // How much of the piece's budget the work so far took (1: all of one of them).
    double spent() const {
        return std::max({double(steps_) / double(kMatchSteps * kStepUnits), double(applied_) / double(kAppliedCost),
                         double(laidOut_) / double(kLayoutSteps)});
    }

    bool exhausted() const { return steps_ >= kMatchSteps * kStepUnits || applied_ >= kAppliedCost; }
    // A rule applied to an element, at its cost.
    void applied(std::size_t cost) { applied_ += kAppliedPerMatch + cost; }
    // An element's names looked up in a sheet's index: a unit each.
    void lookedUp(std::size_t names) { steps_ += names; }

    // Whether an element with this many children may be laid out (again).
    bool layOut(std::size_t children) {
        if (laidOut_ >= kLayoutSteps) return false;
        laidOut_ += 1 + children;
        return true;
    }

    // weight: in kStepUnits for a step (see Matched::weight).
    template <class Match>
    int select(const litehtml::element* element, const litehtml::css_selector& selector, bool pseudo,
               std::size_t weight, Match match) {
        if (exhausted()) return litehtml::select_no_match;
        steps_ += weight;
        // The engine's calls for the sheet's rules themselves come at depth
        // 0; those of their combinators, which repeat, below.
        const bool top = depth_ == 0;
        const bool remember = !top && selector.m_left;
        const Key key{element, &selector, pseudo};
        if (remember) {
            if (auto it = remembered_.find(key); it != remembered_.end()) return it->second;
        }
        ++depth_;
        const int result = match();
        --depth_;
        if (remember) remembered_.emplace(key, result);
        return result;
    }

private:
    struct Key {
        const void* element;
        const void* selector;
        bool pseudo;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            const std::size_t a = std::hash<const void*>()(k.element), b = std::hash<const void*>()(k.selector);
            return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2)) ^ std::size_t(k.pseudo);
        }
    };

    std::unordered_map<Key, int, KeyHash> remembered_;
    std::size_t steps_ = 0;
    std::size_t applied_ = 0;
    int depth_ = 0;
    std::size_t laidOut_ = 0;
};

}  // namespace web
