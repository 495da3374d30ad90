#include "display/TextLinks.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "display/Drawing.h"
#include "ui/TextMetrics.h"

namespace display {

void drawTextLinks(cairo_t* cr, const ui::TextView& view, const ui::Rect& textBox) {
    const auto links = view.links();
    if (links.empty() || textBox.width() <= 0) return;
    const std::string content = draw::cutText(view.text());
    auto pangoLock = ui::TextMetrics::lock();
    // The same layout the text was drawn with, every glyph but the links' see-through.
    auto* layout = static_cast<PangoLayout*>(ui::TextMetrics::createLayout(
        cr, content, view.font(), textBox.width(), ui::LineBreak::WordWrap, view.textAlignment()));
    if (!layout) return;
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_foreground_alpha_new(1));
    for (const auto& link : links) {
        if (link.begin >= content.size()) break;
        const auto end = static_cast<guint>(std::min(link.end, content.size()));
        for (PangoAttribute* a : {pango_attr_foreground_new(0, 0x7A00, 0xFF00), pango_attr_foreground_alpha_new(0xFFFF),
                                  pango_attr_underline_new(PANGO_UNDERLINE_SINGLE)}) {
            a->start_index = static_cast<guint>(link.begin);
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    cairo_save(cr);
    cairo_move_to(cr, textBox.x(), textBox.y());
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace display
