#pragma once

// What styling and laying out one piece may cost: the limits, and the
// budget that counts the work against them. A last guard against pages
// built to be slow: an ordinary page, even under a framework's sheet of
// hundreds of rules, takes a few hundredths of it.

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace web {

// The fuzz build's share of each limit below. Its sanitizers and coverage
// make the same work ten to fifteen times slower than the app's, so a piece
// at the app's limits would take it one to two seconds, the time past which
// the fuzzer counts an input as a freeze: with limits an eighth as high, a
// piece at its limit takes the fuzz build about what it takes the app, and
// only work that escapes the limits runs past that time.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::size_t kLimitShare = 8;
#else
inline constexpr std::size_t kLimitShare = 1;
#endif

// What styling and laying out one piece may cost, and what each kind of
// work counts. An ordinary page takes a few hundredths of each limit.
struct PieceLimits {
    // Matching: the most steps a piece takes, a step being one element
    // tried against one selector (see RuleIndex: only against the rules
    // that can match it), weighed by the selector's parts (see Matched::weight).
    std::size_t matchSteps = 1'000'000 / kLimitShare;
    // The units of a step: comparing a class, looking at a sibling, or
    // looking up one of an element's names in a sheet's index is one.
    std::size_t stepUnits = 16;
    // Applying what matches: the most units a piece takes, a unit being
    // about a tenth of a microsecond (the whole, about a tenth of a second).
    std::size_t appliedUnits = (1 << 20) / kLimitShare;
    // Each rule applied to an element, whatever its block.
    std::size_t perMatch = 4;
    // Each property a rule's block names, its block read once for the sheet.
    std::size_t perProperty = 3;
    // Each byte of a block read again for every element it applies to (as
    // the engine reads the few whose reading depends on the element).
    std::size_t perByteReadAgain = 1;
    // Each byte of a block read for an element made for ::before or
    // ::after: the engine makes an element of each word it shows, so its
    // words count many times over.
    std::size_t perGeneratedByte = 16;
    // Laying out: the most steps a piece takes, an element laid out
    // counting one, and one more for each of its children (a step is about
    // a third of a microsecond; the whole, about a tenth of a second).
    std::size_t layoutSteps = 300'000 / kLimitShare;
    // Making each element of the piece (the piece's text parsed, the
    // element made, its attributes and style read: some ten microseconds)
    // counts this many layout steps towards what the piece cost its frame
    // (see spent()), though not towards the layout's limit: a piece of many
    // elements that shows little, such as pictures without a size, costs
    // more to make than to lay out.
    std::size_t perElementMade = 32;
};
inline constexpr PieceLimits kPieceLimits;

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
// time; such a piece is then shown as its text (see WebLayoutEngine::layout).
// Per document.
class PieceBudget {
public:
    void reset() {
        ++styleEpoch_;
        remembered_.clear();
        steps_ = 0;
        applied_ = 0;
        depth_ = 0;
        laidOut_ = 0;
        made_ = 0;
        inlineAsks_ = 0;
    }

    // How much of the piece's budget the work so far took (1: all of one of them).
    double spent() const {
        return std::max({double(steps_) / double(kMatchUnits), double(applied_) / double(kPieceLimits.appliedUnits),
                         double(laidOut_ + made_) / double(kPieceLimits.layoutSteps)});
    }

    bool exhausted() const { return steps_ >= kMatchUnits || applied_ >= kPieceLimits.appliedUnits; }
    // A rule applied to an element, at its cost.
    void applied(std::size_t cost) { applied_ += kPieceLimits.perMatch + cost; }
    // An element's names looked up in a sheet's index: a unit each.
    void lookedUp(std::size_t names) { steps_ += names; }

    // Changes whenever a style already read may have changed (a new
    // document, the styles of a document read again), so that what its
    // elements remember of their ancestors' styles is read afresh.
    std::uint32_t styleEpoch() const { return styleEpoch_; }
    void stylesChanging() { ++styleEpoch_; }
    // The styles of part of the document read again, within a first call:
    // the first changes the epoch, those within it (its elements') need not.
    bool beginReparse() { return reparsing_++ == 0; }
    void endReparse() { --reparsing_; }

    // An element of the piece made.
    void made() { made_ += kPieceLimits.perElementMade; }

    // Whether laying out took all of its budget.
    bool layoutExhausted() const { return laidOut_ >= kPieceLimits.layoutSteps; }

    // The engine asked an inline element about the words it places: four
    // such questions count a step.
    void askedInline() {
        if (++inlineAsks_ % 4 == 0) ++laidOut_;
    }

    // Whether an element with this many children may be laid out (again).
    bool layOut(std::size_t children) {
        if (laidOut_ >= kPieceLimits.layoutSteps) return false;
        laidOut_ += 1 + children;
        return true;
    }

    // weight: in units of a step (see Matched::weight).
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
    static constexpr std::size_t kMatchUnits = kPieceLimits.matchSteps * kPieceLimits.stepUnits;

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
    std::size_t made_ = 0;
    std::size_t inlineAsks_ = 0;
    std::uint32_t styleEpoch_ = 1;
    int reparsing_ = 0;
};

}  // namespace web
