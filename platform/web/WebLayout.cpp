#include "web/WebLayout.h"

#include <glib.h>
#include <litehtml/litehtml.h>
#include <litehtml/el_image.h>
#include <litehtml/el_text.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "net/Url.h"
#include "ui/TextMetrics.h"
#include "web/WebBudget.h"
#include "web/WebElements.h"
#include "web/WebRuleIndex.h"
#include "web/WebSeams.h"
#include "web/WebStyleSheet.h"
#include "web/WebTextBreaks.h"

namespace web {

namespace {

// Widths of the same word in the same font are measured once (up to this many kept).
constexpr std::size_t kWidthCacheSize = 50000;
// Nothing of a piece lies beyond this many points (a page that claims more is cut there).
constexpr double kTallestPiece = 100000;
// The largest text a page gets (a larger size gives this one), as the text metrics draw it.
constexpr int kLargestFontSize = 1000;
// A text longer than this is measured by its first this many bytes, in
// proportion: words come cut into pieces of ten letters, so only a list's
// number in roman figures (a thousand letters at a million) runs so long.
constexpr std::size_t kLongestMeasured = 256;

ui::Color colorOf(const litehtml::web_color& c) { return ui::Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0); }

ui::Rect rectOf(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }

// The text of a laid out document as paragraphs of HTML, a paragraph for
// each run of text between blocks: what a piece shows when its layout took
// its whole budget.
std::string plainTextOf(const litehtml::element::ptr& root) {
    constexpr std::size_t kLongestText = 64 * 1024;
    std::string html = "<html><body>", paragraph, text;
    const auto flush = [&] {
        if (paragraph.find_first_not_of(" \n\t") != std::string::npos) {
            html += "<p>";
            for (const char c : paragraph) {
                if (c == '<') html += "&lt;";
                else if (c == '&') html += "&amp;";
                else html += c;
            }
            html += "</p>";
        }
        paragraph.clear();
    };
    struct Step {
        litehtml::element::ptr element;
        bool leaving;
    };
    std::vector<Step> todo{{root, false}};
    std::size_t taken = 0;
    while (!todo.empty() && taken < kLongestText) {
        const Step step = std::move(todo.back());
        todo.pop_back();
        const auto& e = step.element;
        if (!e) continue;
        const auto display = e->get_display();
        const bool inline_ = display == litehtml::display_inline || display == litehtml::display_inline_text ||
                             display == litehtml::display_inline_block;
        if (step.leaving) {
            flush();
            continue;
        }
        if (display == litehtml::display_none) continue;
        if (display == litehtml::display_inline_text) {
            text.clear();
            e->get_text(text);
            paragraph += text;
            taken += text.size();
            continue;
        }
        if (!inline_) {
            flush();
            todo.push_back({e, true});
        }
        for (std::size_t i = e->get_children_count(); i-- > 0;) todo.push_back({e->get_child(int(i)), false});
    }
    flush();
    return html + "</body></html>";
}

}  // namespace

class WebLayoutEngine::Container final : public litehtml::document_container {
public:
    Container(std::string base, PictureLookup pictures) : base_(std::move(base)), pictures_(std::move(pictures)) {}

    litehtml::css* userStyles() { return styles_.selectors().empty() ? nullptr : &styles_; }

    void setStyles(const std::string& text) {
        if (text.empty()) return;
        // The sheet is read once, with a document of its own to read it against.
        auto doc = litehtml::document::createFromUTF8("", this, &sharedContext());
        styles_.parse_stylesheet(text.c_str(), base_.c_str(), doc, nullptr);
        styles_.sort_selectors();
        rules_.setPageRules(userStyles());
        std::unordered_set<const void*> seen;
        for (const auto& selector : styles_.selectors()) {
            const auto& media = selector->m_media_query;
            if (media && seen.insert(media.get()).second) media_.push_back(media);
        }
    }

    void begin(WebPieceLayout& out, int width) {
        out_ = &out;
        width_ = width;
        budget_.reset();
        // The sheet's @media rules hold or not at the view's width.
        if (width != mediaWidth_) {
            mediaWidth_ = width;
            litehtml::media_features features;
            get_media_features(features);
            for (const auto& media : media_) media->apply_media_features(features);
        }
    }
    void end() {
        if (out_) out_->work = budget_.spent();
        out_ = nullptr;
    }
    bool layoutExhausted() const { return budget_.layoutExhausted(); }
    double budgetSpent() const { return budget_.spent(); }

    std::string address(const char* src) const { return net::resolveWebAddress(base_, src ? src : ""); }

    void notePicture(const std::string& url) {
        if (!out_ || url.empty()) return;
        if (std::find(out_->pictures.begin(), out_->pictures.end(), url) == out_->pictures.end()) {
            out_->pictures.push_back(url);
        }
    }

    std::shared_ptr<ui::Image> pictureAt(const std::string& url) const {
        return net::isWebAddress(url) && pictures_ ? pictures_(url) : nullptr;
    }

    // ---- Fonts and text

    struct FontRecord {
        ui::Font font;
        unsigned decoration;
        int ascent = 0;
        int descent = 0;
        int height = 0;
        int xHeight = 0;
    };

    // The same size, weight and decoration is one font, measured once: the
    // engine asks again for every element of every piece it lays out.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        size = std::clamp(size, 0, kLargestFontSize);
        const bool bold = weight >= 600;
        unsigned decorations = 0;
        if (decoration & litehtml::font_decoration_underline) decorations |= WebPaint::Underline;
        if (decoration & litehtml::font_decoration_linethrough) decorations |= WebPaint::LineThrough;
        if (decoration & litehtml::font_decoration_overline) decorations |= WebPaint::Overline;
        const int key = (size * 2 + (bold ? 1 : 0)) * 8 + int(decorations);
        auto [it, added] = fontIds_.try_emplace(key, 0);
        if (added) {
            FontRecord record;
            record.font = bold ? ui::Font::boldSystem(size) : ui::Font::system(size);
            record.decoration = decorations;
            {
                auto guard = ui::TextMetrics::lock();
                auto* layout = static_cast<PangoLayout*>(
                    ui::TextMetrics::createLayout(nullptr, "x", record.font, 0, ui::LineBreak::Clip, ui::TextAlignment::Left));
                if (layout) {
                    PangoRectangle ink, logical;
                    pango_layout_get_pixel_extents(layout, &ink, &logical);
                    record.ascent = int(std::lround(double(pango_layout_get_baseline(layout)) / PANGO_SCALE));
                    record.height = logical.height;
                    record.xHeight = ink.height;
                    g_object_unref(layout);
                }
            }
            record.descent = std::max(0, record.height - record.ascent);
            fonts_.push_back(record);
            it->second = fonts_.size();
        }
        const FontRecord& record = fonts_[it->second - 1];
        if (fm) {
            fm->ascent = record.ascent;
            fm->descent = record.descent;
            fm->height = record.height;
            fm->x_height = record.xHeight;
            fm->draw_spaces = true;  // so the text of a line reads with its spaces
        }
        return it->second;
    }

    void delete_font(litehtml::uint_ptr) override {}

    const FontRecord* fontOf(litehtml::uint_ptr id) const {
        return id >= 1 && id <= fonts_.size() ? &fonts_[id - 1] : nullptr;
    }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr id) override {
        const FontRecord* f = fontOf(id);
        if (!f || !text || !*text) return 0;
        std::string key = std::to_string(id);
        key += '\0';
        key += text;
        if (auto it = widths_.find(key); it != widths_.end()) return it->second;
        if (widths_.size() >= kWidthCacheSize) widths_.clear();
        const std::size_t length = std::strlen(text);
        double width;
        if (length > kLongestMeasured) {
            std::size_t cut = kLongestMeasured;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            width = ui::TextMetrics::advance(std::string(text, cut), f->font) * double(length) /
                    double(std::max<std::size_t>(cut, 1));
        } else {
            width = ui::TextMetrics::advance(text, f->font);
        }
        const int rounded = int(std::lround(std::clamp(width, 0.0, kTallestPiece)));
        widths_.emplace(std::move(key), rounded);
        return rounded;
    }

    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override {
        splitWords(text, on_word, on_space);
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr id, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const FontRecord* f = fontOf(id);
        if (!out_ || !f || !text || !*text) return;
        const ui::Rect frame = rectOf(pos);
        const double baseline = frame.maxY() - f->descent;
        const ui::Color c = colorOf(color);
        // Words drawn one after the other in the same style are one text.
        if (!out_->paints.empty()) {
            WebPaint& last = out_->paints.back();
            if (last.kind == WebPaint::Kind::Text && last.baseline == baseline && last.font == f->font &&
                last.color == c && last.decoration == f->decoration && std::fabs(last.frame.maxX() - frame.x()) < 0.5) {
                last.text += text;
                last.frame.size.width = frame.maxX() - last.frame.x();
                last.frame.size.height = std::max(last.frame.height(), frame.height());
                return;
            }
        }
        WebPaint p;
        p.kind = WebPaint::Kind::Text;
        p.frame = frame;
        p.color = c;
        p.text = text;
        p.font = f->font;
        p.baseline = baseline;
        p.decoration = f->decoration;
        out_->paints.push_back(std::move(p));
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!out_) return;
        WebPaint p;
        p.kind = WebPaint::Kind::Marker;
        p.frame = rectOf(marker.pos);
        p.color = colorOf(marker.color);
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle: p.marker = WebPaint::MarkerShape::Circle; break;
            case litehtml::list_style_type_square: p.marker = WebPaint::MarkerShape::Square; break;
            case litehtml::list_style_type_disc: p.marker = WebPaint::MarkerShape::Disc; break;
            case litehtml::list_style_type_none: return;
            default: {
                // A numbered list: the number with a full stop, right before the item.
                const FontRecord* f = fontOf(marker.font);
                if (!f) return;
                const std::string number = std::to_string(marker.index) + ".";
                const int width = text_width(number.c_str(), marker.font);
                litehtml::position at = marker.pos;
                at.x = marker.pos.x + marker.pos.width - width;
                at.width = width;
                at.y = marker.pos.y - f->ascent + marker.pos.height;
                at.height = f->ascent + f->descent;
                draw_text(0, number.c_str(), marker.font, marker.color, at);
                return;
            }
        }
        out_->paints.push_back(std::move(p));
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) override {
        const std::string url = address(src);
        if (net::isWebAddress(url)) notePicture(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = sz.height = 0;
        if (auto image = pictureAt(address(src))) {
            const ui::Size s = image->size();
            sz.width = int(std::lround(std::clamp(s.width, 0.0, kTallestPiece)));
            sz.height = int(std::lround(std::clamp(s.height, 0.0, kTallestPiece)));
        }
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!out_) return;
        if (bg.color.alpha > 0) {
            WebPaint p;
            p.kind = WebPaint::Kind::Fill;
            p.frame = rectOf(bg.clip_box);
            // The root's background (or the body's, which the root takes)
            // is the page's own, behind the whole piece as behind the whole
            // page, however tall the root's box: with "body{height:100%}"
            // it is a window's height.
            if (bg.is_root) p.frame = {0, 0, double(width_), std::max(out_->height, p.frame.maxY())};
            p.color = colorOf(bg.color);
            out_->paints.push_back(std::move(p));
        }
        if (bg.image.empty()) return;
        const std::string url = address(bg.image.c_str());
        auto image = pictureAt(url);
        if (bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        // A picture on its way in the room the page gave it: its place, empty until it comes.
        if (!image && !net::isWebAddress(url)) return;
        WebPaint p;
        p.kind = WebPaint::Kind::Picture;
        p.frame = {double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                   double(bg.image_size.height)};
        p.text = url;
        p.image = std::move(image);
        out_->paints.push_back(std::move(p));
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& pos, bool) override {
        if (!out_) return;
        const auto side = [&](const litehtml::border& border, ui::Rect r) {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden || border.color.alpha == 0)
                return;
            WebPaint p;
            p.kind = WebPaint::Kind::Fill;
            p.frame = r;
            p.color = colorOf(border.color);
            out_->paints.push_back(std::move(p));
        };
        const ui::Rect r = rectOf(pos);
        side(b.top, {r.x(), r.y(), r.width(), double(b.top.width)});
        side(b.bottom, {r.x(), r.maxY() - b.bottom.width, r.width(), double(b.bottom.width)});
        side(b.left, {r.x(), r.y(), double(b.left.width), r.height()});
        side(b.right, {r.maxX() - b.right.width, r.y(), double(b.right.width), r.height()});
    }

    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase || tt == litehtml::text_transform_lowercase) {
            for (char& c : text) {
                if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
                if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            }
        }
    }
    // Style sheets by address are not fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override { client = {0, 0, width_, 480}; }

    // Every element of a piece is the engine's own for its tag, matching
    // style sheets through the piece's budget; the parts of a page's head
    // (never in a piece) are left to the engine.
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        if (!tag) return nullptr;
        budget_.made();
        const std::string_view name(tag);
        bool pictureHere = false;
        if (name == "img") {
            const auto src = attributes.find("src");
            const std::string url = src == attributes.end() ? std::string() : address(src->second.c_str());
            if (net::isWebAddress(url)) notePicture(url);
            pictureHere = pictureAt(url) != nullptr;
        }
        return makePieceElement(name, pictureHere, doc, budget_, rules_);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width_;
        media.height = media.device_height = 480;
        media.color = 8;
        media.resolution = 163;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

private:
    std::string base_;
    PictureLookup pictures_;
    litehtml::css styles_;
    std::vector<litehtml::media_query_list::ptr> media_;  // the sheet's, each once
    int mediaWidth_ = 0;  // the width they were evaluated at
    std::vector<FontRecord> fonts_;
    std::unordered_map<int, std::size_t> fontIds_;  // size, weight and decoration to a font's id
    std::unordered_map<std::string, int> widths_;
    WebPieceLayout* out_ = nullptr;
    int width_ = 320;
    PieceBudget budget_;
    PieceRules rules_{defaultRules(), sharedContext().master_css()};
};

WebLayoutEngine::WebLayoutEngine(const std::string& styles, std::string base, PictureLookup pictures)
    : base_(std::move(base)),
      container_(std::make_unique<Container>(base_, std::move(pictures))),
      seams_(std::make_unique<TableSeams>()) {
    container_->setStyles(boundedStyleSheet(styles));
}

WebLayoutEngine::~WebLayoutEngine() = default;

WebPieceLayout WebLayoutEngine::layout(const std::string& piece, double width) {
    WebPieceLayout out;
    const int w = std::max(1, int(std::lround(std::clamp(width, 1.0, 10000.0))));
    if (pieceText_ && !measuringSeams_) {
        // The pieces whose tables this one carries on, when their columns are not known.
        measuringSeams_ = true;
        for (const std::size_t first : seams_->unmeasured(piece, w)) {
            if (const std::string* text = pieceText_(first)) layout(*text, width);
        }
        measuringSeams_ = false;
    }
    container_->begin(out, w);
    auto doc = litehtml::document::createFromUTF8(piece.c_str(), container_.get(), &sharedContext(),
                                                  container_->userStyles());
    if (!doc) {
        container_->end();
        return out;
    }
    seams_->apply(piece, *doc, w);
    doc->render(w);
    if (container_->layoutExhausted()) {
        // A piece built to be slow to lay out is shown as its text, laid out
        // under the engine's own sheet alone, rather than as far as it got.
        const double work = container_->budgetSpent();
        seams_->measure(piece, *doc, w, false);
        const std::string text = plainTextOf(doc->root());
        doc.reset();
        out = WebPieceLayout();
        container_->begin(out, w);
        doc = litehtml::document::createFromUTF8(text.c_str(), container_.get(), &sharedContext(), nullptr);
        if (!doc) {
            container_->end();
            out.work = work;
            return out;
        }
        doc->render(w);
        out.work = work;
    } else {
        seams_->measure(piece, *doc, w);
    }
    out.height = std::clamp(double(doc->height()), 0.0, kTallestPiece);
    litehtml::position clip(0, 0, w, int(out.height));
    doc->draw(0, 0, 0, &clip);

    // What a tap opens: the words and pictures of the page's links.
    struct Step {
        litehtml::element::ptr element;
        std::string href;  // of the link it lies in
    };
    std::vector<Step> todo{{doc->root(), {}}};
    while (!todo.empty()) {
        Step step = std::move(todo.back());
        todo.pop_back();
        const auto& e = step.element;
        if (!e || !e->is_visible()) continue;
        std::string href = step.href;
        const char* tag = e->get_tagName();
        if (tag && std::strcmp(tag, "a") == 0) {
            if (const char* h = e->get_attr("href")) href = net::resolveWebAddress(base_, h);
        }
        if (!href.empty() && (dynamic_cast<litehtml::el_text*>(e.get()) || dynamic_cast<litehtml::el_image*>(e.get()))) {
            const ui::Rect frame = rectOf(e->get_placement());
            if (frame.isEmpty()) continue;
            // The words of a link side by side on a line are one area.
            if (!out.links.empty()) {
                WebLink& last = out.links.back();
                if (last.url == href && last.frame.y() == frame.y() && last.frame.height() == frame.height() &&
                    std::fabs(last.frame.maxX() - frame.x()) < 0.5) {
                    last.frame.size.width = frame.maxX() - last.frame.x();
                    continue;
                }
            }
            out.links.push_back({href, frame});
            continue;
        }
        for (std::size_t i = e->get_children_count(); i-- > 0;) todo.push_back({e->get_child(int(i)), href});
    }
    const double work = out.work;
    container_->end();
    out.work = std::max(out.work, work);
    return out;
}

}  // namespace web
