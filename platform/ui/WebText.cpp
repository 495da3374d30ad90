#include "ui/WebText.h"

#include <glib.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ui {

namespace {

std::string asciiLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The text as it is shown, written as it comes: runs of white space as one
// space, no spaces at the ends of lines, at most one empty line in a row,
// none at the start or the end.
class ShownText {
public:
    void put(char c) {
        if (c == '\n') {
            space_ = false;
            while (!out_.empty() && out_.back() == ' ') out_.pop_back();
            if (!out_.empty() && newlines_ < 2) out_ += '\n';
            ++newlines_;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            space_ = true;
        } else {
            if (space_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
            space_ = false;
            newlines_ = 0;
            out_ += c;
        }
    }
    void put(std::string_view text) {
        for (char c : text) put(c);
    }
    std::string take() {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
        return std::move(out_);
    }

private:
    std::string out_;
    bool space_ = false;
    int newlines_ = 0;
};

void putCodePoint(ShownText& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    char buffer[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), buffer);
    out.put(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// The most bytes from "&" to ";" of an entity we read; a longer one is text.
constexpr std::size_t kLongestEntity = 10;

// The entity at html[at] ('&'), written to out; returns the index after it,
// or at + 1 with a plain '&' when it is no entity we know. Only the bytes an
// entity can span are looked at, so a page of bare "&"s reads in one pass.
std::size_t entity(std::string_view html, std::size_t at, ShownText& out) {
    const std::size_t last = std::min(html.size(), at + kLongestEntity + 1);
    std::size_t end = at + 1;
    while (end < last && html[end] != ';') ++end;
    if (end >= last) {
        out.put('&');
        return at + 1;
    }
    const std::string_view name = html.substr(at + 1, end - at - 1);
    if (!name.empty() && name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (!digits.empty() && digits.size() <= 8 &&
            std::all_of(digits.begin(), digits.end(),
                        [hex](unsigned char c) { return hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0; })) {
            putCodePoint(out, static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, hex ? 16 : 10)));
            return end + 1;
        }
    }
    static const std::pair<const char*, const char*> known[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
        {"middot", "\u00B7"}, {"copy", "\u00A9"}, {"hellip", "\u2026"}, {"mdash", "\u2014"}, {"ldquo", "\u201C"},
        {"rdquo", "\u201D"},
    };
    for (const auto& [entityName, value] : known) {
        if (name == entityName) {
            out.put(value);
            return end + 1;
        }
    }
    out.put('&');
    return at + 1;
}

bool breaksLine(const std::string& tag) {
    static const char* blocks[] = {"br", "p", "div", "tr", "table", "ul", "ol", "h1", "h2", "h3", "h4",
                                   "h5", "h6", "hr", "section", "article", "header", "footer", "blockquote", "pre"};
    return std::any_of(std::begin(blocks), std::end(blocks), [&](const char* b) { return tag == b; });
}

// Where "</" and the tag's (lower-case) name stand, in any case, from `from`
// on; npos when nowhere. The reading goes on after what this finds, so each
// byte is looked at once however many such tags a page holds.
std::size_t findClosingTag(std::string_view html, std::size_t from, const std::string& tag) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        if (html.size() - at - 2 < tag.size()) break;
        bool same = true;
        for (std::size_t k = 0; k < tag.size() && same; ++k) {
            same = std::tolower(static_cast<unsigned char>(html[at + 2 + k])) == static_cast<unsigned char>(tag[k]);
        }
        if (same) return at;
    }
    return std::string_view::npos;
}

// bytes in the named encoding as UTF-8 through iconv: a byte that opens no
// valid sequence (and a sequence cut off at the end) becomes U+FFFD and the
// rest is still converted; an encoding iconv does not know leaves the bytes
// as they are.
std::string toUtf8(const std::string& bytes, const std::string& encoding) {
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out;
    // Converted a piece at a time: a long page needs no buffer of its size.
    std::vector<char> buffer(std::min<std::size_t>(4 * bytes.size() + 16, 64 * 1024));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        out += "\xEF\xBF\xBD";
        if (errno == EINVAL) break;  // cut off at the end
        ++in;                         // EILSEQ: skip the byte that opens nothing
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string textFromHtml(const std::string& page) {
    const std::string_view html(page);
    ShownText out;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            i = entity(html, i, out);
            continue;
        }
        if (c != '<') {
            // Line breaks in the source are white space; only tags break lines.
            out.put(c == '\n' ? ' ' : c);
            ++i;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const std::size_t close = html.find('>', i);
        if (close == std::string_view::npos) break;
        std::size_t n = i + 1;
        const bool closing = n < html.size() && html[n] == '/';
        if (closing) ++n;
        std::size_t nameEnd = n;
        while (nameEnd < close && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
        const std::string tag = asciiLower(html.substr(n, nameEnd - n));
        i = close + 1;
        if (!closing && (tag == "script" || tag == "style" || tag == "head" || tag == "title")) {
            const std::size_t end = findClosingTag(html, i, tag);
            if (end == std::string_view::npos) break;
            const std::size_t endClose = html.find('>', end);
            i = endClose == std::string_view::npos ? html.size() : endClose + 1;
            continue;
        }
        if (tag == "li" && !closing) {
            out.put("\n\u2022 ");
        } else if (breaksLine(tag)) {
            out.put('\n');
            if (tag == "p" || tag == "table" || (tag.size() == 2 && tag[0] == 'h' && closing)) out.put('\n');
        } else if (tag == "td" || tag == "th") {
            out.put(' ');
        }
    }
    return out.take();
}

std::string webViewText(const WebView& view) {
    using Source = WebView::Source;
    if (view.source() == Source::None) return {};
    // A page asked for by address shows its address until its reply came.
    if (view.source() == Source::Url && view.statusCode() == 0) return view.url();

    std::string content = view.content();
    const std::string encoding = asciiLower(view.encoding());
    if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8") {
        content = toUtf8(content, view.encoding());
    }
    const std::string mime = asciiLower(view.mimeType());
    if (view.source() == Source::Html || mime.find("html") != std::string::npos) return textFromHtml(content);
    if (mime.empty() || mime.starts_with("text/")) return content;
    return {};  // pictures, PDFs and the like: nothing we can show
}

}  // namespace ui
