#pragma once

// The pieces the larger pictures are made of: the operator's vehicles in its
// livery, the city's skyline, trees, clouds, roads and people, each drawn at
// any size from flat shapes with a little shading.

#include <cairo.h>

#include <string>

#include "Canvas.h"

namespace art {

// The operator's livery: white above, its blue below, dark glass.
namespace livery {
inline const Color body = Color::rgb255(250, 251, 253);
inline const Color skirt = Color::rgb255(30, 120, 210);
inline const Color stripe = Color::rgb255(92, 178, 240);
inline const Color glass = Color::rgb255(46, 66, 90);
inline const Color sheen = Color::rgb255(120, 150, 182);
inline const Color tyre = Color::rgb255(44, 46, 50);
inline const Color hub = Color::rgb255(196, 202, 210);
inline const Color sign = Color::rgb255(255, 176, 32);
}  // namespace livery

enum class Vehicle {
    CityBus,  // low floor, two doors
    Coach,    // high floor, luggage bays, one door
    MidCoach,
    Minibus,
    Van,  // a people carrier
};

// The vehicle from its right side, its front to the right, in the box
// (x, y, w, h): the wheels stand on y + h. sign: the words of its
// destination board (a route, "定制班车"), or none.
void vehicleSide(cairo_t* cr, Vehicle kind, double x, double y, double w, double h, const std::string& sign);
// The soft shadow a vehicle or a person casts on the ground below (cx, y).
void groundShadow(cairo_t* cr, double cx, double y, double halfWidth, double depth);

// A row of buildings standing on the baseline; variant picks the heights.
void skyline(cairo_t* cr, double x0, double baseline, double width, double scale, int variant, Color c);
// Buildings with lit windows, nearer than a skyline.
void buildings(cairo_t* cr, double x0, double baseline, double width, double scale, int variant, Color wall,
               Color window);
void cloud(cairo_t* cr, double x, double y, double s, Color c);
// A round-crowned tree standing on (x, ground).
void tree(cairo_t* cr, double x, double ground, double size, Color leaves);
// A road band from y to y + h with its kerb and dashed middle line.
void road(cairo_t* cr, double x, double y, double w, double h);
// A person standing on (x, ground), size tall; colour of the clothes.
void person(cairo_t* cr, double x, double ground, double size, Color clothes);
// An awning of stripes over a shop front from x to x + w, its top at y.
void awning(cairo_t* cr, double x, double y, double w, double h, Color a, Color b);

}  // namespace art
