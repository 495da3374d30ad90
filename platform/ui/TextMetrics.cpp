#include "ui/TextMetrics.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/Log.h"

namespace ui {

namespace {

// One font file for all text, so that a label measures the same on every
// machine whatever else fontconfig has installed.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kFallbackFamily = "sans-serif";

// Without the system configuration fontconfig knows no rule for faking a bold
// face, and the pinned font only has a regular one; this is the usual rule
// (embolden a regular face when bold is asked for), and the only one we load.
constexpr const char* kSyntheticBold = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";

// Pango counts in integer units of 1/1024 point; anything beyond these bounds
// is a caller's mistake, clamped so the integers cannot overflow.
constexpr double kMinFontSize = 0.1;
constexpr double kMaxFontSize = 1000;
constexpr double kMaxExtent = 1e6;
// The text a single layout takes; more would overflow Pango's int lengths.
constexpr std::size_t kMaxTextBytes = std::size_t(1) << 26;

struct Engine {
    std::recursive_mutex mutex;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;  // the measuring context, in plain points
    std::string family = kFallbackFamily;
    std::string file;
};

int pangoUnits(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }
double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }

bool usableFontSize(double size) { return std::isfinite(size) && size > 0; }

// A bound of zero means none: zero, negative and non-numbers all say "no limit".
double bound(double extent) {
    if (!(extent > 0)) return 0;
    return std::min(extent, kMaxExtent);
}

// The English family name of the file's first face (the file also holds the
// monospaced variant and the Chinese names).
std::string familyOf(FcConfig* config) {
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!set) return {};
    std::string fallback;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* face = set->fonts[i];
        int index = 0;
        if (FcPatternGetInteger(face, FC_INDEX, 0, &index) != FcResultMatch || index != 0) continue;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(face, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            FcChar8* lang = nullptr;
            if (FcPatternGetString(face, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
                return reinterpret_cast<const char*>(family);
            }
            if (fallback.empty()) fallback = reinterpret_cast<const char*>(family);
        }
    }
    return fallback;
}

// A fontconfig configuration holding the pinned file and nothing else, so no
// fallback can ever pick another font. Null when the file cannot be loaded.
FcConfig* pinnedConfig(std::string& family) {
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kSyntheticBold), FcFalse);
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kFontFile))) {
        FcConfigDestroy(config);
        return nullptr;
    }
    family = familyOf(config);
    if (family.empty()) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// Resolution 72 makes one point one user unit; no hinting and unrounded glyph
// positions make sizes independent of the device and of the scale drawn at; a
// fixed language keeps line breaking independent of the user's locale.
PangoContext* makeContext(PangoFontMap* fontMap) {
    PangoContext* context = pango_font_map_create_context(fontMap);
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    return context;
}

void setUp(Engine& engine) {
    FcConfig* config = pinnedConfig(engine.family);
    if (config) {
        engine.file = kFontFile;
    } else {
        engine.family = kFallbackFamily;
        foundation::log(std::string("TextMetrics: cannot load the font ") + kFontFile +
                        " (package fonts-wqy-microhei); text uses the default sans font");
    }
    engine.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!engine.fontMap) engine.fontMap = pango_cairo_font_map_new();
    if (config) {
        if (PANGO_IS_FC_FONT_MAP(engine.fontMap)) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(engine.fontMap), config);  // takes its own reference
        }
        FcConfigDestroy(config);
    }
    if (engine.fontMap) engine.context = makeContext(engine.fontMap);
}

// Created once and kept for the process (held by this pointer, so it stays
// reachable and is never torn down under a late caller).
Engine& engine() {
    static std::once_flag once;
    static Engine* instance = nullptr;
    std::call_once(once, [] {
        instance = new Engine;
        setUp(*instance);
    });
    return *instance;
}

// Pango takes only valid UTF-8 without NULs: each bad byte becomes U+FFFD.
std::string validUtf8(const std::string& text) {
    const std::size_t length = std::min(text.size(), kMaxTextBytes);
    if (g_utf8_validate(text.data(), static_cast<gssize>(length), nullptr)) return text.substr(0, length);
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(length));
    std::string result(fixed);
    g_free(fixed);
    return result;
}

// How much of a text a box can show is bounded by the box: a line of width w
// holds no more than w / (kNarrowestAdvance x the font size) characters (no
// character that takes room is narrower), and a box of height h no more
// than h / (kShortestLine x the font size) lines. A text is cut only past
// twice that and kSpareLines lines more, so what a box shows, its wrapping
// and its ellipsis stay exactly as they were; only text no box could show
// is left out before it is laid out.
constexpr double kNarrowestAdvance = 0.05;
constexpr double kShortestLine = 0.8;
constexpr std::size_t kSpareLines = 2;
constexpr std::size_t kSpareCharacters = 16;

// Whether byte i of text starts a character: a byte that is not a UTF-8
// continuation, or a fourth continuation in a row (bad bytes each become a
// character of their own when drawn).
bool startsCharacter(std::string_view text, std::size_t i) {
    const auto continuation = [&](std::size_t k) { return (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80; };
    if (!continuation(i)) return true;
    return i >= 3 && continuation(i - 1) && continuation(i - 2) && continuation(i - 3);
}

// The byte offset after the first n characters of text (its size if it has fewer).
std::size_t afterCharacters(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (startsCharacter(text, i) && seen++ == n) return i;
    }
    return i;
}

// The byte offset at which the last n characters of text begin (0 if it has fewer).
std::size_t beforeLastCharacters(std::string_view text, std::size_t n) {
    std::size_t i = text.size();
    for (std::size_t seen = 0; i > 0 && seen < n;) {
        --i;
        if (startsCharacter(text, i)) ++seen;
    }
    return i;
}

// The paragraph separator at `at` of text (CR, LF, CR LF or U+2029) and its length in bytes, 0 for none.
std::size_t separatorAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\r\n") || rest.starts_with("\xE2\x80\xA9")) return rest[0] == '\r' ? 2 : 3;
    return rest.starts_with('\r') || rest.starts_with('\n') ? 1 : 0;
}

// Where the paragraph starting at `at` of text ends: its separator or the end.
std::size_t paragraphEnd(std::string_view text, std::size_t at) {
    for (at = text.find_first_of("\r\n\xE2", at); at != std::string_view::npos;
         at = text.find_first_of("\r\n\xE2", at + 1)) {
        if (separatorAt(text, at) > 0) return at;
    }
    return text.size();
}

// The part of one paragraph that a line holding `keep` characters (margin
// included) can show as the line break and the alignment say: its
// beginning, its end, both ends (truncated in the middle) or its middle
// (clipped, centred). A paragraph of up to twice that stays whole.
void appendShownPart(std::string& out, std::string_view paragraph, std::size_t keep, LineBreak lineBreak,
                     TextAlignment alignment) {
    const bool head = lineBreak == LineBreak::TruncateTail ||
                      (lineBreak == LineBreak::Clip && alignment == TextAlignment::Left);
    const bool tail = lineBreak == LineBreak::TruncateHead ||
                      (lineBreak == LineBreak::Clip && alignment == TextAlignment::Right);
    const std::size_t front = afterCharacters(paragraph, 2 * keep);
    if (front == paragraph.size()) {
        out.append(paragraph);
    } else if (head) {
        out.append(paragraph.substr(0, afterCharacters(paragraph, keep)));
    } else if (tail) {
        out.append(paragraph.substr(beforeLastCharacters(paragraph, keep)));
    } else if (lineBreak == LineBreak::TruncateMiddle) {
        out.append(paragraph.substr(0, afterCharacters(paragraph, keep)));
        out.append(paragraph.substr(beforeLastCharacters(paragraph, keep)));
    } else {
        std::size_t count = 0;
        for (std::size_t i = 0; i < paragraph.size(); ++i) count += startsCharacter(paragraph, i) ? 1 : 0;
        const std::size_t from = afterCharacters(paragraph, (count - keep) / 2);
        out.append(paragraph.substr(from, afterCharacters(paragraph.substr(from), keep)));
    }
}

// text, or the part of it that a box of width x height (0: unbounded) can
// show as lineBreak lays it out (see kNarrowestAdvance), put in storage.
const std::string& shownPart(const std::string& text, const Font& font, double width, double height,
                             LineBreak lineBreak, TextAlignment alignment, std::string& storage) {
    width = bound(width);
    height = bound(height);
    if (width <= 0 || !usableFontSize(font.size)) return text;
    const double size = std::clamp(font.size, kMinFontSize, kMaxFontSize);
    const std::size_t perLine =
        2 * static_cast<std::size_t>(std::ceil(width / (kNarrowestAdvance * size))) + kSpareCharacters;
    const std::size_t lines =
        height > 0 ? static_cast<std::size_t>(std::ceil(height / (kShortestLine * size))) + kSpareLines : 0;
    const bool wraps = lineBreak == LineBreak::WordWrap || lineBreak == LineBreak::CharWrap;
    if (wraps) {
        // Wrapped lines follow one another: the box shows a beginning.
        if (lines == 0 || text.size() <= lines * perLine) return text;
        storage.assign(text, 0, afterCharacters(text, lines * perLine));
        return storage;
    }
    // One line per paragraph: each keeps what its line can show.
    if (text.size() <= 2 * perLine) return text;
    storage.clear();
    const std::string_view all(text);
    std::size_t at = 0;
    for (std::size_t paragraphs = 0; at < all.size() && (lines == 0 || paragraphs < lines); ++paragraphs) {
        const std::size_t end = paragraphEnd(all, at);
        appendShownPart(storage, all.substr(at, end - at), perLine, lineBreak, alignment);
        const std::size_t separator = end < all.size() ? separatorAt(all, end) : 0;
        storage.append(all.substr(end, separator));
        at = end + separator;
    }
    return storage;
}

// The one place a layout is made, for measuring and for drawing alike; text
// no box of width x height could show is left out first (shownPart).
PangoLayout* buildLayout(PangoContext* context, const std::string& family, const std::string& whole,
                         const Font& font, double width, double height, LineBreak lineBreak,
                         TextAlignment alignment) {
    std::string storage;
    const std::string& text = shownPart(whole, font, width, height, lineBreak, alignment, storage);
    PangoLayout* layout = pango_layout_new(context);

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_weight(description, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    const double size = usableFontSize(font.size) ? std::clamp(font.size, kMinFontSize, kMaxFontSize) : kMinFontSize;
    pango_font_description_set_absolute_size(description, pangoUnits(size));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    const std::string valid = validUtf8(text);
    pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));

    // Pango wraps whenever it has a width, so Clip gets none: its paragraphs
    // stay one line each and the caller clips.
    width = bound(width);
    if (width > 0 && lineBreak != LineBreak::Clip) pango_layout_set_width(layout, pangoUnits(width));
    switch (lineBreak) {
        case LineBreak::WordWrap:  // a word longer than the line is broken too
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            break;
        case LineBreak::CharWrap:
            pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
            break;
        case LineBreak::Clip:
            break;
        // With the default height of -1, an ellipsizing layout keeps one line
        // per paragraph.
        case LineBreak::TruncateHead:
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
            break;
        case LineBreak::TruncateTail:
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            break;
        case LineBreak::TruncateMiddle:
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
            break;
    }
    switch (alignment) {
        case TextAlignment::Left:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::Center:
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
            break;
    }
    return layout;
}

}  // namespace

Size TextMetrics::measure(const std::string& text, const Font& font, Size maxSize, LineBreak lineBreak) {
    if (text.empty() || !usableFontSize(font.size)) return {0, 0};
    const double maxWidth = bound(maxSize.width);
    const double maxHeight = bound(maxSize.height);

    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.context) return {0, 0};
    PangoLayout* layout =
        buildLayout(e.context, e.family, text, font, maxWidth, maxHeight, lineBreak, TextAlignment::Left);

    // Only whole lines that fit the height count, but always the first.
    int width = 0;
    int bottom = 0;
    bool first = true;
    PangoLayoutIter* line = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(line, nullptr, &logical);
        const int lineBottom = logical.y + logical.height;
        if (!first && maxHeight > 0 && points(lineBottom) > maxHeight) break;
        width = std::max(width, logical.width);
        bottom = lineBottom;
        first = false;
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
    g_object_unref(layout);

    double measuredWidth = points(width);
    if (maxWidth > 0) measuredWidth = std::min(measuredWidth, maxWidth);
    return {std::ceil(measuredWidth), std::ceil(points(bottom))};
}

double TextMetrics::lineHeight(const Font& font) {
    if (!usableFontSize(font.size)) return 0;
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.context) return 0;
    // An empty layout still has one line, as high as the font's lines.
    PangoLayout* layout = buildLayout(e.context, e.family, "", font, 0, 0, LineBreak::Clip, TextAlignment::Left);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return points(logical.height);
}

double TextMetrics::advance(const std::string& text, const Font& font) {
    if (text.empty() || !usableFontSize(font.size)) return 0;
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.context) return 0;
    PangoLayout* layout = buildLayout(e.context, e.family, text, font, 0, 0, LineBreak::Clip, TextAlignment::Left);
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    g_object_unref(layout);
    return points(width);
}

double TextMetrics::fittingSize(const std::string& text, const Font& font, double width, double minimumSize) {
    if (!usableFontSize(font.size)) return usableFontSize(minimumSize) ? minimumSize : 0;
    const double largest = std::min(font.size, kMaxFontSize);
    // The size never grows past the font's, and a missing minimum means "do not shrink".
    const double smallest = std::isfinite(minimumSize) ? std::clamp(minimumSize, kMinFontSize, largest) : largest;
    // A line that does not fit at the smallest size fits at none: what lies
    // beyond it is not measured.
    Font smallestFont = font;
    smallestFont.size = smallest;
    std::string storage;
    const std::string& shown =
        shownPart(text, smallestFont, width, 0, LineBreak::Clip, TextAlignment::Left, storage);
    const auto fits = [&](double size) {
        Font sized = font;
        sized.size = size;
        return measure(shown, sized, {0, 0}, LineBreak::Clip).width <= width;
    };
    if (fits(largest)) return largest;

    // Sizes largest - 0.5 * k for k in [1, steps]; the width only grows with
    // the size, so the largest fitting one is found by bisection.
    const int steps = static_cast<int>(std::floor((largest - smallest) / 0.5));
    int low = 1, high = steps, found = -1;
    while (low <= high) {
        const int k = low + (high - low) / 2;
        if (fits(largest - 0.5 * k)) {
            found = k;
            high = k - 1;
        } else {
            low = k + 1;
        }
    }
    return found > 0 ? largest - 0.5 * found : smallest;
}

std::string TextMetrics::fontFamily() { return engine().family; }

std::string TextMetrics::fontFile() { return engine().file; }

void* TextMetrics::createLayout(void* cairoContext, const std::string& text, const Font& font, double width,
                                LineBreak lineBreak, TextAlignment alignment, double height) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.fontMap) return nullptr;
    PangoContext* context = makeContext(e.fontMap);
    if (cairoContext) {
        pango_cairo_update_context(static_cast<cairo_t*>(cairoContext), context);
        // The drawing's scale stays out of the layout: with it, Pango makes an
        // empty line (between paragraphs) as much lower as the scale is large,
        // and a long text would be drawn shorter than it was measured.
        pango_context_set_matrix(context, nullptr);
    }
    PangoLayout* layout = buildLayout(context, e.family, text, font, width, height, lineBreak, alignment);
    g_object_unref(context);  // the layout holds its own reference
    return layout;
}

std::unique_lock<std::recursive_mutex> TextMetrics::lock() { return std::unique_lock(engine().mutex); }

}  // namespace ui
