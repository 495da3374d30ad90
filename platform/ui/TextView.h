#pragma once

// A multi-line text view: text in one font, wrapped by words within its
// width, scrolling when it is taller than the view. Editable, it takes the
// keyboard (one view at a time has it: a text field or a text view) and
// shows a caret at its selected range; the rider's typing, paste, delete and
// return replace that range, each change asked of the delegate first and
// reported after. Read-only, it only shows and scrolls its text. Ranges
// count UTF-16 units, as the phone's text classes do (an emoji counts two).
// Text set in code asks and reports nothing and puts the caret at the end.
// A read-only view can mark the web addresses (http and https) and the
// telephone numbers in its text; a tap on a marked one opens it through the
// application (a number as "tel://" and the number as written). Main thread
// only.
//
// A read-only view may hold megabytes (an article),
// and Pango's time grows faster than the text it lays out at once, the more
// so for a long run without a break point or for many paragraphs. So such a
// view lays its text out in parts of about a kilobyte: whole paragraphs
// grouped, and a paragraph longer than that in runs of whole lines, each run
// starting where the line before it ended, so its lines break as they would
// in one layout. Only the parts in sight, and half a view's height around
// them, are laid out (at first also the first kTextLaidOutAtOnce bytes); the
// height of the rest is estimated from its characters until it comes near
// sight. When a part above the top of the view turns out taller or shorter
// than estimated, the offset moves with it, so what the rider sees stays put.
// An editable view lays its text out whole.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ui {

class TextView;

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    // range: [location, location + length) in UTF-16 units of the present text.
    virtual bool shouldChangeText(TextView&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
};

// What a read-only text view marks and opens.
enum DataDetector : unsigned { DataDetectorNone = 0, DataDetectorLink = 1, DataDetectorPhoneNumber = 2, DataDetectorAll = 3 };

// A marked part of a text: [begin, end) in UTF-8 bytes, and what a tap opens.
struct TextLink {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string url;
    bool operator==(const TextLink&) const = default;
};

// A part of a text laid out on its own: [begin, end) in UTF-8 bytes, with
// the top of its first line within the text rectangle. It is laid out with
// the text on to layoutEnd, so that its last line ends as it does in its
// paragraph (a word broken there keeps its hyphen); only the lines that
// start before end are its own.
struct TextPart {
    std::size_t begin = 0;
    std::size_t end = 0;
    double top = 0;
    std::size_t layoutEnd = 0;
    bool operator==(const TextPart&) const = default;
};

class TextView : public ScrollView {
public:
    // Where the text stands within the content: 8 points above and below, 5 at the sides.
    static constexpr EdgeInsets kTextInset{8, 5, 8, 5};
    // The bytes of a part of a read-only view's text (see above).
    static constexpr std::size_t kTextPartBytes = 1024;
    // A read-only view lays out this much of the beginning of its text at once.
    static constexpr std::size_t kTextLaidOutAtOnce = 16 * 1024;

    explicit TextView(Rect frame = {});
    ~TextView() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    bool isEditable() const { return editable_; }
    // Turning editing off also gives up the keyboard.
    void setEditable(bool on);
    ReturnKey returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKey k) { returnKey_ = k; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }

    // The caret (length 0) or the selection, in UTF-16 units; set clamped to the text.
    TextRange selectedRange() const { return selected_; }
    void setSelectedRange(TextRange range);

    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

    // The keyboard: only an editable view takes it.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The text view that has the keyboard now, or nullptr.
    static std::shared_ptr<TextView> firstResponder();

    // ---- The rider's edits (while the view has the keyboard)
    // Replaces the range with the replacement when the delegate agrees; the
    // caret then stands after the replacement. Returns whether it changed.
    bool replace(TextRange range, const std::string& replacement);
    // Typing (an input method's whole phrase too) or a paste: replaces the selection.
    void typeText(const std::string& text);
    void paste(const std::string& text) { typeText(text); }
    // Deletes the selection, or else the character before the caret.
    void deleteBackward();
    // The return key: a line break in place of the selection.
    void pressReturn();

    // ---- Marked addresses and numbers (read-only views only)
    unsigned dataDetectorTypes() const { return detectors_; }
    void setDataDetectorTypes(unsigned types);
    // The marked parts of the text, in order; none while the view is editable.
    const std::vector<TextLink>& links() const { return links_; }
    // The address of the marked part under a point in content coordinates.
    std::optional<std::string> linkAt(Point contentPoint) const;
    // The web addresses and telephone numbers of text, as the types ask.
    static std::vector<TextLink> detectLinks(const std::string& text, unsigned types);

    // Where the text is laid out, in content coordinates (of a read-only
    // view, as tall as its parts laid out and estimated so far).
    Rect textRect() const;
    // The top and bottom of the caret's line, in content coordinates.
    std::pair<double, double> caretLineSpan() const;
    // The parts of the text that reach into [top, bottom) of the text
    // rectangle, as the display lays them out and draws them: of an
    // editable view its whole text.
    std::vector<TextPart> partsBetween(double top, double bottom) const;
    // The lines in sight (within the view's bounds), joined by line breaks.
    std::string textInSight() const;

    bool tapEnded(Point locationInSelf) override;

protected:
    void didMoveToWindow() override;
    void frameSizeChanged(Size oldSize) override;
    void didScroll() override;

private:
    // Of a read-only view: whole short paragraphs grouped, or one long
    // paragraph with the runs of it laid out so far, in order from its start.
    struct Run {
        std::size_t begin = 0, end = 0;
        double height = 0;
        std::size_t layoutEnd = 0;  // laid out with the text on to here
    };
    struct Block {
        std::size_t begin = 0, end = 0;  // bytes of the text, without the break after the last paragraph
        bool longParagraph = false;
        bool laidOut = false;  // a long paragraph: all of its runs
        double height = 0;     // laid out, or estimated (a long paragraph: its runs and the rest estimated)
        double estimate = 0;   // the estimated height of all of it
        double runsHeight = 0;
        std::vector<Run> runs;
    };

    double textWidth() const;
    void updateContentSize();
    void scrollCaretIntoView();
    void refreshLinks();
    // Splits the text again, estimates every part, lays out the beginning and
    // what is in sight.
    void relayOut();
    void measureFont();
    double estimatedHeight(std::size_t begin, std::size_t end) const;
    // The run of a long paragraph ending at end that starts at from.
    Run layOutRun(std::size_t from, std::size_t end) const;
    // Lays out block i, or of a long paragraph its runs until they reach
    // `depth` below its top; whether anything was laid out.
    bool layOutBlock(std::size_t i, double depth);
    // Lays out the next run of a long paragraph.
    void layOutNextRun(Block& b);
    void updateTops(std::size_t from);
    std::size_t blockAt(double y) const;
    // Lays out what is in sight and around it, keeping the text at the view's top in place.
    void layOutInSight();
    // The part holding byte `at` (of a long paragraph laid out on the way
    // where its runs have not reached yet).
    std::optional<TextPart> partHolding(std::size_t at) const;

    std::string text_;
    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    ReturnKey returnKey_ = ReturnKey::Default;
    KeyboardType keyboard_ = KeyboardType::Default;
    TextRange selected_;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool wasInWindow_ = false;
    unsigned detectors_ = DataDetectorNone;
    std::vector<TextLink> links_;
    std::vector<Block> blocks_;
    std::vector<double> tops_;  // of each block in the text rectangle, and the end
    bool arranging_ = false;
    double lineHeight_ = 0, wideAdvance_ = 0, narrowAdvance_ = 0;
};

}  // namespace ui
