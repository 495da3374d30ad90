/*
 * A plain value of four doubles with named constructors; rgb255 divides 0 to 255 components by
 * 255, so rgb255(0, 122, 255) gives about 0, 0.478, 1. The greys are white(w) with equal
 * components.
 */
#pragma once

// A colour with alpha, components from 0 to 1.

#include <cstdint>

namespace ui {

struct Color {
    // Defaults give transparent black.
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w = 1, double a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color darkGray() { return white(1.0 / 3); }
    static Color lightGray() { return white(2.0 / 3); }
    static Color gray() { return white(0.5); }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Compares each component exactly.
    bool operator==(const Color&) const = default;
};

}  // namespace ui
