#pragma once

// The on-screen keyboard: while a shown text field or text view has the
// keyboard, a band of keys covers the bottom of the window. Its keys follow
// the field: a number pad for number and phone pads; letters first for the
// other kinds, with a key that turns to digits and punctuation; digits and
// punctuation first for the numbers-and-punctuation kind, with a key that
// turns to letters. The return key is titled after the field's return-key
// kind. A tap in the band belongs to the keyboard (never to the page under
// it): a key types into the field exactly as the computer's keyboard does
// (through ui::Window's typing, Backspace and Return); the shift key makes
// the next letter a capital. Text an input method composes (Chinese) still
// comes from the computer's keyboard. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/TextField.h"

namespace ui {

class View;
class Window;

class Keyboard {
public:
    enum class Action { Character, Delete, Return, Shift, ToLetters, ToDigits, Space };
    enum class Layout { Letters, Digits, NumberPad };

    struct Key {
        Rect frame;         // root's (the window's) points
        std::string label;  // as drawn (a letter in the case it types)
        Action action;
        std::string text;   // what a Character or Space key types
    };

    // The text field or text view whose keyboard shows over root now: it has
    // the keyboard and it, and every view above it up to root, is shown.
    static std::shared_ptr<View> shownOwner(const View& root);
    // Root's own subview that holds that owner: the keyboard lies right over
    // it, and under root's later subviews (alerts, sheets, toasts shown over
    // the page). nullptr while no keyboard shows over root.
    static std::shared_ptr<View> ownerLayer(const View& root);
    // The band the keys cover at the bottom of a window of these bounds.
    static Rect band(const Rect& windowBounds);
    // Whether the keyboard takes a finger at p: it shows, p lies in its band,
    // and nothing laid over the keyboard is there.
    static bool takesPoint(Window& window, Point p);
    // What of r (a rect of v in window points) a finger can reach: the part
    // above the band while the keyboard shows over v; r itself otherwise.
    static Rect uncovered(const Window& window, const View& v, const Rect& r);

    // The keys shown over root (a window) now, in root's points; none while
    // no keyboard shows over it.
    static std::vector<Key> keys(const View& root);
    static Layout layout(const View& root);
    static bool isShifted();
    // The return key's title for a return-key kind ("换行", "完成", …).
    static std::string returnKeyTitle(ReturnKey kind);

    // A tap at p (window points): true when the keyboard takes the point
    // (takesPoint), whether or not a key was hit; the key's action is done.
    static bool tap(Window& window, Point p);

    // A new field took the keyboard: its first page, shift off.
    static void reset();
};

}  // namespace ui
