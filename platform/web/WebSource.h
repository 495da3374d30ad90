#pragma once

// The preparer: a web page made ready to lay out, the web engine's one
// entry point for a page's bytes. Its steps live in files of their own: the
// page is cut into the parts the parser reads (WebPageCutter.h), dropping
// the tags that would nest it deeper than any real page (WebNesting.h);
// each part is read by the parser into an arena let go at once (here); what
// it read is written out as pieces (WebPieces.h); the page's style sheets
// are kept as written, and filtered as the layout engine gets them
// (WebStyleSheet.h). The pieces are laid out by WebLayout.h and shown by
// WebPageView.h.
//
// The page is read once by the HTML parser (gumbo), a page of more than
// 256 KB a part at a time (cut before a tag, each part opening again the
// elements the one before left open, no more of them than the nesting
// limit, so that the parser's tree, some fifty to a hundred times the bytes
// it is read from, is never that of the whole page; the parser's memory for
// a part is let go at once, never by walking its tree), and written out
// again as pieces of bounded size, each a whole document that the layout
// engine takes in one go: a page of megabytes shows its beginning as soon as its first piece is laid out, and no step of its
// layout holds the main thread long. A piece ends between two blocks or,
// within an over-long text, at a break point; the elements open at a cut are
// closed there and opened again, with their attributes, at the start of the
// next piece, so that what they set carries on (their edges at the seam are
// not drawn twice). Scripts, embedded objects and everything in the page's
// head but its style sheets and base address are left out. The web
// addresses and telephone numbers written in the text (outside its links)
// become links of the page: a number opens as "tel://" and the number as
// written, dashes and all.
//
// Pages that nest elements without end (thousands of unclosed <div>s or
// <b>s), or give a tag thousands of attributes, would make the parser's time
// grow with the square of the page: start tags beyond a depth no real page
// reaches (every element the parser nests counts, formatting elements such
// as <b> and those it opens again after a block too), and attributes
// beyond the 64th of a tag, are dropped before parsing. The attributes the layout engine turns into counts and sizes are
// bounded as they are written out: colspan and rowspan on every element (a
// style can make any element a table cell) to 64 columns and 1000 rows, with
// the spans of a row's cells adding 256 columns to it at most, and those of
// the cells of a piece that span rows 256 columns in all; an ordered
// list's start to a million either side of zero; the lengths width, height,
// border, cellspacing and cellpadding to 0 to 10000 pixels; <font size> to
// seven steps.
//
// Pure functions of their input, safe on any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct WebSource {
    // Each a document of its own: "<html><body …>…</body></html>".
    std::vector<std::string> pieces;
    // The text of the page's style elements, which every piece takes (the
    // first kStyleBytes of it; the rest is left out).
    std::string styles;
    // The address the page names as its base (its first <base href>), as written.
    std::string baseHref;
};

// The most bytes of a piece before it is cut between blocks; an over-long
// text or element is cut within at twice this.
constexpr std::size_t kWebPieceBytes = 12 * 1024;
// Sheets of the sizes sites ship are read whole; the sheet filter (WebStyleSheet.h)
// and the piece's budget of work guard against hostile ones.
constexpr std::size_t kStyleBytes = 1024 * 1024;
// Elements nested deeper than this in a piece lose their tags (their content stays).
constexpr int kWebPieceDepth = 48;

// Bytes in the named encoding as UTF-8 (through iconv): a byte that opens no
// valid sequence, and a sequence cut off at the end, become U+FFFD and the
// rest is still converted; an encoding iconv does not know leaves the bytes
// as they are. UTF-8 itself is taken as it is.
std::string webTextAsUtf8(const std::string& bytes, const std::string& encoding);

// An HTML page in UTF-8, cut into pieces.
WebSource prepareWebHtml(const std::string& html);

// The same, a part of the page at a time (see above), so that the pieces of
// a page's beginning can be shown while the rest is prepared: each part
// takes about kWebPartBytes of the page and gives the pieces it finished;
// the pieces of all its parts in order are those prepareWebHtml gives.
class WebHtmlPreparer {
public:
    explicit WebHtmlPreparer(std::string html);
    ~WebHtmlPreparer();
    WebHtmlPreparer(const WebHtmlPreparer&) = delete;
    WebHtmlPreparer& operator=(const WebHtmlPreparer&) = delete;

    // The pieces of the next part; its styles and base address are those
    // the page named up to its end.
    WebSource nextPart();
    bool finished() const;
    // The text the parser read for the last part (the elements left open
    // before it opened again, then the part).
    const std::string& parsed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A page of more than this many bytes is read by the parser a part at a time.
constexpr std::size_t kWebPartBytes = 256 * 1024;
// The deepest the parser nests a page's elements, give or take the few
// formatting elements (<b>, <i>, …) it opens again after a block.
constexpr std::size_t kWebNestingLimit = 256;
// How deep the page's elements may nest, by the model that drops start tags
// before parsing (it counts more than the parser nests, never fewer): a
// check of what the parser will be given that parses nothing.
std::size_t webNestingDepth(std::string_view html);
// Plain text in UTF-8: shown as written, its lines kept, wrapped within the
// width; links as the page's text has them, unless links is false.
WebSource prepareWebPlainText(const std::string& text, const std::string& bodyStyle = {}, bool links = true);

}  // namespace web
