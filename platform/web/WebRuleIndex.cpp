/*
 * Files each rule of a style sheet under the id, else the class, else the tag that the last
 * compound of its selector asks for, and reads each rule's declaration block once into a Block
 * that holds its cost, whether it uses var(), its custom properties and what it says of "content".
 * PieceRules::apply walks an element tree and hands each IndexedElement the index of the sheet
 * being applied. That index is the prebuilt one for the defaults, the one for the page set by
 * setPageRules, or else one built for that single call. defaultRules builds the index of the
 * defaults on its first call and never frees it.
 */
#include "web/WebRuleIndex.h"

#include <algorithm>

#include "web/WebCustomProperties.h"
#include "web/WebStyleSheet.h"

namespace web {

RuleIndex::RuleIndex(const litehtml::css& sheet) {
    const auto& rules = sheet.selectors();
    blocks_.reserve(rules.size());
    // The position i of a rule becomes its uint32 index into blocks_ and into exactly one bucket,
    // so candidates can sort the indexes back into the sheet's order.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const litehtml::css_element_selector& last = rules[i]->m_right;
        const litehtml::css_attribute_selector* id = nullptr;
        const litehtml::css_attribute_selector* cls = nullptr;
        for (const auto& part : last.m_attrs) {
            // Only "=" conditions name one definite value; a rule asking for [id^=x] falls through
            // to its tag or to everywhere_.
            if (part.condition != litehtml::select_equal) continue;
            if (!id && part.attribute == "id") id = &part;
            // "[class=…]" has no class of its own to ask for (the engine
            // asks only that the attribute be there).
            if (!cls && part.attribute == "class" && !part.class_val.empty()) cls = &part;
        }
        const auto at = std::uint32_t(i);
        // An id outranks a class, and a class outranks a tag: "div.a#b" is filed only under "b",
        // and any element it matches has that id.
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

std::string RuleIndex::folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Only ASCII letters are folded; other bytes, UTF-8 included, stay as they are.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

void RuleIndex::add(const Buckets& buckets, const std::string& key, std::vector<std::uint32_t>& out) {
    if (auto it = buckets.find(key); it != buckets.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

RuleIndex::Block RuleIndex::read(const litehtml::css_selector& rule) {
    Block block;
    const std::string text = folded(rule.m_style);
    block.var = hasVar(text);
    block.customs = customDeclarations(rule.m_style);
    // The last "content" of the block, as the engine keeps the last one.
    for (auto at = text.find("content"); at != std::string::npos; at = text.find("content", at + 1)) {
        // This skips a match inside a longer name: in "align-content:x" the character before the
        // match is '-'.
        if (at > 0 && text[at - 1] != ';' && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
        std::size_t colon = at + 7;
        while (colon < text.size() && text[colon] == ' ') ++colon;
        if (colon >= text.size() || text[colon] != ':') continue;
        std::size_t end = text.find(';', colon);
        std::string_view value(text.data() + colon + 1, (end == std::string::npos ? text.size() : end) - colon - 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // Each later declaration overwrites the earlier one; for "content:'a';content: none" the
        // result is None.
        block.content = value.rfind("none", 0) == 0 || value.rfind("normal", 0) == 0 ? Block::Content::None
                                                                                    : Block::Content::Some;
    }
    bool perElement = block.var;
    for (auto at = text.find("background"); !perElement && at != std::string::npos;
         at = text.find("background", at + 1)) {
        // In "background-color" the character at at+10 is '-', so it stays shared; the
        // "background" shorthand, or a match at the end of the text, makes the block per element.
        perElement = at + 10 >= text.size() || text[at + 10] != '-';
    }
    if (perElement) {
        // A block read again for every element costs by its length in bytes.
        block.cost = text.size() * kPieceLimits.perByteReadAgain;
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
    // Sorting and then removing duplicates counts distinct names, so "color:red;color:blue" costs
    // one perProperty.
    std::sort(names.begin(), names.end());
    block.cost = std::size_t(std::unique(names.begin(), names.end()) - names.begin()) * kPieceLimits.perProperty;
    return block;
}

void PieceRules::setPageRules(const litehtml::css* sheet) {
    pageSheet_ = sheet;
    page_.reset();
    if (sheet) page_ = std::make_unique<RuleIndex>(*sheet);
}

void PieceRules::apply(litehtml::element& top, const litehtml::css& sheet) {
    std::unique_ptr<RuleIndex> other;
    // The sheet is recognized by its address, not by its contents.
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
        // Children are pushed last to first, so they pop in document order, each after its parent.
        for (std::size_t i = e->get_children_count(); i-- > 0;) {
            litehtml::element* child = e->get_child(int(i)).get();
            if (child && child->get_display() != litehtml::display_inline_text) todo.push_back(child);
        }
    }
}

const RuleIndex& defaultRules() {
    // The index is built on the first call and never freed, so the reference it returns stays
    // valid.
    static const RuleIndex* rules = new RuleIndex(sharedContext().master_css());
    return *rules;
}

}  // namespace web
