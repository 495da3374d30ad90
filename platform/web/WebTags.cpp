#include "web/WebTags.h"

#include <vector>

namespace web {

namespace {

// What the nesting model needs to know of a tag, looked up for each tag of
// the page: a page of a million tags asks a million times, so the lookup
// is by the name's hash in a table made once, with no copy of the name.
struct TagFacts {
    TagKind kind = TagKind::Other;
    bool closesParagraph = false;  // its start closes an open paragraph
    bool scopeBoundary = false;    // an end tag looks for its element no further down
    bool inlineElement = false;
};

constexpr std::size_t kKnownCount = std::size(kKnownTags);

// FNV-1a, of the name in lower case.
constexpr std::uint64_t nameHash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(lowerChar(c));
        h *= 0x100000001b3ull;
    }
    return h;
}

bool sameName(std::string_view written, std::string_view lower) {
    if (written.size() != lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (lowerChar(written[i]) != lower[i]) return false;
    }
    return true;
}

struct Tables {
    // Open addressing by hash: slot holds 1 + the known tag's place (0: empty).
    static constexpr std::size_t kSlots = 512;
    std::uint16_t slots[kSlots] = {};
    TagFacts facts[kKnownCount + 1];  // by id (0: none)

    Tables() {
        for (std::size_t i = 0; i < kKnownCount; ++i) {
            std::size_t at = nameHash(kKnownTags[i]) % kSlots;
            while (slots[at] != 0) at = (at + 1) % kSlots;
            slots[at] = std::uint16_t(i + 1);
        }
        const auto kind = [&](TagKind k, std::initializer_list<std::string_view> names) {
            for (const auto n : names) facts[find(n)].kind = k;
        };
        kind(TagKind::Void, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                             "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame"});
        kind(TagKind::Text, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                             "plaintext"});
        kind(TagKind::Formatting,
             {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        kind(TagKind::Section, {"tbody", "thead", "tfoot", "caption", "colgroup"});
        kind(TagKind::Row, {"tr"});
        kind(TagKind::Cell, {"td", "th"});
        kind(TagKind::Item, {"li", "dd", "dt"});
        kind(TagKind::Paragraph, {"p"});
        kind(TagKind::Option, {"option", "optgroup"});
        kind(TagKind::Ruby, {"rb", "rp", "rt", "rtc"});
        kind(TagKind::Ignored, {"html", "head", "body"});
        for (const auto n : {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                             "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                             "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "pre", "section",
                             "summary", "table", "ul"}) {
            facts[find(n)].closesParagraph = true;
        }
        for (const auto n : {"table", "td", "th", "caption", "template", "applet", "object", "marquee", "button"}) {
            facts[find(n)].scopeBoundary = true;
        }
        for (const auto n : {"a", "abbr", "acronym", "b", "bdi", "bdo", "big", "cite", "code", "data", "dfn", "em",
                             "font", "i", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span",
                             "strike", "strong", "sub", "sup", "time", "tt", "u", "var"}) {
            facts[find(n)].inlineElement = true;
        }
    }

    TagId find(std::string_view name) const {
        const std::uint64_t h = nameHash(name);
        for (std::size_t at = h % kSlots; slots[at] != 0; at = (at + 1) % kSlots) {
            if (sameName(name, kKnownTags[slots[at] - 1])) return slots[at];
        }
        return h | kUnknownTagBit;
    }
};

const Tables& tables() {
    static const Tables made;
    return made;
}

const TagFacts& factsOf(TagId id) {
    const Tables& t = tables();
    return knownTag(id) ? t.facts[id] : t.facts[0];
}

}  // namespace

TagId tagId(std::string_view name) {
    // The longest known name is shorter than this: a longer one is no known tag.
    if (name.size() > 16) return nameHash(name) | kUnknownTagBit;
    return tables().find(name);
}

TagKind kindOfTag(TagId id) { return factsOf(id).kind; }

bool closesParagraph(TagId id) { return factsOf(id).closesParagraph; }

bool scopeBoundary(TagId id) { return factsOf(id).scopeBoundary; }

bool inlineElement(TagId id) { return factsOf(id).inlineElement; }

}  // namespace web
