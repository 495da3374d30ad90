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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "web/WebBudget.h"
#include "web/WebRuleIndex.h"

namespace web {

namespace {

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
                    budget_.applied(rule->m_style.size() * kPieceLimits.perGeneratedByte);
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
        std::size_t w = kPieceLimits.stepUnits;
        for (const auto& part : selector.m_right.m_attrs) {
            w += kPieceLimits.stepUnits + part.class_val.size() * this->m_class_values.size();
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
