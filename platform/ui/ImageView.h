#pragma once

#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    // By resource name: a name that does not resolve shows nothing.
    explicit ImageView(const std::string& imageName);

    // A new image (other than nullptr) takes the place of the one shown once
    // its pixels are ready: until then the display draws the one shown before
    // (standIn), so a placeholder stays until the picture replaces it.
    void setImage(std::shared_ptr<Image> image);
    void setImageNamed(const std::string& name);
    std::shared_ptr<Image> image() const { return image_; }
    // What the display draws while image()'s pixels are being decoded: the
    // image last drawn here (none when the view was emptied since).
    const std::shared_ptr<Image>& standIn() const { return standIn_; }
    // The display drew image(), or found it cannot: the stand-in goes.
    void imageDrawn() const;
    // The resource name last set ("" for pictures from data or none).
    const std::string& imageName() const { return name_; }
    void setHighlightedImageNamed(const std::string& name);
    const std::string& highlightedImageName() const { return highlightedName_; }

    Size sizeThatFits(Size available) const override;

private:
    void replaceImage(std::shared_ptr<Image> image);

    std::shared_ptr<Image> image_;
    // Drawing state, kept by the display as it draws.
    mutable std::shared_ptr<Image> standIn_;
    mutable bool drawn_ = false;
    std::string name_;
    std::string highlightedName_;
};

}  // namespace ui
