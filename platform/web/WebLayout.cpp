#include "web/WebLayout.h"

#include <glib.h>
#include <litehtml/litehtml.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>
#include <litehtml/el_tr.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "net/Url.h"
#include "ui/TextMetrics.h"
#include "web/WebSource.h"

namespace web {

namespace {

// What a page is drawn with unless it says otherwise: the usual defaults of
// a browser, links in the app's own blue.
constexpr const char* kDefaultStyles = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, h1, h2, h3, h4, h5, h6, ol, p, ul, center,
dir, hr, menu, pre, article, aside, footer, header, hgroup, main, nav, section, figure, figcaption, details,
summary, legend, listing, xmp { display: block; }
head, script, style, title, meta, link, base, template { display: none; }
body { margin: 8px; }
p, blockquote, dl, figure, ul, ol, menu, dir, pre, listing, xmp { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
ul, ol, menu, dir { padding-left: 40px; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th, dt { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small, sub, sup { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
pre, xmp, listing { white-space: pre; }
center { text-align: center; }
hr { border-style: solid; border-width: 1px 0 0 0; border-color: #b0b0b0; margin-top: 0.5em; margin-bottom: 0.5em; height: 0; }
table { display: table; border-spacing: 2px; border-collapse: separate; text-indent: 0; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
a[href] { color: #007aff; text-decoration: underline; }
img { display: inline-block; max-width: 100%; }
br { display: block; }
)";

// A run of letters longer than this is broken into pieces of kWordPiece:
// a line can break between them, so no line is wider than the page.
constexpr std::size_t kLongestWord = 20;
constexpr std::size_t kWordPiece = 10;
// Widths of the same word in the same font are measured once (up to this many kept).
constexpr std::size_t kWidthCacheSize = 50000;
// Nothing of a piece lies beyond this many points (a page that claims more is cut there).
constexpr double kTallestPiece = 100000;
// The largest text a page gets (a larger size gives this one), as the text metrics draw it.
constexpr int kLargestFontSize = 1000;
// A text longer than this is measured by its first this many bytes, in
// proportion: words come cut into pieces of ten letters, so only a list's
// number in roman figures (a thousand letters at a million) runs so long.
constexpr std::size_t kLongestMeasured = 256;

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

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    if ((lead >> 3) == 30) return 4;
    return 1;
}

std::uint32_t codePoint(const char* s, std::size_t n) {
    const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(s[i])); };
    switch (n) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default: return b(0);
    }
}

// Characters between any two of which a line may break: the CJK scripts and their punctuation.
bool breaksAround(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that never starts a line: it stays with the character before it.
bool closingPunctuation(std::uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
        case 0xFF09: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x201D: case 0x2019:
        case 0x2026:
            return true;
        default:
            return false;
    }
}

ui::Color colorOf(const litehtml::web_color& c) { return ui::Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0); }

ui::Rect rectOf(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }

// The cost of laying out a piece, kept within bounds: matching the style
// sheet against it, and laying its elements out.
//
// Matching. The engine matches a selector from its right: for a descendant (or
// sibling) combinator it tries the rest of the selector on every ancestor
// (or earlier sibling) in turn, each of which tries the rest of the rest on
// its own ancestors, so that "div div … div" of 30 steps over 60 nested
// blocks takes minutes. Each element of the piece is ours (see
// Container::create_element): it is tried against the rules that can match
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
// depends on the element (a var() of its own properties, a background's
// position added to the one it has), and those blocks are read as the
// engine reads them. Built once for a sheet.
class RuleIndex {
public:
    struct Block {
        // Read once; nullptr for a block read for each element.
        std::unique_ptr<litehtml::style> read;
        // What applying it costs (see PieceBudget::applied).
        std::size_t cost = 0;
    };

    explicit RuleIndex(const litehtml::css& sheet) {
        const auto& rules = sheet.selectors();
        blocks_.reserve(rules.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const litehtml::css_element_selector& last = rules[i]->m_right;
            const litehtml::css_attribute_selector* id = nullptr;
            const litehtml::css_attribute_selector* cls = nullptr;
            for (const auto& part : last.m_attrs) {
                if (part.condition != litehtml::select_equal) continue;
                if (!id && part.attribute == "id") id = &part;
                // "[class=…]" has no class of its own to ask for (the engine
                // asks only that the attribute be there).
                if (!cls && part.attribute == "class" && !part.class_val.empty()) cls = &part;
            }
            const auto at = std::uint32_t(i);
            if (id) {
                ids_[folded(id->val)].push_back(at);
            } else if (cls) {
                classes_[folded(cls->class_val.front())].push_back(at);
            } else if (!last.m_tag.empty() && last.m_tag != "*") {
                tags_[last.m_tag].push_back(at);
            } else {
                everywhere_.push_back(at);
            }
            blocks_.push_back(read(*rules[i]));
        }
    }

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

    static std::string folded(std::string_view name) {
        std::string out(name);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
        return out;
    }
    static void add(const Buckets& buckets, const std::string& key, std::vector<std::uint32_t>& out) {
        if (auto it = buckets.find(key); it != buckets.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }

    static Block read(const litehtml::css_selector& rule) {
        Block block;
        const std::string text = folded(rule.m_style);
        bool perElement = text.find("var(") != std::string::npos;
        for (auto at = text.find("background"); !perElement && at != std::string::npos;
             at = text.find("background", at + 1)) {
            perElement = at + 10 >= text.size() || text[at + 10] != '-';
        }
        if (perElement) {
            block.cost = text.size();
            return block;
        }
        block.read = std::make_unique<litehtml::style>();
        block.read->add(rule.m_style.c_str(), rule.m_baseurl.c_str(), nullptr);
        // The properties it sets, by their names as written (a shorthand
        // sets a handful).
        std::vector<std::string_view> names;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(';', start);
            if (end == std::string::npos) end = text.size();
            const std::string_view declaration(text.data() + start, end - start);
            if (const auto colon = declaration.find(':'); colon != std::string_view::npos) {
                names.push_back(declaration.substr(0, colon));
            }
            start = end + 1;
        }
        std::sort(names.begin(), names.end());
        block.cost = std::size_t(std::unique(names.begin(), names.end()) - names.begin()) * kAppliedPerProperty;
        return block;
    }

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

// The indexes of the sheets a piece's elements are matched against: the
// engine's defaults and the page's own are indexed once; any other sheet
// (the engine's for a piece's own style elements, which pieces do not have)
// once for the piece it comes with.
class PieceRules {
public:
    PieceRules(const RuleIndex& defaults, const litehtml::css& defaultSheet)
        : defaults_(defaults), defaultSheet_(defaultSheet) {}

    void setPageRules(const litehtml::css* sheet) {
        pageSheet_ = sheet;
        page_.reset();
        if (sheet) page_ = std::make_unique<RuleIndex>(*sheet);
    }

    // Applies the sheet to an element and to everything within it, in the
    // engine's order (an element before its children), walking the tree
    // with a list of its own rather than the stack.
    void apply(litehtml::element& top, const litehtml::css& sheet) {
        std::unique_ptr<RuleIndex> other;
        const RuleIndex* rules = &sheet == &defaultSheet_ ? &defaults_ : &sheet == pageSheet_ ? page_.get() : nullptr;
        if (!rules) {
            other = std::make_unique<RuleIndex>(sheet);
            rules = other.get();
        }
        std::vector<litehtml::element*> todo{&top};
        while (!todo.empty()) {
            litehtml::element* e = todo.back();
            todo.pop_back();
            auto* indexed = dynamic_cast<IndexedElement*>(e);
            if (!indexed) {
                // The engine's own elements (the ones generated for ::before
                // and ::after take no rules).
                e->apply_stylesheet(sheet);
                continue;
            }
            indexed->applyRules(sheet, *rules);
            for (std::size_t i = e->get_children_count(); i-- > 0;) {
                litehtml::element* child = e->get_child(int(i)).get();
                if (child && child->get_display() != litehtml::display_inline_text) todo.push_back(child);
            }
        }
    }

    // The rules of the sheet that can match the element, in the sheet's order.
    const std::vector<std::uint32_t>& candidates(const RuleIndex& rules, const litehtml::html_tag& element,
                                                 const std::string& tag, const litehtml::string_vector& classes,
                                                 PieceBudget& budget) {
        candidates_.clear();
        if (budget.exhausted()) return candidates_;
        budget.lookedUp(rules.candidates(tag, element.get_attr("id"), classes, candidates_, names_));
        return candidates_;
    }

private:
    const RuleIndex& defaults_;
    const litehtml::css& defaultSheet_;
    const litehtml::css* pageSheet_ = nullptr;
    std::unique_ptr<RuleIndex> page_;
    std::vector<std::uint32_t> candidates_;  // scratch
    std::vector<std::string> names_;         // scratch
};

// The engine's own element for a tag (Base), matched and laid out within the piece's budget.
template <class Base>
class Matched : public Base, public IndexedElement {
public:
    Matched(const std::shared_ptr<litehtml::document>& doc, PieceBudget& budget, PieceRules& rules)
        : Base(doc), budget_(budget), rules_(rules) {}

    using Base::select;
    int select(const litehtml::css_selector& selector, bool apply_pseudo) override {
        return budget_.select(this, selector, apply_pseudo, weight(selector, apply_pseudo),
                              [&] { return Base::select(selector, apply_pseudo); });
    }

    void apply_stylesheet(const litehtml::css& sheet) override { rules_.apply(*this, sheet); }

    // What the engine's own apply_stylesheet does for the element itself,
    // for the rules that can match it only.
    void applyRules(const litehtml::css& sheet, const RuleIndex& rules) override {
        if constexpr (std::is_same_v<Base, litehtml::el_anchor>) {
            if (this->get_attr("href")) this->m_pseudo_classes.push_back("link");
        }
        this->remove_before_after();
        const auto& selectors = sheet.selectors();
        for (const std::uint32_t at : rules_.candidates(rules, *this, this->m_tag, this->m_class_values, budget_)) {
            const litehtml::css_selector::ptr& rule = selectors[at];
            const int found = select(*rule, false);
            if (found == litehtml::select_no_match) continue;
            auto used = std::make_unique<litehtml::used_selector>(rule, false);
            if (rule->is_media_valid() &&
                (!(found & litehtml::select_match_pseudo_class) || select(*rule, true) != litehtml::select_no_match)) {
                const RuleIndex::Block& block = rules.block(at);
                if (found & (litehtml::select_match_with_after | litehtml::select_match_with_before)) {
                    // The element made for it reads the block itself.
                    auto made = found & litehtml::select_match_with_after ? this->get_element_after()
                                                                          : this->get_element_before();
                    if (made) made->add_style(rule->m_style, rule->m_baseurl);
                    budget_.applied(rule->m_style.size() * kGeneratedWeight);
                } else {
                    if (block.read) {
                        this->m_style.combine(*block.read);
                    } else {
                        this->add_style(rule->m_style, rule->m_baseurl);
                    }
                    budget_.applied(block.cost);
                    used->m_used = true;
                }
            }
            this->m_used_styles.push_back(std::move(used));
        }
    }

    int render(int x, int y, int max_width, bool second_pass) override {
        if (!budget_.layOut(this->get_children_count())) return 0;
        return Base::render(x, y, max_width, second_pass);
    }

private:
    // A step, a step more for each class, attribute or pseudo-class of the
    // selector's last part, and a unit for each comparison these make: a
    // class with each of the element's classes, a pseudo-class such as
    // :nth-child with each of the element's siblings.
    std::size_t weight(const litehtml::css_selector& selector, bool pseudo) const {
        std::size_t w = kStepUnits;
        for (const auto& part : selector.m_right.m_attrs) {
            w += kStepUnits + part.class_val.size() * this->m_class_values.size();
            if (pseudo && part.condition == litehtml::select_pseudo_class) {
                if (auto parent = this->parent()) w += parent->get_children_count();
            }
        }
        return w;
    }

    PieceBudget& budget_;
    PieceRules& rules_;
};

// A list item. The engine's own numbers each item when it is first laid
// out (an attribute its marker reads): the list's start, counted on by the
// items before it. The same here, counted without overflow.
class ListItem : public Matched<litehtml::html_tag> {
public:
    using Matched::Matched;
    int render(int x, int y, int max_width, bool second_pass) override {
        if (m_list_style_type >= litehtml::list_style_type_armenian && !numbered_) {
            if (auto list = parent()) {
                const char* start = list->get_attr("start");
                long long number = start ? std::strtol(start, nullptr, 10) : 1;
                for (std::size_t i = 0, n = list->get_children_count(); i < n; ++i) {
                    const auto item = list->get_child(int(i));
                    if (item.get() == this) break;
                    const char* tag = item->get_tagName();
                    if (tag && std::strcmp(tag, "li") == 0) ++number;
                }
                number = std::clamp<long long>(number, INT_MIN, INT_MAX);
                set_attr("list_index", std::to_string(number).c_str());
            }
            numbered_ = true;
        }
        return Matched::render(x, y, max_width, second_pass);
    }

private:
    bool numbered_ = false;
};

// A picture that waits or cannot be had: it is there for the page, but
// takes no room and draws nothing.
class AbsentPicture : public Matched<litehtml::html_tag> {
public:
    using Matched::Matched;
    void parse_styles(bool is_reparse) override {
        html_tag::parse_styles(is_reparse);
        m_display = litehtml::display_none;
    }
};

litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kDefaultStyles);
        return c;
    }();
    return *context;
}

const RuleIndex& defaultRules() {
    static const RuleIndex* rules = new RuleIndex(sharedContext().master_css());
    return *rules;
}

}  // namespace

class WebLayoutEngine::Container final : public litehtml::document_container {
public:
    Container(std::string base, PictureLookup pictures) : base_(std::move(base)), pictures_(std::move(pictures)) {}

    litehtml::css* userStyles() { return styles_.selectors().empty() ? nullptr : &styles_; }

    void setStyles(const std::string& text) {
        if (text.empty()) return;
        // The sheet is read once, with a document of its own to read it against.
        auto doc = litehtml::document::createFromUTF8("", this, &sharedContext());
        styles_.parse_stylesheet(text.c_str(), base_.c_str(), doc, nullptr);
        styles_.sort_selectors();
        rules_.setPageRules(userStyles());
    }

    void begin(WebPieceLayout& out, int width) {
        out_ = &out;
        width_ = width;
        budget_.reset();
    }
    void end() {
        if (out_) out_->work = budget_.spent();
        out_ = nullptr;
    }

    std::string address(const char* src) const { return net::resolveWebAddress(base_, src ? src : ""); }

    void notePicture(const std::string& url) {
        if (!out_ || url.empty()) return;
        if (std::find(out_->pictures.begin(), out_->pictures.end(), url) == out_->pictures.end()) {
            out_->pictures.push_back(url);
        }
    }

    std::shared_ptr<ui::Image> pictureAt(const std::string& url) const {
        return net::isWebAddress(url) && pictures_ ? pictures_(url) : nullptr;
    }

    // ---- Fonts and text

    struct FontRecord {
        ui::Font font;
        unsigned decoration;
        int ascent = 0;
        int descent = 0;
        int height = 0;
        int xHeight = 0;
    };

    // The same size, weight and decoration is one font, measured once: the
    // engine asks again for every element of every piece it lays out.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        size = std::clamp(size, 0, kLargestFontSize);
        const bool bold = weight >= 600;
        unsigned decorations = 0;
        if (decoration & litehtml::font_decoration_underline) decorations |= WebPaint::Underline;
        if (decoration & litehtml::font_decoration_linethrough) decorations |= WebPaint::LineThrough;
        if (decoration & litehtml::font_decoration_overline) decorations |= WebPaint::Overline;
        const int key = (size * 2 + (bold ? 1 : 0)) * 8 + int(decorations);
        auto [it, added] = fontIds_.try_emplace(key, 0);
        if (added) {
            FontRecord record;
            record.font = bold ? ui::Font::boldSystem(size) : ui::Font::system(size);
            record.decoration = decorations;
            {
                auto guard = ui::TextMetrics::lock();
                auto* layout = static_cast<PangoLayout*>(
                    ui::TextMetrics::createLayout(nullptr, "x", record.font, 0, ui::LineBreak::Clip, ui::TextAlignment::Left));
                if (layout) {
                    PangoRectangle ink, logical;
                    pango_layout_get_pixel_extents(layout, &ink, &logical);
                    record.ascent = int(std::lround(double(pango_layout_get_baseline(layout)) / PANGO_SCALE));
                    record.height = logical.height;
                    record.xHeight = ink.height;
                    g_object_unref(layout);
                }
            }
            record.descent = std::max(0, record.height - record.ascent);
            fonts_.push_back(record);
            it->second = fonts_.size();
        }
        const FontRecord& record = fonts_[it->second - 1];
        if (fm) {
            fm->ascent = record.ascent;
            fm->descent = record.descent;
            fm->height = record.height;
            fm->x_height = record.xHeight;
            fm->draw_spaces = true;  // so the text of a line reads with its spaces
        }
        return it->second;
    }

    void delete_font(litehtml::uint_ptr) override {}

    const FontRecord* fontOf(litehtml::uint_ptr id) const {
        return id >= 1 && id <= fonts_.size() ? &fonts_[id - 1] : nullptr;
    }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr id) override {
        const FontRecord* f = fontOf(id);
        if (!f || !text || !*text) return 0;
        std::string key = std::to_string(id);
        key += '\0';
        key += text;
        if (auto it = widths_.find(key); it != widths_.end()) return it->second;
        if (widths_.size() >= kWidthCacheSize) widths_.clear();
        const std::size_t length = std::strlen(text);
        double width;
        if (length > kLongestMeasured) {
            std::size_t cut = kLongestMeasured;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            width = ui::TextMetrics::advance(std::string(text, cut), f->font) * double(length) /
                    double(std::max<std::size_t>(cut, 1));
        } else {
            width = ui::TextMetrics::advance(text, f->font);
        }
        const int rounded = int(std::lround(std::clamp(width, 0.0, kTallestPiece)));
        widths_.emplace(std::move(key), rounded);
        return rounded;
    }

    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override {
        std::string word;
        std::size_t letters = 0;  // in word
        const auto flush = [&] {
            if (word.empty()) return;
            if (letters > kLongestWord) {
                // Pieces of kWordPiece characters, whole characters each.
                std::size_t at = 0, count = 0, start = 0;
                while (at < word.size()) {
                    at += utf8Length(static_cast<unsigned char>(word[at]));
                    if (++count == kWordPiece || at >= word.size()) {
                        on_word(word.substr(start, std::min(at, word.size()) - start).c_str());
                        start = at;
                        count = 0;
                    }
                }
            } else {
                on_word(word.c_str());
            }
            word.clear();
            letters = 0;
        };
        const std::size_t size = std::strlen(text);
        std::size_t i = 0;
        while (i < size) {
            const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), size - i);
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                flush();
                const char space[2] = {c, 0};
                on_space(space);
            } else {
                const std::uint32_t cp = codePoint(text + i, n);
                if (breaksAround(cp)) {
                    // One character a word; closing punctuation stays with the one before it.
                    if (closingPunctuation(cp) && !word.empty()) {
                        word.append(text + i, n);
                        flush();
                    } else {
                        flush();
                        word.assign(text + i, n);
                        letters = 1;
                        // Wait for what follows: it may be punctuation to keep with it.
                        if (i + n >= size || !closingPunctuation(codePoint(text + i + n, std::min(
                                                 utf8Length(static_cast<unsigned char>(text[i + n])), size - i - n)))) {
                            flush();
                        }
                    }
                } else {
                    word.append(text + i, n);
                    ++letters;
                }
            }
            i += n;
        }
        flush();
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr id, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const FontRecord* f = fontOf(id);
        if (!out_ || !f || !text || !*text) return;
        const ui::Rect frame = rectOf(pos);
        const double baseline = frame.maxY() - f->descent;
        const ui::Color c = colorOf(color);
        // Words drawn one after the other in the same style are one text.
        if (!out_->paints.empty()) {
            WebPaint& last = out_->paints.back();
            if (last.kind == WebPaint::Kind::Text && last.baseline == baseline && last.font == f->font &&
                last.color == c && last.decoration == f->decoration && std::fabs(last.frame.maxX() - frame.x()) < 0.5) {
                last.text += text;
                last.frame.size.width = frame.maxX() - last.frame.x();
                last.frame.size.height = std::max(last.frame.height(), frame.height());
                return;
            }
        }
        WebPaint p;
        p.kind = WebPaint::Kind::Text;
        p.frame = frame;
        p.color = c;
        p.text = text;
        p.font = f->font;
        p.baseline = baseline;
        p.decoration = f->decoration;
        out_->paints.push_back(std::move(p));
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!out_) return;
        WebPaint p;
        p.kind = WebPaint::Kind::Marker;
        p.frame = rectOf(marker.pos);
        p.color = colorOf(marker.color);
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle: p.marker = WebPaint::MarkerShape::Circle; break;
            case litehtml::list_style_type_square: p.marker = WebPaint::MarkerShape::Square; break;
            case litehtml::list_style_type_disc: p.marker = WebPaint::MarkerShape::Disc; break;
            case litehtml::list_style_type_none: return;
            default: {
                // A numbered list: the number with a full stop, right before the item.
                const FontRecord* f = fontOf(marker.font);
                if (!f) return;
                const std::string number = std::to_string(marker.index) + ".";
                const int width = text_width(number.c_str(), marker.font);
                litehtml::position at = marker.pos;
                at.x = marker.pos.x + marker.pos.width - width;
                at.width = width;
                at.y = marker.pos.y - f->ascent + marker.pos.height;
                at.height = f->ascent + f->descent;
                draw_text(0, number.c_str(), marker.font, marker.color, at);
                return;
            }
        }
        out_->paints.push_back(std::move(p));
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) override {
        const std::string url = address(src);
        if (net::isWebAddress(url)) notePicture(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = sz.height = 0;
        if (auto image = pictureAt(address(src))) {
            const ui::Size s = image->size();
            sz.width = int(std::lround(std::clamp(s.width, 0.0, kTallestPiece)));
            sz.height = int(std::lround(std::clamp(s.height, 0.0, kTallestPiece)));
        }
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!out_) return;
        if (bg.color.alpha > 0) {
            WebPaint p;
            p.kind = WebPaint::Kind::Fill;
            p.frame = rectOf(bg.clip_box);
            p.color = colorOf(bg.color);
            out_->paints.push_back(std::move(p));
        }
        if (bg.image.empty()) return;
        const std::string url = address(bg.image.c_str());
        auto image = pictureAt(url);
        if (!image || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        WebPaint p;
        p.kind = WebPaint::Kind::Picture;
        p.frame = {double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                   double(bg.image_size.height)};
        p.text = url;
        p.image = std::move(image);
        out_->paints.push_back(std::move(p));
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& pos, bool) override {
        if (!out_) return;
        const auto side = [&](const litehtml::border& border, ui::Rect r) {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden || border.color.alpha == 0)
                return;
            WebPaint p;
            p.kind = WebPaint::Kind::Fill;
            p.frame = r;
            p.color = colorOf(border.color);
            out_->paints.push_back(std::move(p));
        };
        const ui::Rect r = rectOf(pos);
        side(b.top, {r.x(), r.y(), r.width(), double(b.top.width)});
        side(b.bottom, {r.x(), r.maxY() - b.bottom.width, r.width(), double(b.bottom.width)});
        side(b.left, {r.x(), r.y(), double(b.left.width), r.height()});
        side(b.right, {r.maxX() - b.right.width, r.y(), double(b.right.width), r.height()});
    }

    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase || tt == litehtml::text_transform_lowercase) {
            for (char& c : text) {
                if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
                if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            }
        }
    }
    // Style sheets by address are not fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override { client = {0, 0, width_, 480}; }

    // Every element of a piece is the engine's own for its tag, matching
    // style sheets through the piece's budget; the parts of a page's head
    // (never in a piece) are left to the engine.
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        if (!tag) return nullptr;
        const std::string_view name(tag);
        if (name == "img") {
            const auto src = attributes.find("src");
            const std::string url = src == attributes.end() ? std::string() : address(src->second.c_str());
            if (net::isWebAddress(url)) notePicture(url);
            if (pictureAt(url)) return std::make_shared<Matched<litehtml::el_image>>(doc, budget_, rules_);
            return std::make_shared<AbsentPicture>(doc, budget_, rules_);
        }
        if (name == "li") return std::make_shared<ListItem>(doc, budget_, rules_);
        if (name == "p") return std::make_shared<Matched<litehtml::el_para>>(doc, budget_, rules_);
        if (name == "br") return std::make_shared<Matched<litehtml::el_break>>(doc, budget_, rules_);
        if (name == "div") return std::make_shared<Matched<litehtml::el_div>>(doc, budget_, rules_);
        if (name == "a") return std::make_shared<Matched<litehtml::el_anchor>>(doc, budget_, rules_);
        if (name == "table") return std::make_shared<Matched<litehtml::el_table>>(doc, budget_, rules_);
        if (name == "tr") return std::make_shared<Matched<litehtml::el_tr>>(doc, budget_, rules_);
        if (name == "td" || name == "th") return std::make_shared<Matched<litehtml::el_td>>(doc, budget_, rules_);
        if (name == "font") return std::make_shared<Matched<litehtml::el_font>>(doc, budget_, rules_);
        if (name == "body") return std::make_shared<Matched<litehtml::el_body>>(doc, budget_, rules_);
        if (name == "style" || name == "script" || name == "link" || name == "base" || name == "title") return nullptr;
        return std::make_shared<Matched<litehtml::html_tag>>(doc, budget_, rules_);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width_;
        media.height = media.device_height = 480;
        media.color = 8;
        media.resolution = 163;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

private:
    std::string base_;
    PictureLookup pictures_;
    litehtml::css styles_;
    std::vector<FontRecord> fonts_;
    std::unordered_map<int, std::size_t> fontIds_;  // size, weight and decoration to a font's id
    std::unordered_map<std::string, int> widths_;
    WebPieceLayout* out_ = nullptr;
    int width_ = 320;
    PieceBudget budget_;
    PieceRules rules_{defaultRules(), sharedContext().master_css()};
};

WebLayoutEngine::WebLayoutEngine(const std::string& styles, std::string base, PictureLookup pictures)
    : base_(std::move(base)), container_(std::make_unique<Container>(base_, std::move(pictures))) {
    container_->setStyles(boundedStyleSheet(styles));
}

WebLayoutEngine::~WebLayoutEngine() = default;

WebPieceLayout WebLayoutEngine::layout(const std::string& piece, double width) {
    WebPieceLayout out;
    const int w = std::max(1, int(std::lround(std::clamp(width, 1.0, 10000.0))));
    container_->begin(out, w);
    auto doc = litehtml::document::createFromUTF8(piece.c_str(), container_.get(), &sharedContext(),
                                                  container_->userStyles());
    if (!doc) {
        container_->end();
        return out;
    }
    doc->render(w);
    out.height = std::clamp(double(doc->height()), 0.0, kTallestPiece);
    litehtml::position clip(0, 0, w, int(out.height));
    doc->draw(0, 0, 0, &clip);

    // What a tap opens: the words and pictures of the page's links.
    struct Step {
        litehtml::element::ptr element;
        std::string href;  // of the link it lies in
    };
    std::vector<Step> todo{{doc->root(), {}}};
    while (!todo.empty()) {
        Step step = std::move(todo.back());
        todo.pop_back();
        const auto& e = step.element;
        if (!e || !e->is_visible()) continue;
        std::string href = step.href;
        const char* tag = e->get_tagName();
        if (tag && std::strcmp(tag, "a") == 0) {
            if (const char* h = e->get_attr("href")) href = net::resolveWebAddress(base_, h);
        }
        if (!href.empty() && (dynamic_cast<litehtml::el_text*>(e.get()) || dynamic_cast<litehtml::el_image*>(e.get()))) {
            const ui::Rect frame = rectOf(e->get_placement());
            if (frame.isEmpty()) continue;
            // The words of a link side by side on a line are one area.
            if (!out.links.empty()) {
                WebLink& last = out.links.back();
                if (last.url == href && last.frame.y() == frame.y() && last.frame.height() == frame.height() &&
                    std::fabs(last.frame.maxX() - frame.x()) < 0.5) {
                    last.frame.size.width = frame.maxX() - last.frame.x();
                    continue;
                }
            }
            out.links.push_back({href, frame});
            continue;
        }
        for (std::size_t i = e->get_children_count(); i-- > 0;) todo.push_back({e->get_child(int(i)), href});
    }
    container_->end();
    return out;
}

}  // namespace web
