#include "web/WebStyleSheet.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <vector>

#include "web/WebTags.h"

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

constexpr std::size_t kLongestSelector = 1024;
constexpr int kMostCompounds = 16;
constexpr int kMostSimpleSelectors = 32;
constexpr int kDeepestParentheses = 2;
constexpr std::size_t kMostSelectors = 32768;
constexpr std::size_t kLongestDeclaration = 2048;
constexpr std::size_t kLongestContent = 64;
constexpr std::size_t kLongestBlock = 64 * 1024;
constexpr std::size_t kMostBlockCopies = 8 << 20;
constexpr std::size_t kLongestMediaQuery = 1024;
constexpr int kDeepestMedia = 4;

bool cssBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }

std::string_view trimmedCss(std::string_view s) {
    while (!s.empty() && cssBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && cssBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The text with its comments taken out, as the engine takes them out
// (within strings too; one left open runs to the end).
std::string withoutCssComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("/*", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string_view::npos) break;
        at = close + 2;
    }
    return out;
}

// A character of a string that `quote` opened: its closing quote ends it,
// and a backslash takes the character after it along (i moves past that one).
void stepInCssString(std::string_view text, std::size_t& i, char& quote) {
    if (text[i] == '\\') {
        ++i;
    } else if (text[i] == quote) {
        quote = 0;
    }
}

// The parts of a text between the separators that stand outside quotes,
// parentheses and brackets.
std::vector<std::string_view> splitCss(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    int nesting = 0;
    char quote = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            stepInCssString(text, i, quote);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++nesting;
        } else if ((c == ')' || c == ']') && nesting > 0) {
            --nesting;
        } else if (c == separator && nesting == 0) {
            out.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(text.substr(from));
    return out;
}

// Whether the engine can match a selector (one of a rule's list) at a
// bounded cost: see boundedStyleSheet.
bool boundedSelector(std::string_view selector) {
    if (selector.empty() || selector.size() > kLongestSelector) return false;
    if (selector.find_first_of(",{};@") != std::string_view::npos) return false;
    int parentheses = 0, deepest = 0, brackets = 0, compounds = 0, simple = 0;
    bool inCompound = false;
    char quote = 0;
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (quote) {
            stepInCssString(selector, i, quote);
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            deepest = std::max(deepest, ++parentheses);
        } else if (c == ')') {
            parentheses = std::max(0, parentheses - 1);
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            brackets = std::max(0, brackets - 1);
        }
        if (parentheses == 0 && brackets == 0 && (cssBlank(c) || c == '>' || c == '+' || c == '~')) {
            inCompound = false;
            continue;
        }
        if (c == '.' || c == '#' || c == '[' || c == ':') ++simple;
        if (!inCompound) {
            inCompound = true;
            ++compounds;
        }
    }
    return compounds <= kMostCompounds && simple <= kMostSimpleSelectors && deepest <= kDeepestParentheses;
}

// The media features the engine can tell (its own list): a query that asks
// of any other one is taken as false, where the engine would take it as true.
bool knownMediaFeature(std::string_view name) {
    static const char* const known[] = {
        "width", "min-width", "max-width", "height", "min-height", "max-height", "device-width",
        "min-device-width", "max-device-width", "device-height", "min-device-height", "max-device-height",
        "orientation", "aspect-ratio", "min-aspect-ratio", "max-aspect-ratio", "device-aspect-ratio",
        "min-device-aspect-ratio", "max-device-aspect-ratio", "color", "min-color", "max-color", "color-index",
        "min-color-index", "max-color-index", "monochrome", "min-monochrome", "max-monochrome", "resolution",
        "min-resolution", "max-resolution"};
    for (const char* k : known) {
        if (name == k) return true;
    }
    return false;
}

// A media query list as the engine can evaluate it against the view (a
// screen in a light colour scheme): the queries that can never hold here
// (those that ask of a feature the engine does not know, or of a dark
// scheme) left out, "only" and "and" taken out (the engine reads "and" as a
// media type of its own, so "print and (…)" would hold on a screen), and
// "prefers-color-scheme: light" taken as true. "" when no query is left.
std::string mediaQueries(std::string_view prelude) {
    std::string out;
    const std::string lowered = lowerCase(prelude);
    for (std::string_view query : splitCss(lowered, ',')) {
        std::string kept;
        bool holds = true;
        std::size_t at = 0;
        query = trimmedCss(query);
        while (holds && at < query.size()) {
            while (at < query.size() && cssBlank(query[at])) ++at;
            if (at >= query.size()) break;
            if (query[at] == '(') {
                const std::size_t close = query.find(')', at);
                if (close == std::string_view::npos) {
                    holds = false;
                    break;
                }
                const std::string_view expression = query.substr(at + 1, close - at - 1);
                at = close + 1;
                const std::size_t colon = expression.find(':');
                const std::string_view feature = trimmedCss(expression.substr(0, colon));
                const std::string_view value =
                    colon == std::string_view::npos ? std::string_view() : trimmedCss(expression.substr(colon + 1));
                if (feature == "prefers-color-scheme") {
                    holds = value == "light";
                    continue;
                }
                if (!knownMediaFeature(feature) || expression.find_first_of("<>=(") != std::string_view::npos) {
                    holds = false;
                    continue;
                }
                kept += " (";
                kept += expression;
                kept += ')';
                continue;
            }
            std::size_t end = at;
            while (end < query.size() && !cssBlank(query[end]) && query[end] != '(') ++end;
            const std::string_view word = query.substr(at, end - at);
            at = end;
            if (word == "and" || word == "only") continue;
            kept += ' ';
            kept += word;
        }
        if (!holds || query.empty()) continue;
        if (!out.empty()) out += ',';
        out += trimmedCss(kept).empty() ? "all" : trimmedCss(kept);
    }
    return out;
}

// A rule's declarations without those the engine would pay too much for.
std::string boundedDeclarations(std::string_view block) {
    std::string out;
    for (std::string_view declaration : splitCss(block, ';')) {
        declaration = trimmedCss(declaration);
        if (declaration.empty() || declaration.size() > kLongestDeclaration) continue;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lowerCase(trimmedCss(declaration.substr(0, colon)));
        if (name == "content" && trimmedCss(declaration.substr(colon + 1)).size() > kLongestContent) continue;
        if (out.size() + declaration.size() + 1 > kLongestBlock) break;
        out += declaration;
        out += ';';
    }
    return out;
}

class SheetFilter {
public:
    std::string run(std::string_view sheet) {
        const std::string text = withoutCssComments(sheet);
        rules(text, 0);
        return std::move(out_);
    }

private:
    // The rules of a text, read as the engine reads them: a rule's block
    // ends at the first "}", an at-rule's at its matching one.
    void rules(std::string_view text, int depth) {
        std::size_t at = 0;
        while (true) {
            while (at < text.size() && cssBlank(text[at])) ++at;
            if (at >= text.size()) return;
            if (text[at] == '@') {
                const std::size_t open = text.find_first_of("{;", at);
                if (open == std::string_view::npos) return;
                if (text[open] == ';') {  // @import, @charset: nothing here
                    at = open + 1;
                    continue;
                }
                const std::size_t close = matchingBrace(text, open);
                const std::string_view prelude = trimmedCss(text.substr(at, open - at));
                const std::string_view inner =
                    text.substr(open + 1, (close == std::string_view::npos ? text.size() : close) - open - 1);
                std::string queries;
                if (depth < kDeepestMedia && prelude.size() <= kLongestMediaQuery &&
                    lowerCase(prelude.substr(0, 6)) == "@media" &&
                    (prelude.size() == 6 || cssBlank(prelude[6]) || prelude[6] == '(')) {
                    queries = mediaQueries(prelude.substr(6));
                }
                if (!queries.empty()) {
                    const std::size_t before = out_.size();
                    out_ += "@media ";
                    out_ += queries;
                    out_ += "{\n";
                    const std::size_t opened = out_.size();
                    rules(inner, depth + 1);
                    if (out_.size() == opened) {
                        out_.resize(before);
                    } else {
                        out_ += "}\n";
                    }
                }
                if (close == std::string_view::npos) return;
                at = close + 1;
                continue;
            }
            const std::size_t open = text.find('{', at), close = text.find('}', at);
            if (open == std::string_view::npos || close == std::string_view::npos) return;
            if (close < open) {  // a "}" with no rule before it
                at = close + 1;
                continue;
            }
            rule(text.substr(at, open - at), text.substr(open + 1, close - open - 1));
            at = close + 1;
        }
    }

    static std::size_t matchingBrace(std::string_view text, std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}' && --depth == 0) {
                return i;
            }
        }
        return std::string_view::npos;
    }

    void rule(std::string_view selectors, std::string_view block) {
        const std::string declarations = boundedDeclarations(block);
        if (declarations.empty()) return;
        std::string kept;
        std::size_t count = 0;
        for (std::string_view selector : splitCss(selectors, ',')) {
            selector = trimmedCss(selector);
            if (selectors_ >= kMostSelectors || copies_ + declarations.size() > kMostBlockCopies) break;
            if (!boundedSelector(selector)) continue;
            if (count++) kept += ',';
            kept += selector;
            ++selectors_;
            copies_ += declarations.size();
        }
        if (kept.empty()) return;
        out_ += kept;
        out_ += '{';
        out_ += declarations;
        out_ += "}\n";
    }

    std::string out_;
    std::size_t selectors_ = 0;  // kept so far
    std::size_t copies_ = 0;     // bytes of the blocks' copies, one for each selector kept
};

}  // namespace

std::string boundedStyleSheet(std::string_view sheet) { return SheetFilter().run(sheet); }

litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kDefaultStyles);
        return c;
    }();
    return *context;
}

}  // namespace web
