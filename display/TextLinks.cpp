/*
 * Draws the parts of a text view that lie in the band from top to bottom. Each part is laid out
 * with Pango at the text box's width, and the links that reach into it become colour and underline
 * attributes. The lock from TextMetrics is held for the whole drawing. A part whose layout runs
 * past its own end shows only its own lines.
 */
#include "display/TextLinks.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "display/Drawing.h"
#include "ui/TextMetrics.h"

namespace display {

void drawTextParts(cairo_t* cr, const ui::TextView& view, const ui::Rect& textBox, double top, double bottom) {
    // A text box that is not finite, or has no width, draws nothing.
    if (!draw::isFinite(textBox) || textBox.width() <= 0) return;
    const auto& links = view.links();
    const std::string& text = view.text();
    auto pangoLock = ui::TextMetrics::lock();
    cairo_save(cr);
    draw::setColor(cr, view.textColor());
    for (const ui::TextPart& part : view.partsBetween(top, bottom)) {
        // The layout covers begin to layoutEnd, which may reach past the part's own end.
        const std::string content = draw::cutText(text.substr(part.begin, part.layoutEnd - part.begin));
        auto* layout = static_cast<PangoLayout*>(ui::TextMetrics::createLayout(
            cr, content, view.font(), textBox.width(), ui::LineBreak::WordWrap, view.textAlignment()));
        if (!layout) continue;
        // The links that reach into this part, cut to it.
        auto link = std::partition_point(links.begin(), links.end(),
                                         [&](const ui::TextLink& l) { return l.end <= part.begin; });
        PangoAttrList* attrs = nullptr;
        // Stops at the first link that starts at or after the end of this content.
        for (; link != links.end() && link->begin < part.begin + content.size(); ++link) {
            if (!attrs) attrs = pango_attr_list_new();
            // For example, with a part at byte 100, a link from 90 to 110 and 50 bytes of content,
            // the attributes run from 0 to 10.
            const auto from = static_cast<guint>(link->begin > part.begin ? link->begin - part.begin : 0);
            const auto to = static_cast<guint>(std::min(link->end - part.begin, content.size()));
            for (PangoAttribute* a : {pango_attr_foreground_new(0, 0x7A00, 0xFF00), pango_attr_foreground_alpha_new(0xFFFF),
                                      pango_attr_underline_new(PANGO_UNDERLINE_SINGLE)}) {
                a->start_index = from;
                a->end_index = to;
                pango_attr_list_insert(attrs, a);
            }
        }
        if (attrs) {
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        const double x = textBox.x(), y = textBox.y() + part.top;
        // When nothing was laid out after the part, the whole layout is drawn at the part's top.
        if (part.end == part.layoutEnd) {
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, layout);
        } else {
            // Laid out with the text after it: only its own lines.
            const auto own = static_cast<int>(part.end - part.begin);
            PangoLayoutIter* iter = pango_layout_get_iter(layout);
            do {
                PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
                // A line that starts at or after the part's own length belongs to the following
                // text.
                if (line->start_index >= own) break;
                PangoRectangle inLayout, inLine;
                pango_layout_iter_get_line_extents(iter, nullptr, &inLayout);
                pango_layout_line_get_extents(line, nullptr, &inLine);
                // Offsetting by the line's place in the layout keeps its alignment;
                // pango_cairo_show_layout_line draws from the baseline, so y is moved down to it.
                cairo_move_to(cr, x + double(inLayout.x - inLine.x) / PANGO_SCALE,
                              y + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
                pango_cairo_show_layout_line(cr, line);
            } while (pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
        }
        g_object_unref(layout);
    }
    cairo_restore(cr);
}

}  // namespace display
