/*
 * Builds the on-screen keyboard's keys and routes taps in its band to the keyboard owner's typing.
 * Keys are not stored: every call rebuilds them from the window's bounds, the owner's keyboard and
 * return-key kinds, and one process-wide state holding the page switched to and shift, so keys(),
 * layout() and tap() agree while that state stands. shownOwner() walks from the owner up to root
 * checking visibility, and ownerLayer() finds root's direct subview holding it. takesPoint() and
 * uncovered() compare a view's top-level subview with that layer to tell whether it lies over the
 * keyboard. tap() finds the key under the finger and does its action; reset() clears the state for
 * a new owner.
 */
#include "ui/Keyboard.h"

#include <algorithm>
#include <optional>

#include "ui/TextView.h"
#include "ui/Window.h"

namespace ui {

namespace {

constexpr double kKeyGap = 6;
constexpr double kKeyHeight = 42;
constexpr double kRowStep = 54;  // a key and the gap below it
constexpr double kTopInset = 10;
constexpr double kSideKeyWidth = 42;  // shift and delete
constexpr double kSwitchKeyWidth = 44;
constexpr double kReturnKeyWidth = 77;

// An empty page means the owner's own first page. Shift is only read when the letter page is
// built.
struct KeyboardState {
    std::optional<Keyboard::Layout> page;  // the page the rider switched to
    bool shifted = false;
};

// A function-local static, made on first use: one state for the whole process, shared by every
// window and owner until reset() clears it.
KeyboardState& keyboardState() {
    static KeyboardState state;
    return state;
}

// Only text fields and text views carry a keyboard type; any other owner gets Default, which
// layoutFor() turns into letters.
KeyboardType ownerKind(const View& owner) {
    if (auto* field = dynamic_cast<const TextField*>(&owner)) return field->keyboardType();
    if (auto* box = dynamic_cast<const TextView*>(&owner)) return box->keyboardType();
    return KeyboardType::Default;
}

ReturnKey ownerReturnKey(const View& owner) {
    if (auto* field = dynamic_cast<const TextField*>(&owner)) return field->returnKeyType();
    if (auto* box = dynamic_cast<const TextView*>(&owner)) return box->returnKeyType();
    return ReturnKey::Default;
}

// For example PhonePad gives the number pad, while EmailAddress and URL fall through to the letter
// page.
Keyboard::Layout layoutFor(KeyboardType kind) {
    switch (kind) {
    case KeyboardType::NumberPad:
    case KeyboardType::PhonePad: return Keyboard::Layout::NumberPad;
    case KeyboardType::NumbersAndPunctuation: return Keyboard::Layout::Digits;
    case KeyboardType::Default:
    case KeyboardType::EmailAddress:
    case KeyboardType::URL: break;
    }
    return Keyboard::Layout::Letters;
}

// Only ASCII a to z change; any other byte, including those of multi-byte characters, is copied as
// is.
std::string upper(const std::string& letter) {
    std::string out = letter;
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

// A row of equal keys, centred in the band.
void centredRow(std::vector<Keyboard::Key>& out, const Rect& band, double y, double keyWidth,
                const std::vector<std::string>& labels) {
    // For example ten keys 25.4 wide take 10 × 25.4 + 9 × 6 = 308 points. Every caller passes a
    // non-empty row.
    const double rowWidth = labels.size() * keyWidth + (labels.size() - 1) * kKeyGap;
    // Half the spare width goes on each side; a row wider than the band starts left of it.
    double x = band.x() + (band.width() - rowWidth) / 2;
    for (const auto& label : labels) {
        out.push_back({{x, y, keyWidth, kKeyHeight}, label, Keyboard::Action::Character, label});
        x += keyWidth + kKeyGap;
    }
}

// The bottom row of the letter and digit pages: the page switch, space and return.
void bottomRow(std::vector<Keyboard::Key>& out, const Rect& band, double y, bool toDigits, ReturnKey returnKey) {
    // The switch key sits 3 points in from the band's left edge, as the return key sits 3 points
    // in from its right.
    const double x0 = band.x() + 3;
    out.push_back({{x0, y, kSwitchKeyWidth, kKeyHeight},
                   toDigits ? "123" : "ABC",
                   toDigits ? Keyboard::Action::ToDigits : Keyboard::Action::ToLetters,
                   ""});
    const double spaceX = x0 + kSwitchKeyWidth + 4;
    const double returnX = band.maxX() - 3 - kReturnKeyWidth;
    // The space key fills what lies between the switch and return keys, 4 points from each. In a
    // 320-wide band at x 0: spaceX 51, returnX 240, width 185.
    out.push_back({{spaceX, y, returnX - 4 - spaceX, kKeyHeight}, "空格", Keyboard::Action::Space, " "});
    out.push_back({{returnX, y, kReturnKeyWidth, kKeyHeight}, Keyboard::returnKeyTitle(returnKey),
                   Keyboard::Action::Return, ""});
}

std::vector<Keyboard::Key> letterPage(const Rect& band, bool shifted, ReturnKey returnKey) {
    std::vector<Keyboard::Key> out;
    const std::vector<std::string> rows[] = {
        {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
        {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
        {"z", "x", "c", "v", "b", "n", "m"},
    };
    // Ten keys and eleven gaps fill the band: a width of 320 gives (320 − 66) / 10 = 25.4, and the
    // top row then starts at x 6.
    const double keyWidth = (band.width() - kKeyGap * 11) / 10;
    double y = band.y() + kTopInset;
    for (const auto& row : rows) {
        std::vector<std::string> labels = row;
        if (shifted) {
            for (auto& l : labels) l = upper(l);
        }
        centredRow(out, band, y, keyWidth, labels);
        y += kRowStep;
    }
    // The third row (z to m) is flanked by shift and delete. After the loop y stands on the fourth
    // row, where bottomRow() goes.
    const double y3 = band.y() + kTopInset + 2 * kRowStep;
    out.push_back({{band.x() + 3, y3, kSideKeyWidth, kKeyHeight}, "⇧", Keyboard::Action::Shift, ""});
    out.push_back({{band.maxX() - 3 - kSideKeyWidth, y3, kSideKeyWidth, kKeyHeight}, "删除",
                   Keyboard::Action::Delete, ""});
    // true: the switch key on the letter page leads to digits.
    bottomRow(out, band, y, true, returnKey);
    return out;
}

std::vector<Keyboard::Key> digitPage(const Rect& band, ReturnKey returnKey) {
    std::vector<Keyboard::Key> out;
    const double keyWidth = (band.width() - kKeyGap * 11) / 10;
    double y = band.y() + kTopInset;
    centredRow(out, band, y, keyWidth, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
    y += kRowStep;
    centredRow(out, band, y, keyWidth, {"-", "/", ":", ";", "(", ")", "$", "&", "@", "\""});
    y += kRowStep;
    // Five wider keys between the room of the side keys.
    const double side = 3 + kSideKeyWidth + kKeyGap;
    // In a 320-wide band: side = 51 and each of the five keys is (320 − 102 − 24) / 5 = 38.8 wide.
    const double wide = (band.width() - 2 * side - 4 * kKeyGap) / 5;
    double x = band.x() + side;
    for (const char* p : {".", ",", "?", "!", "'"}) {
        out.push_back({{x, y, wide, kKeyHeight}, p, Keyboard::Action::Character, p});
        x += wide + kKeyGap;
    }
    out.push_back({{band.maxX() - 3 - kSideKeyWidth, y, kSideKeyWidth, kKeyHeight}, "删除",
                   Keyboard::Action::Delete, ""});
    y += kRowStep;
    bottomRow(out, band, y, false, returnKey);
    return out;
}

std::vector<Keyboard::Key> numberPad(const Rect& band) {
    std::vector<Keyboard::Key> out;
    // Laid out three to a row, four rows: index 9 is the empty corner and index 11 is delete.
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "删除"};
    // Cells are split by 1-point lines: 2 between the three columns and 3 between the four rows,
    // each cell one point shorter than its step.
    const double w = (band.width() - 2) / 3, h = (band.height() - 3) / 4;
    for (int i = 0; i < 12; ++i) {
        if (i == 9) continue;  // the pad's empty corner
        const int row = i / 3, col = i % 3;
        const Rect r{band.x() + col * (w + 1), band.y() + 1 + row * (h + 1), w, h - 1};
        if (i == 11) {
            out.push_back({r, labels[i], Keyboard::Action::Delete, ""});
        } else {
            out.push_back({r, labels[i], Keyboard::Action::Character, labels[i]});
        }
    }
    return out;
}

}  // namespace

// Any hidden ancestor, or one whose alpha is 0 or less (or not a number, since !(alpha > 0) holds
// then), hides the keyboard. An owner not under root gives nullptr; an owner that is root itself
// is returned.
std::shared_ptr<View> Keyboard::shownOwner(const View& root) {
    auto owner = Window::keyboardOwner();
    if (!owner) return nullptr;
    for (const View* at = owner.get(); at; at = at->superviewPointer()) {
        if (at->isHidden() || !(at->alpha() > 0)) return nullptr;
        if (at == &root) return owner;
    }
    return nullptr;
}

std::shared_ptr<View> Keyboard::ownerLayer(const View& root) {
    auto owner = shownOwner(root);
    if (!owner || owner.get() == &root) return owner;
    auto at = owner;
    while (at->superviewPointer() != &root) at = at->superview();
    return at;
}

Rect Keyboard::band(const Rect& windowBounds) {
    // The height is capped at kKeyboardHeight and at the window's height, a negative height
    // counting as 0, so the band never rises past the window's top.
    const double h = std::min(Window::kKeyboardHeight, std::max(0.0, windowBounds.height()));
    return {windowBounds.x(), windowBounds.maxY() - h, windowBounds.width(), h};
}

namespace {

// Whether v lies in one of root's subviews laid over the keyboard's layer.
bool overKeyboard(const View& root, const View& v, const std::shared_ptr<View>& layer) {
    // Nothing can lie over a layer that is root itself. top climbs to v's ancestor directly under
    // root; a v outside root is never over the keyboard.
    if (!layer || layer.get() == &root) return false;
    const View* top = &v;
    while (top->superviewPointer() && top->superviewPointer() != &root) top = top->superviewPointer();
    if (top->superviewPointer() != &root) return false;
    const auto& subs = root.subviews();
    const auto at = [&subs](const View* x) {
        return std::find_if(subs.begin(), subs.end(), [x](const auto& s) { return s.get() == x; });
    };
    // Later subviews of root lie over earlier ones, so a higher index means over the keyboard's
    // layer.
    return at(top) > at(layer.get());
}

}  // namespace

bool Keyboard::takesPoint(Window& window, Point p) {
    auto layer = ownerLayer(window);
    // No keyboard shown, or a point outside the band: the tap goes to the page.
    if (!layer || !band(window.bounds()).contains(p)) return false;
    auto hit = window.hitTest(p);
    // An empty hit still belongs to the keyboard; only a view in a subview laid over the
    // keyboard's layer keeps the point.
    return !hit || !overKeyboard(window, *hit, layer);
}

Rect Keyboard::uncovered(const Window& window, const View& v, const Rect& r) {
    auto layer = ownerLayer(window);
    if (!layer || overKeyboard(window, v, layer)) return r;
    const Rect covered = band(window.bounds());
    // A rect wholly above the band is reachable in full.
    if (r.maxY() <= covered.y()) return r;
    // The band spans the window's width at its bottom: what lies above it stays.
    const double height = std::max(0.0, covered.y() - r.y());
    return {r.x(), r.y(), r.width(), std::min(height, r.height())};
}

Keyboard::Layout Keyboard::layout(const View& root) {
    auto owner = shownOwner(root);
    // With no owner the letters come first.
    const Layout first = owner ? layoutFor(ownerKind(*owner)) : Layout::Letters;
    // Number-pad owners ignore any page switch; otherwise a page switched to wins over the owner's
    // first page until reset().
    if (first == Layout::NumberPad) return first;
    return keyboardState().page.value_or(first);
}

std::vector<Keyboard::Key> Keyboard::keys(const View& root) {
    auto owner = shownOwner(root);
    if (!owner) return {};
    // The band comes from root's own bounds, so the keys are in root's points.
    const Rect b = band(root.bounds());
    switch (layout(root)) {
    case Layout::NumberPad: return numberPad(b);
    case Layout::Digits: return digitPage(b, ownerReturnKey(*owner));
    case Layout::Letters: break;
    }
    return letterPage(b, keyboardState().shifted, ownerReturnKey(*owner));
}

bool Keyboard::isShifted() { return keyboardState().shifted; }

std::string Keyboard::returnKeyTitle(ReturnKey kind) {
    switch (kind) {
    case ReturnKey::Go: return "前往";
    case ReturnKey::Search: return "搜索";
    case ReturnKey::Done: return "完成";
    case ReturnKey::Next: return "下一项";
    case ReturnKey::Send: return "发送";
    case ReturnKey::Default: break;
    }
    return "换行";
}

bool Keyboard::tap(Window& window, Point p) {
    if (!takesPoint(window, p)) return false;
    const auto all = keys(window);
    // The first key in the list whose frame holds p.
    const auto key = std::find_if(all.begin(), all.end(), [p](const Key& k) { return k.frame.contains(p); });
    if (key == all.end()) return true;  // between the keys: the band still takes the finger
    auto& state = keyboardState();
    // Keep the window alive through whatever the key sets off.
    auto keep = window.shared_from_this();
    switch (key->action) {
    case Action::Character:
    case Action::Space:
        // Typing any character or a space turns shift off, so shift gives only the next letter a
        // capital; delete and return leave it as it is.
        state.shifted = false;
        window.typeText(key->text);
        break;
    case Action::Delete: window.deleteBackward(); break;
    case Action::Return: window.pressReturn(); break;
    case Action::Shift: state.shifted = !state.shifted; break;
    case Action::ToLetters:
        // The page chosen stays in the shared state for every later call until reset(); switching
        // pages also turns shift off.
        state.page = Layout::Letters;
        state.shifted = false;
        break;
    case Action::ToDigits:
        state.page = Layout::Digits;
        state.shifted = false;
        break;
    }
    return true;
}

// Back to no page chosen (the owner's first page) and shift off.
void Keyboard::reset() { keyboardState() = {}; }

}  // namespace ui
