#pragma once

// The cascade: a style sheet's rules indexed by what their selectors ask of
// an element, so that an element is tried only against the rules that can
// match it, and the sheets a piece's elements are matched against.

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "web/WebBudget.h"

namespace web {

// The rules of a style sheet by what the last compound of their selector
// asks of an element: an id, else a class, else a tag; the few that ask none
// of these are tried on every element. An element is then tried only
// against the rules that can match it (a few dozen of a framework's
// hundreds), in the sheet's own order (by specificity, then as written), so
// that what applies, and in which order, is what trying every rule gives.
// Ids and classes match in any case, as the engine compares them (ASCII
// letters folded); tags as written.
//
// A rule's declarations are read once, here, rather than again for every
// element it applies to as the engine would: what an element takes from
// them is the same, read once or each time, except where the reading
// depends on the element (a var() of the custom properties it has, a
// background's position added to the one it has), and those blocks are
// read for each element. Built once for a sheet.
class RuleIndex {
public:
    struct Block {
        // Read once; nullptr for a block read for each element.
        std::unique_ptr<litehtml::style> read;
        // What applying it costs (see PieceBudget::applied).
        std::size_t cost = 0;
        // Whether a declaration of it reads a custom property (var()):
        // read for each element once its custom properties are known (see
        // WebCustomProperties.h).
        bool var = false;
        // The custom properties it sets, as the engine is to keep them.
        std::string customs;
        // What it says of "content", which an element made for ::before or
        // ::after needs to be made at all.
        enum class Content { Unsaid, None, Some } content = Content::Unsaid;
    };

    explicit RuleIndex(const litehtml::css& sheet);

    const Block& block(std::uint32_t rule) const { return blocks_[rule]; }

    // The places in the sheet of the rules an element with this tag, id and
    // classes can match, in the sheet's order; returns how many of the
    // element's names were looked up.
    std::size_t candidates(const std::string& tag, const char* id, const litehtml::string_vector& classes,
                           std::vector<std::uint32_t>& out, std::vector<std::string>& names) const {
        out.assign(everywhere_.begin(), everywhere_.end());
        std::size_t lookups = 1;
        add(tags_, tag, out);
        if (id) {
            ++lookups;
            add(ids_, folded(id), out);
        }
        if (!classes_.empty() && !classes.empty()) {
            // An element may name a class many times over: each is looked up once.
            names.clear();
            for (const auto& name : classes) names.push_back(folded(name));
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            for (const auto& name : names) add(classes_, name, out);
            lookups += names.size();
        }
        std::sort(out.begin(), out.end());
        return lookups;
    }

private:
    using Buckets = std::unordered_map<std::string, std::vector<std::uint32_t>>;

    static std::string folded(std::string_view name);
    static void add(const Buckets& buckets, const std::string& key, std::vector<std::uint32_t>& out);

    static Block read(const litehtml::css_selector& rule);

    Buckets ids_, classes_, tags_;
    std::vector<std::uint32_t> everywhere_;
    std::vector<Block> blocks_;  // of each rule
};

// An element that applies a sheet's rules to itself through the sheet's index.
class IndexedElement {
public:
    virtual void applyRules(const litehtml::css& sheet, const RuleIndex& rules) = 0;

protected:
    ~IndexedElement() = default;
};

// A rule that matched an element: for the element itself, or for the one
// made for its ::before or ::after.
struct MatchedRule {
    enum Made { Own, Before, After };
    std::uint32_t rule;
    Made made;
};

// The indexes of the sheets a piece's elements are matched against: the
// engine's defaults and the page's own are indexed once; any other sheet
// (the engine's for a piece's own style elements, which pieces do not have)
// once for the piece it comes with.
class PieceRules {
public:
    PieceRules(const RuleIndex& defaults, const litehtml::css& defaultSheet)
        : defaults_(defaults), defaultSheet_(defaultSheet) {}

    void setPageRules(const litehtml::css* sheet);

    // Applies the sheet to an element and to everything within it, in the
    // engine's order (an element before its children), walking the tree
    // with a list of its own rather than the stack.
    void apply(litehtml::element& top, const litehtml::css& sheet);

    // The rules of the sheet that can match the element, in the sheet's order.
    const std::vector<std::uint32_t>& candidates(const RuleIndex& rules, const litehtml::html_tag& element,
                                                 const std::string& tag, const litehtml::string_vector& classes,
                                                 PieceBudget& budget) {
        candidates_.clear();
        if (budget.exhausted()) return candidates_;
        budget.lookedUp(rules.candidates(tag, element.get_attr("id"), classes, candidates_, names_));
        return candidates_;
    }

    // Scratch for the element being matched (one at a time).
    std::vector<MatchedRule>& matched() { return matched_; }
    std::vector<std::string>& texts() { return texts_; }

private:
    const RuleIndex& defaults_;
    const litehtml::css& defaultSheet_;
    const litehtml::css* pageSheet_ = nullptr;
    std::unique_ptr<RuleIndex> page_;
    std::vector<std::uint32_t> candidates_;  // scratch
    std::vector<std::string> names_;         // scratch
    std::vector<MatchedRule> matched_;       // scratch
    std::vector<std::string> texts_;         // scratch
};

// The index of the engine's sheet of defaults (see sharedContext), built once.
const RuleIndex& defaultRules();

}  // namespace web
