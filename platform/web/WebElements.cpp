#include "web/WebElements.h"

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
#include <litehtml/el_tr.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <type_traits>
#include <vector>

#include "web/WebBudget.h"
#include "web/WebCustomProperties.h"
#include "web/WebRuleIndex.h"
#include "web/WebSeams.h"

namespace web {

namespace {

// The deepest the engine's own tables (those it makes around a row or cell
// whose parent is not a table's) nest: it lays each table's cells out three
// times over, so that rows nested in rows by a sheet would cost 3^n. A row
// or cell deeper than this is laid out as a block.
constexpr int kDeepestEngineTables = 4;

// How many of the engine's own tables an element lies within.
struct TableNesting {
    int engineTables = 0;
};

// Whether the engine makes a table of its own around an element shown so
// within a parent shown so (see document::fix_tables_layout).
bool makesEngineTable(litehtml::style_display display, litehtml::style_display parent) {
    using namespace litehtml;
    const bool inTable = parent == display_table || parent == display_inline_table;
    const bool inGroup =
        parent == display_table_row_group || parent == display_table_header_group || parent == display_table_footer_group;
    switch (display) {
        case display_table_row_group:
        case display_table_header_group:
        case display_table_footer_group:
        case display_table_caption:
        case display_table_column_group: return !inTable;
        case display_table_row: return !inTable && !inGroup;
        case display_table_cell: return !inTable && !inGroup && parent != display_table_row;
        case display_table_column: return !inTable && parent != display_table_column_group;
        default: return false;
    }
}

// The inherited properties the engine reads of every element: what an
// element's ancestors answer for them is remembered (see Matched).
constexpr std::array<const char*, 20> kInheritedNames = {
    "color",           "cursor",          "font-family",
    "font-style",      "font-weight",     "line-height",
    "list-style-image", "list-style-image-baseurl", "list-style-position",
    "list-style-type", "text-align",      "text-decoration",
    "text-indent",     "text-transform",  "vertical-align",
    "visibility",      "white-space",     "border-collapse",
    "-litehtml-border-spacing-x", "-litehtml-border-spacing-y"};

int inheritedSlot(const char* name) {
    if (!name) return -1;
    for (std::size_t i = 0; i < kInheritedNames.size(); ++i) {
        if (name[0] == kInheritedNames[i][0] && std::strcmp(name, kInheritedNames[i]) == 0) return int(i);
    }
    return -1;
}

// The engine's own element for a tag (Base), matched and laid out within the piece's budget.
template <class Base>
class Matched : public Base, public IndexedElement, public TableNesting {
public:
    Matched(const std::shared_ptr<litehtml::document>& doc, PieceBudget& budget, PieceRules& rules)
        : Base(doc), budget_(budget), rules_(rules) {}

    using Base::select;
    int select(const litehtml::css_selector& selector, bool apply_pseudo) override {
        return budget_.select(this, selector, apply_pseudo, weight(selector, apply_pseudo),
                              [&] { return Base::select(selector, apply_pseudo); });
    }

    void apply_stylesheet(const litehtml::css& sheet) override { rules_.apply(*this, sheet); }

    // Counted across the pieces the element is cut into (see WebSeams.h).
    bool is_nth_child(const litehtml::element::ptr& el, int num, int off, bool of_type) const override {
        return seamNthChild(*this, this->m_children, el, num, off, of_type, false);
    }
    bool is_nth_last_child(const litehtml::element::ptr& el, int num, int off, bool of_type) const override {
        return seamNthChild(*this, this->m_children, el, num, off, of_type, true);
    }
    bool is_only_child(const litehtml::element::ptr& el, bool of_type) const override {
        return seamOnlyChild(*this, this->m_children, el, of_type);
    }

    // What the engine's own apply_stylesheet does for the element itself,
    // for the rules that can match it only. The blocks that read custom
    // properties are read once every custom property the element's rules
    // set is known; an element for ::before or ::after is made only where
    // its rules give it something to show ("content"), as a browser makes it.
    void applyRules(const litehtml::css& sheet, const RuleIndex& rules) override {
        if constexpr (std::is_same_v<Base, litehtml::el_anchor>) {
            if (this->get_attr("href")) this->m_pseudo_classes.push_back("link");
        }
        this->remove_before_after();
        const auto& selectors = sheet.selectors();
        std::vector<MatchedRule>& matched = rules_.matched();
        matched.clear();
        bool reads = false;
        for (const std::uint32_t at : rules_.candidates(rules, *this, this->m_tag, this->m_class_values, budget_)) {
            const litehtml::css_selector::ptr& rule = selectors[at];
            const int found = select(*rule, false);
            if (found == litehtml::select_no_match) continue;
            auto used = std::make_unique<litehtml::used_selector>(rule, false);
            if (rule->is_media_valid() &&
                (!(found & litehtml::select_match_pseudo_class) || select(*rule, true) != litehtml::select_no_match)) {
                const auto made = found & litehtml::select_match_with_after    ? MatchedRule::After
                                  : found & litehtml::select_match_with_before ? MatchedRule::Before
                                                                               : MatchedRule::Own;
                matched.push_back({at, made});
                if (made == MatchedRule::Own) {
                    used->m_used = true;
                    reads = reads || rules.block(at).var;
                }
            }
            this->m_used_styles.push_back(std::move(used));
        }
        const char* attribute = this->get_attr("style");
        const std::string ownCustoms = attribute && std::strstr(attribute, "--") ? customDeclarations(attribute) : "";
        if (reads) {
            // Every custom property the element will have, so that a block
            // reads those set by the rules after it too.
            for (const auto& m : matched) {
                const RuleIndex::Block& block = rules.block(m.rule);
                if (m.made == MatchedRule::Own && !block.customs.empty()) this->html_tag::add_style(block.customs, "");
            }
            if (!ownCustoms.empty()) this->html_tag::add_style(ownCustoms, "");
        }
        std::vector<std::string>& texts = rules_.texts();
        texts.clear();
        for (const auto& m : matched) {
            const RuleIndex::Block& block = rules.block(m.rule);
            if (m.made == MatchedRule::Own && block.var) texts.push_back(resolved(selectors[m.rule]->m_style, *this));
        }
        std::size_t next = 0;
        for (const auto& m : matched) {
            if (m.made != MatchedRule::Own) continue;
            const litehtml::css_selector& rule = *selectors[m.rule];
            const RuleIndex::Block& block = rules.block(m.rule);
            if (block.read) {
                this->m_style.combine(*block.read);
            } else {
                this->add_style(block.var ? texts[next++] : rule.m_style, rule.m_baseurl);
            }
            budget_.applied(block.cost);
        }
        // The element's own custom properties come after the sheet's, as its
        // style attribute does, for the elements within it.
        if (!ownCustoms.empty()) this->html_tag::add_style(ownCustoms, "");
        for (const auto made : {MatchedRule::Before, MatchedRule::After}) makeGenerated(made, matched, selectors, rules);
    }

    // The engine reads an inherited property that an element does not set
    // from its parent, and so on up to the root, for every such property of
    // every element and word: the piece's elements times its depth, which
    // text deep in nested tables makes millions of steps. What the
    // ancestors answer is kept for the element, so that each element asks
    // its parent once a property; it is read afresh once a style that was
    // read may have changed.
    const char* get_style_property(const char* name, bool inherited, const char* def) const override {
        const int slot = inherited ? inheritedSlot(name) : -1;
        if (slot < 0) return Base::get_style_property(name, inherited, def);
        const char* own = this->m_style.get_property(name);
        if (own && strcasecmp(own, "inherit") != 0) return own;
        const auto parent = this->parent();
        if (!parent) return own ? own : def;
        Above& above = above_[std::size_t(slot)];
        if (above.epoch != budget_.styleEpoch()) {
            above.value = parent->get_style_property(name, true, nullptr);
            above.epoch = budget_.styleEpoch();
        }
        return above.value ? above.value : def;
    }

    void refresh_styles() override {
        budget_.stylesChanging();
        Base::refresh_styles();
    }

    // The style attribute's var()s put in place as the rules' are, before
    // the engine reads it.
    void parse_styles(bool is_reparse) override {
        // The engine reads the styles from the root down, each element's
        // own before those within it: what the elements remember of their
        // ancestors holds for one such reading. Read again from an element
        // (its style attribute changed), what was remembered goes.
        if (!this->parent()) budget_.stylesChanging();
        if (is_reparse && budget_.beginReparse()) budget_.stylesChanging();
        struct End {
            PieceBudget& budget;
            bool is_reparse;
            ~End() {
                if (is_reparse) budget.endReparse();
            }
        } end{budget_, is_reparse};
        if (const char* attribute = this->get_attr("style"); attribute && hasVar(attribute)) {
            const std::string customs = customDeclarations(attribute);
            if (!customs.empty()) this->html_tag::add_style(customs, "");
            const std::string text = resolved(attribute, *this);
            this->set_attr("style", text.c_str());
        }
        nestTables();
        Base::parse_styles(is_reparse);
    }

    // The engine asks these of each inline element around every word it
    // places, to the outermost, several times a word: words deep in inline
    // elements cost as many steps, counted as laying out is.
    bool is_first_child_inline(const litehtml::element::ptr& el) const override {
        budget_.askedInline();
        return Base::is_first_child_inline(el);
    }
    bool is_last_child_inline(const litehtml::element::ptr& el) override {
        budget_.askedInline();
        return Base::is_last_child_inline(el);
    }

    int render(int x, int y, int max_width, bool second_pass) override {
        if (!budget_.layOut(this->get_children_count())) return 0;
        const int width = Base::render(x, y, max_width, second_pass);
        if constexpr (std::is_same_v<Base, litehtml::el_td>) return seamCellWidth(*this, width);
        return width;
    }

private:
    // Counts the engine's tables the element lies within, and has a row or
    // cell that would be in one too many shown as a block.
    void nestTables() {
        if (const char* attribute = this->get_attr("style"); attribute && std::strstr(attribute, "display")) {
            this->html_tag::add_style(attribute, "");  // as the engine is about to
        }
        const auto display = litehtml::style_display(litehtml::value_index(
            this->get_style_property("display", false, "inline"), style_display_strings, litehtml::display_inline));
        const auto parent = this->parent();
        const auto* outer = dynamic_cast<const TableNesting*>(parent.get());
        engineTables = outer ? outer->engineTables : 0;
        if (!parent || !makesEngineTable(display, parent->get_display())) return;
        if (engineTables >= kDeepestEngineTables) {
            this->m_style.add_property("display", "block", nullptr, true, nullptr);
        } else {
            ++engineTables;
        }
    }

    // A block with its var()s put in place for an element, at its cost.
    std::string resolved(const std::string& block, const litehtml::element& element) {
        if (budget_.exhausted()) return customDeclarations(block);
        std::size_t work = 0;
        std::string text = resolvedBlock(block, element, work);
        budget_.applied(work + block.size() * kPieceLimits.perByteReadAgain);
        return text;
    }

    // The element made for ::before or ::after, with the blocks that match
    // it in order, if they say what it shows.
    void makeGenerated(MatchedRule::Made made, const std::vector<MatchedRule>& matched,
                       const litehtml::css_selector::vector& selectors, const RuleIndex& rules) {
        RuleIndex::Block::Content content = RuleIndex::Block::Content::Unsaid;
        for (const auto& m : matched) {
            const RuleIndex::Block& block = rules.block(m.rule);
            if (m.made == made && block.content != RuleIndex::Block::Content::Unsaid) content = block.content;
        }
        if (content != RuleIndex::Block::Content::Some) return;
        auto element = made == MatchedRule::After ? this->get_element_after() : this->get_element_before();
        if (!element) return;
        for (const auto& m : matched) {
            if (m.made != made) continue;
            const litehtml::css_selector& rule = *selectors[m.rule];
            const std::string& text = rule.m_style;
            element->add_style(rules.block(m.rule).var ? resolved(text, *element) : text, rule.m_baseurl);
            budget_.applied(text.size() * kPieceLimits.perGeneratedByte);
        }
    }

    // A step, a step more for each class, attribute or pseudo-class of the
    // selector's last part, and a unit for each comparison these make: a
    // class with each of the element's classes, a pseudo-class such as
    // :nth-child with each of the element's siblings.
    std::size_t weight(const litehtml::css_selector& selector, bool pseudo) const {
        std::size_t w = kPieceLimits.stepUnits;
        for (const auto& part : selector.m_right.m_attrs) {
            w += kPieceLimits.stepUnits + part.class_val.size() * this->m_class_values.size();
            if (pseudo && part.condition == litehtml::select_pseudo_class) {
                if (auto parent = this->parent()) w += parent->get_children_count();
            }
        }
        return w;
    }

    // What the ancestors answered for an inherited property (see
    // get_style_property), and for which reading of the styles.
    struct Above {
        const char* value = nullptr;
        std::uint32_t epoch = 0;
    };
    mutable std::array<Above, kInheritedNames.size()> above_{};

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

// A picture that waits or cannot be had: it is there for the page and
// draws nothing; it takes the room the page gives it (a width and a height,
// by its attributes or its style), so that nothing moves when it comes, and
// none when the page gives no size.
class AbsentPicture : public Matched<litehtml::el_image> {
public:
    using Matched::Matched;
    void parse_styles(bool is_reparse) override {
        Matched::parse_styles(is_reparse);
        if (m_css_width.is_predefined() || m_css_height.is_predefined()) m_display = litehtml::display_none;
    }
};

}  // namespace

std::shared_ptr<litehtml::element> makePieceElement(std::string_view name, bool pictureHere,
                                                    const std::shared_ptr<litehtml::document>& doc,
                                                    PieceBudget& budget, PieceRules& rules) {
    if (name == "img") {
        if (pictureHere) return std::make_shared<Matched<litehtml::el_image>>(doc, budget, rules);
        return std::make_shared<AbsentPicture>(doc, budget, rules);
    }
    if (name == "li") return std::make_shared<ListItem>(doc, budget, rules);
    if (name == "p") return std::make_shared<Matched<litehtml::el_para>>(doc, budget, rules);
    if (name == "br") return std::make_shared<Matched<litehtml::el_break>>(doc, budget, rules);
    if (name == "div") return std::make_shared<Matched<litehtml::el_div>>(doc, budget, rules);
    if (name == "a") return std::make_shared<Matched<litehtml::el_anchor>>(doc, budget, rules);
    if (name == "table") return std::make_shared<Matched<litehtml::el_table>>(doc, budget, rules);
    if (name == "tr") return std::make_shared<Matched<litehtml::el_tr>>(doc, budget, rules);
    if (name == "td" || name == "th") return std::make_shared<Matched<litehtml::el_td>>(doc, budget, rules);
    if (name == "font") return std::make_shared<Matched<litehtml::el_font>>(doc, budget, rules);
    if (name == "body") return std::make_shared<Matched<litehtml::el_body>>(doc, budget, rules);
    if (name == "style" || name == "script" || name == "link" || name == "base" || name == "title") return nullptr;
    return std::make_shared<Matched<litehtml::html_tag>>(doc, budget, rules);
}

}  // namespace web
