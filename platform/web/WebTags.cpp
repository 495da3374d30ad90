#include "web/WebTags.h"

#include <unordered_map>

namespace web {

namespace {

// What the nesting model needs to know of a tag, looked up once for each tag
// of the page: a page of a million tags asks a million times.
struct TagFacts {
    TagKind kind = TagKind::Other;
    bool closesParagraph = false;  // its start closes an open paragraph
    bool scopeBoundary = false;    // an end tag looks for its element no further down
    bool inlineElement = false;
};

const TagFacts& factsOf(std::string_view name) {
    static const std::unordered_map<std::string_view, TagFacts> facts = [] {
        std::unordered_map<std::string_view, TagFacts> made;
        const auto kind = [&](TagKind k, std::initializer_list<std::string_view> names) {
            for (const auto n : names) made[n].kind = k;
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
            made[n].closesParagraph = true;
        }
        for (const auto n : {"table", "td", "th", "caption", "template", "applet", "object", "marquee", "button"}) {
            made[n].scopeBoundary = true;
        }
        for (const auto n : {"a", "abbr", "acronym", "b", "bdi", "bdo", "big", "cite", "code", "data", "dfn", "em",
                             "font", "i", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span",
                             "strike", "strong", "sub", "sup", "time", "tt", "u", "var"}) {
            made[n].inlineElement = true;
        }
        return made;
    }();
    static const TagFacts none;
    const auto it = facts.find(name);
    return it == facts.end() ? none : it->second;
}

}  // namespace

TagKind kindOfTag(std::string_view name) { return factsOf(name).kind; }

bool closesParagraph(std::string_view name) { return factsOf(name).closesParagraph; }

bool scopeBoundary(std::string_view name) { return factsOf(name).scopeBoundary; }

bool inlineElement(std::string_view name) { return factsOf(name).inlineElement; }

}  // namespace web
