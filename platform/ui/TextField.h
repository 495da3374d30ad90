#pragma once

// A one-line text field. The rider's typing goes through the delegate and
// posts TextField::textDidChangeNotification (with the field as its object);
// text set in code posts nothing.

#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Font.h"

namespace ui {

class TextField;

enum class ReturnKey { Default, Go, Search, Done, Next, Send };
enum class KeyboardType { Default, NumbersAndPunctuation, NumberPad, PhonePad, EmailAddress, URL };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    // range: [location, location + length) in characters of the present text.
    virtual bool shouldChangeCharacters(TextField&, std::size_t /*location*/, std::size_t /*length*/,
                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldClear(TextField&) { return true; }
};

class TextField : public Control {
public:
    static constexpr const char* textDidChangeNotification = "TextFieldTextDidChange";

    explicit TextField(Rect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    ReturnKey returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKey k) { returnKey_ = k; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on) { secure_ = on; }
    bool hasClearButton() const { return clearButton_; }
    void setClearButton(bool on) { clearButton_ = on; }
    std::string backgroundImageName() const { return background_; }
    void setBackgroundImageNamed(const std::string& name);

    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The field that has the keyboard now, or nullptr.
    static std::shared_ptr<TextField> firstResponder();

    // The rider types text (also an input method's whole phrase) at the end.
    void typeText(const std::string& text);
    // The rider deletes the last character.
    void deleteBackward();
    // The rider presses the return key.
    void pressReturn();
    // The rider taps the clear button.
    void clear();

    void handleTap() override;

private:
    bool change(std::size_t location, std::size_t length, const std::string& replacement);

    std::string text_;
    std::string placeholder_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    ReturnKey returnKey_ = ReturnKey::Default;
    KeyboardType keyboard_ = KeyboardType::Default;
    bool secure_ = false;
    bool clearButton_ = false;
    std::string background_;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
