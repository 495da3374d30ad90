#pragma once

// A web page made ready to lay out. The page is read once by the HTML parser
// (gumbo) and written out again as pieces of bounded size, each a whole
// document that the layout engine takes in one go: a page of megabytes shows
// its beginning as soon as its first piece is laid out, and no step of its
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
// reaches, and attributes beyond the 64th of a tag, are dropped before
// parsing; a table cell spans at most 64 columns and 1000 rows.
//
// Pure functions of their input, safe on any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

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
constexpr std::size_t kStyleBytes = 64 * 1024;
// Elements nested deeper than this in a piece lose their tags (their content stays).
constexpr int kWebPieceDepth = 48;

// Bytes in the named encoding as UTF-8 (through iconv): a byte that opens no
// valid sequence, and a sequence cut off at the end, become U+FFFD and the
// rest is still converted; an encoding iconv does not know leaves the bytes
// as they are. UTF-8 itself is taken as it is.
std::string webTextAsUtf8(const std::string& bytes, const std::string& encoding);

// An HTML page in UTF-8, cut into pieces.
WebSource prepareWebHtml(const std::string& html);
// Plain text in UTF-8: shown as written, its lines kept, wrapped within the
// width; links as the page's text has them, unless links is false.
WebSource prepareWebPlainText(const std::string& text, const std::string& bodyStyle = {}, bool links = true);

// The address a link or picture names, made absolute against base: an
// address with a scheme of its own as it is, one without against base
// (nothing when base is empty or not absolute); white space at the ends
// dropped, spaces and non-ASCII bytes within percent-escaped.
std::string resolveWebAddress(const std::string& base, const std::string& reference);
// Whether an address is an absolute http or https one.
bool isWebAddress(const std::string& address);

}  // namespace ui
