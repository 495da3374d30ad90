#pragma once

// A custom-type button: title, title colour, image and background image per
// state, selected, insets, and target-actions for touch-up-inside.

#include <map>
#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace ui {

class Button : public Control {
public:
    explicit Button(Rect frame = {});

    void setTitle(const std::string& title, ControlState state = StateNormal);
    void setTitleColor(Color color, ControlState state = StateNormal);
    // By resource name; a name that does not resolve sets no image but is kept.
    void setImage(const std::string& name, ControlState state = StateNormal);
    void setBackgroundImage(const std::string& name, ControlState state = StateNormal);
    void setImage(std::shared_ptr<Image> image, ControlState state = StateNormal);
    void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = StateNormal);

    std::string titleForState(ControlState state) const;
    // What the button shows in its present state (falling back to normal).
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;
    std::string currentImageName() const;
    std::string currentBackgroundImageName() const;

    // The label that carries the title (its font is the title's font).
    Label& titleLabel() { return *titleLabel_; }
    const Label& titleLabel() const { return *titleLabel_; }
    void setFont(const Font& f) { titleLabel_->setFont(f); }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; }
    TextAlignment contentHorizontalAlignment() const { return contentAlignment_; }
    void setContentHorizontalAlignment(TextAlignment a) { contentAlignment_ = a; }

    Size sizeThatFits(Size available) const override;

private:
    template <class T>
    static const T* lookup(const std::map<unsigned, T>& m, unsigned state);

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    struct Named {
        std::string name;
        std::shared_ptr<Image> image;
    };
    std::map<unsigned, Named> images_;
    std::map<unsigned, Named> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    TextAlignment contentAlignment_ = TextAlignment::Center;
};

}  // namespace ui
