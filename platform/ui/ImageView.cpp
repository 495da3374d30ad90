#include "ui/ImageView.h"

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const std::string& imageName) : View(Rect{}) {
    setUserInteractionEnabled(false);
    setImageNamed(imageName);
    if (image_) setFrame({{0, 0}, image_->size()});
}

void ImageView::replaceImage(std::shared_ptr<Image> image) {
    if (image == image_) return;
    if (!image) {
        standIn_ = nullptr;
    } else if (drawn_) {
        // An image set but never drawn leaves the stand-in as it was: that is still what shows.
        standIn_ = image_;
    }
    drawn_ = false;
    image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    replaceImage(std::move(image));
    name_ = image_ ? image_->name() : "";
    changed();
}

void ImageView::setImageNamed(const std::string& name) {
    name_ = name;
    replaceImage(name.empty() ? nullptr : Image::named(name));
    changed();
}

void ImageView::imageDrawn() const {
    drawn_ = true;
    standIn_ = nullptr;
}

void ImageView::setHighlightedImageNamed(const std::string& name) {
    highlightedName_ = name;
    if (!name.empty()) Image::named(name);  // resolves now, so a missing name is noticed
    changed();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

}  // namespace ui
