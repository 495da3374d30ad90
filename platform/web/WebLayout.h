#pragma once

// The layout container: one piece of a web page (see WebSource.h) laid out
// at a width by the layout engine (litehtml), which asks us for fonts, text
// widths and picture sizes: text is measured with the app's pinned font
// through TextMetrics, as the display draws it. What the piece draws is kept as a list of paints
// (fills, texts, pictures, list markers) in the piece's own coordinates, and
// the areas of its links with their addresses. Chinese text breaks between
// any two characters (punctuation that closes a phrase stays with the
// character before it), and a run of letters too long for a line between
// any two of its pieces of ten.
//
// A picture whose width and height the page gives (by attributes or by
// style) takes that room from the start, drawn empty until it is here;
// another takes its room only once it is here: until then, and when it
// cannot be had (an address that is not http or https, one that is relative
// on a page without a base address, one that failed), it takes none; a
// picture wider than its box is scaled down to fit.
//
// What a page can make the engine do is bounded: its style sheet is given
// to the engine as boundedStyleSheet (WebStyleSheet.h) leaves it and indexed
// once, so that an element is tried only against the rules that can match
// it (by the id, class or tag their selector ends with), each rule's
// declarations read once; its @media rules hold or not at the view's width;
// custom properties and var() are read by our own code, each value put in
// place within a bound (WebCustomProperties.h); the tables the engine makes
// around rows and cells nest at most a few deep (WebElements.cpp); matching
// that sheet against a piece, applying what matches, and laying the piece
// out each have a budget of work, past which matching stops and a piece
// whose layout took it all is shown as its text (a last guard: an ordinary
// page, even under a framework's sheet of thousands of rules, takes a few
// hundredths of it); a text size is at most 1000 points. So no piece holds
// the main thread long or takes memory without bound, whatever the page.
// The root's background (or the body's, which the root takes) is drawn
// behind the whole piece, as a browser draws it behind the whole page.
// The elements of a piece are in WebElements.h, the index of the rules in
// WebRuleIndex.h, the budget in WebBudget.h, line breaks in WebTextBreaks.h.
// What a piece draws is painted by the display (display/WebPageDrawing.h).
// The layout engine is not thread-safe: engines are made, used and let go
// on one thread, the layout worker's (WebLayoutWorker.h); a benchmark may
// use one on its own thread while no worker runs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace web {

class TableSeams;

// What a piece draws, in drawing order.
struct WebPaint {
    enum class Kind { Fill, Text, Picture, Marker };
    enum Decoration : unsigned { Underline = 1, LineThrough = 2, Overline = 4 };
    enum class MarkerShape { Disc, Circle, Square };

    Kind kind = Kind::Fill;
    ui::Rect frame;
    ui::Color color;
    std::string text;  // Text: what it says; Picture: its address
    ui::Font font;         // Text
    double baseline = 0;  // Text: the y of its baseline
    unsigned decoration = 0;  // Text
    std::shared_ptr<ui::Image> image;  // Picture
    MarkerShape marker = MarkerShape::Disc;  // Marker
};

// An area that opens an address when tapped.
struct WebLink {
    std::string url;
    ui::Rect frame;
};

struct WebPieceLayout {
    double height = 0;
    std::vector<WebPaint> paints;
    std::vector<WebLink> links;
    // The absolute addresses of the pictures the piece shows or would show.
    std::vector<std::string> pictures;
    // The share of a piece's budget of work its layout took (1 or more: all
    // of it; real pages take a small fraction).
    double work = 0;
};

class WebLayoutEngine {
public:
    // The picture at an absolute address if it is here, else nullptr.
    using PictureLookup = std::function<std::shared_ptr<ui::Image>(const std::string& url)>;

    // styles: the page's style sheets; base: the address relative addresses
    // resolve against ("" for none).
    WebLayoutEngine(const std::string& styles, std::string base, PictureLookup pictures);
    ~WebLayoutEngine();
    WebLayoutEngine(const WebLayoutEngine&) = delete;
    WebLayoutEngine& operator=(const WebLayoutEngine&) = delete;

    // Lays out one piece (a whole document) at the width.
    WebPieceLayout layout(const std::string& piece, double width);

    // The text of the page's piece at an index (nullptr when there is none):
    // a table cut across pieces takes the columns of the piece it starts
    // in, which is laid out first when its columns are not known (WebSeams.h).
    using PieceText = std::function<const std::string*(std::size_t index)>;
    void setPieceText(PieceText text) { pieceText_ = std::move(text); }

    // The size of text the engine gets when a page sets none.
    static constexpr int kDefaultFontSize = 15;

private:
    class Container;
    std::string base_;
    std::unique_ptr<Container> container_;
    std::unique_ptr<TableSeams> seams_;
    PieceText pieceText_;
    bool measuringSeams_ = false;
};

}  // namespace web
