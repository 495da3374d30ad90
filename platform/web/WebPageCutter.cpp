#include "web/WebPageCutter.h"

#include <algorithm>
#include <optional>

#include "web/WebTags.h"

namespace web {

namespace {

// Attributes of one tag beyond this many are dropped.
constexpr std::size_t kMostAttributes = 64;

// Where the tag starting at html[at] ('<') ends (after its '>'; quoted
// attribute values may hold '>'), and where its attributes beyond
// kMostAttributes start (npos when it has no more).
struct TagSpan {
    std::size_t end;
    std::size_t tooMany = std::string_view::npos;
};

TagSpan tagSpan(std::string_view html, std::size_t at) {
    std::size_t i = at + 1;
    while (i < html.size() && !web::blank(html[i]) && html[i] != '/' && html[i] != '>') ++i;
    TagSpan span{html.size()};
    std::size_t attributes = 0;
    bool inName = false;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '>') {
            span.end = i + 1;
            return span;
        }
        if (c == '=') {
            inName = false;
            ++i;
            while (i < html.size() && web::blank(html[i])) ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const std::size_t close = html.find(html[i], i + 1);
                if (close == std::string_view::npos) return span;
                i = close + 1;
            } else {
                while (i < html.size() && !web::blank(html[i]) && html[i] != '>') ++i;
            }
            continue;
        }
        if (web::blank(c) || c == '/') {
            inName = false;
        } else if (!inName) {
            inName = true;
            if (++attributes > kMostAttributes && span.tooMany == std::string_view::npos) span.tooMany = i;
        }
        ++i;
    }
    return span;
}

// The name of the tag whose name starts at html[from], as written.
std::string_view tagName(std::string_view html, std::size_t from) {
    std::size_t end = from;
    while (end < html.size() && !web::blank(html[end]) && html[end] != '/' && html[end] != '>') ++end;
    return html.substr(from, end - from);
}

// Where the text of a raw-text element (a script, a style) that starts at
// `from` ends: at its own end tag, or at the end of the page.
std::size_t rawTextEnd(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        if (html.size() - at - 2 < name.size()) break;
        if (!sameLetters(html.substr(at + 2, name.size()), name)) continue;
        const std::size_t after = at + 2 + name.size();
        if (after == html.size() || web::blank(html[after]) || html[after] == '/' || html[after] == '>') return at;
    }
    return html.size();
}

// Elements that, at the start of a part, would be read into its head: no
// part starts with their tags.
bool headPart(TagId name) {
    for (const TagId t : {tag("html"), tag("head"), tag("body"), tag("title"), tag("meta"), tag("link"), tag("style"),
                          tag("script"), tag("base"), tag("noscript"), tag("template")}) {
        if (name == t) return true;
    }
    return false;
}

// Where a comment that starts at html[at] ("<!--") ends, as the parser
// ends it: at the first "-->" or "--!>" after its start, or at once for
// "<!-->" and "<!--->"; at the end of the page when nothing ends it. What
// the parser reads after it is read here too, so that no tag the parser
// sees is left out of the nesting model. A comment that ends can be left
// out of the part: the parser would only make a node of it that shows
// nothing.
struct CommentSpan {
    std::size_t end;
    bool plain;
};

CommentSpan commentSpan(std::string_view html, std::size_t at) {
    const std::size_t body = at + 4;
    if (html.compare(body, 1, ">") == 0) return {body + 1, true};
    if (html.compare(body, 2, "->") == 0) return {body + 2, true};
    for (std::size_t dashes = html.find("--", body); dashes != std::string_view::npos;
         dashes = html.find("--", dashes + 1)) {
        if (html.compare(dashes + 2, 1, ">") == 0) return {dashes + 3, true};
        if (html.compare(dashes + 2, 2, "!>") == 0) return {dashes + 4, true};
    }
    return {html.size(), false};
}

}  // namespace

std::size_t PageCutter::textCut(std::size_t from, std::size_t at) const {
    const std::string_view html = html_;
    std::size_t cut = at;
    // After white space; not before a line break, which the parser drops
    // after the start tag of a <pre> or a <textarea> opened again.
    for (std::size_t k = at; k > from && k + 256 > at; --k) {
        if (web::blank(html[k - 1]) && html[k] != '\n') {
            cut = k;
            break;
        }
    }
    while (cut > from && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) --cut;
    // A character reference goes whole to the next part.
    const std::size_t near = cut > from + 32 ? cut - 32 : from;
    const std::size_t amp = html.substr(near, cut - near).rfind('&');
    if (amp != std::string_view::npos && html.substr(near + amp, cut - near - amp).find(';') == std::string_view::npos) {
        cut = near + amp;
    }
    return cut > from ? cut : at;
}

std::string PageCutter::next() {
    std::string part;
    std::optional<std::size_t> cut;
    const auto cutAt = [&](std::size_t at) {
        cut = at;
        nextCut_ = at - dropped_ + kWebPartBytes;
        workFrom_ = work();
    };
    // A kept tag starts at `at`: a cut there when one is due.
    const auto tagAt = [&](std::size_t at, bool formattingBefore) {
        if (!inBody_) return;
        const std::size_t where = at - dropped_;
        const std::size_t done = work() - workFrom_;
        const bool bytes = where >= nextCut_ && !(formattingBefore && where < nextCut_ + kWebPartBytes);
        const bool elements = done >= kPartWork && !(formattingBefore && done < 2 * kPartWork);
        if (bytes || elements) cutAt(at);
    };
    // A text that runs from `from` to `end` without a tag: a cut within it
    // when it alone would make the part too long.
    const auto withinText = [&](std::size_t from, std::size_t end) {
        from = std::max(from, copied_);
        if (!inBody_ || end <= from || end - from <= kWebPartBytes) return false;
        cutAt(textCut(from, from + kWebPartBytes));
        return true;
    };
    const std::string_view html = html_;
    std::size_t& i = at_;
    if (rawEnd_ > i && !withinText(i, rawEnd_)) {
        // The rest of the text of a script, a <textarea>, … that ended the last part.
        i = textFrom_ = rawEnd_;
    }
    while (!cut) {
        const std::size_t tag = html.find('<', i);
        const std::size_t textEnd = tag == std::string_view::npos ? html.size() : tag;
        if (!inBody_ && textEnd > textFrom_ + kWebPartBytes) {
            // Text before any tag of the body: the parser opens the body for it.
            inBody_ = html.substr(textFrom_, kWebPartBytes).find_first_not_of(" \t\n\r\f") != std::string_view::npos;
        }
        if (withinText(std::max(i, textFrom_), textEnd)) break;
        if ((i = tag) == std::string_view::npos) break;
        // A part that took this much of the page ends, even when most of it was dropped.
        if (inBody_ && i - copied_ >= kLongestPart) {
            cutAt(i);
            break;
        }
        if (i > textFrom_) {
            model_.text();
            ++textRuns_;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const CommentSpan comment = commentSpan(html, i);
            if (comment.plain) drop(i, comment.end);
            i = comment.end;
        } else if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const std::size_t close = html.find('>', i);
            i = close == std::string_view::npos ? html.size() : close + 1;
        } else if (i + 2 < html.size() && html[i + 1] == '/' && web::letter(html[i + 2])) {
            const TagSpan span = tagSpan(html, i);
            const std::size_t end = span.end;
            const TagId name = tagId(tagName(html, i + 2));
            const bool formattingBefore = model_.formattingOpen();
            if (!model_.end(name, tagName(html, i + 2))) {
                // A part may end before a tag that is left out too: a page
                // whose tags are all dropped still ends its parts by their work.
                if (!headPart(name)) tagAt(i, formattingBefore);
                drop(i, end);
            } else {
                if (!headPart(name) && kindOfTag(name) != TagKind::Text) tagAt(i, formattingBefore);
                // The parser ignores an end tag's attributes, yet compares
                // each with every one before it as it reads them.
                if (span.tooMany != std::string_view::npos) drop(span.tooMany, html[end - 1] == '>' ? end - 1 : end);
            }
            i = end;
        } else if (i + 1 < html.size() && web::letter(html[i + 1])) {
            const TagSpan span = tagSpan(html, i);
            const std::size_t end = span.end;
            const std::string_view written = tagName(html, i + 1);
            const TagId name = tagId(written);
            const bool formattingBefore = model_.formattingOpen();
            if (!model_.start(name, written, html.substr(i, end - i))) {
                if (!headPart(name)) tagAt(i, formattingBefore);
                drop(i, end);
            } else {
                if (!headPart(name)) {
                    tagAt(i, formattingBefore);
                    inBody_ = true;
                }
                if (span.tooMany != std::string_view::npos) {
                    // The parser would compare each attribute with every one before it.
                    drop(span.tooMany, html[end - 1] == '>' ? end - 1 : end);
                }
            }
            i = end;
            if (kindOfTag(name) == TagKind::Text) {
                const std::size_t rawEnd = name == web::tag("plaintext") ? html.size() : rawTextEnd(html, i, written);
                // A style sheet is read whole (a rule cut in two would be lost).
                if (name != web::tag("style") && name != web::tag("title") && withinText(i, rawEnd)) {
                    rawEnd_ = rawEnd;
                } else {
                    i = rawEnd;
                }
            }
        } else {
            ++i;
            continue;  // a "<" that opens nothing: text
        }
        // The tag is done with: its drops count from here on.
        dropped_ = pendingDropped_;
        textFrom_ = i;
    }
    if (cut) {
        i = std::max(i, *cut);
        emitTo(part, *cut);
    } else {
        emitTo(part, html.size());
        finished_ = true;
    }
    return part;
}

void PageCutter::drop(std::size_t from, std::size_t to) {
    pendingDropped_ += to - from;
    if (!drops_.empty() && drops_.back().second == from) {
        // Tags dropped one after another (a page may have a million): one range.
        drops_.back().second = to;
    } else {
        drops_.push_back({from, to});
    }
}

void PageCutter::emitTo(std::string& out, std::size_t to) {
    while (applied_ < drops_.size() && drops_[applied_].first < to) {
        auto& [from, end] = drops_[applied_];
        out.append(html_.substr(copied_, from - copied_));
        if (end > to) {
            // Drops joined across the cut (a comment left out, then the tag
            // the part ends before): the rest is left out of the next part.
            from = to;
            copied_ = to;
            return;
        }
        copied_ = end;
        ++applied_;
    }
    if (applied_ == drops_.size()) {
        drops_.clear();
        applied_ = 0;
    }
    out.append(html_.substr(copied_, to - copied_));
    copied_ = to;
}

}  // namespace web
