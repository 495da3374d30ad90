#pragma once

// The pictograms of the icons, each a few flat shapes on a 24 x 24 grid,
// drawn at any size: "ink" is the shape, "paper" the colour of the details
// cut into it (the colour the icon sits on).

#include <cairo.h>

#include "Canvas.h"

namespace art {

enum class Glyph {
    BusSide,      // a bus seen from the side
    BusFront,     // a bus seen from the front
    Minibus,      // a small coach
    StationSign,  // a stop sign on its pole
    Route,        // a trip from a dot to an arrow
    Pin,          // a map pin
    Newspaper,
    Star,
    StarOutline,
    LostBox,  // a box with a question mark
    Bubble,   // a speech bubble
    Gear,
    House,
    ChevronLeft,
    ChevronRight,
    ChevronDown,
    Menu,  // three bars
    Info,
    Plus,
    Minus,
    Cross,
    Tick,
    Share,
    Map,
    Megaphone,
    Clock,
    AlarmClock,
    Bell,
    Globe,
    Refresh,
    Magnifier,
    Mic,
    QrCode,
    Crosshair,
    Calendar,
    TriangleDown,
    Export,
    Walker,
    Flag,
    Card,
    Bicycle,
    Bed,
    Bowl,
    Bank,
    Music,
    Power,
    Document,
    Bulb,
    Swap,
    Person,
    Picture,
    List,
    ArrowUp,
    ArrowDown,
    Grid,
    Enlarge,
};

// The glyph in the square (x, y, size, size).
void drawGlyph(cairo_t* cr, Glyph g, double x, double y, double size, Color ink, Color paper);

}  // namespace art
