#include "ui/ImageView.h"

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const std::string& imageName) : View(Rect{}) {
    setUserInteractionEnabled(false);
    setImageNamed(imageName);
    if (image_) setFrame({{0, 0}, image_->size()});
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    name_ = image_ ? image_->name() : "";
    changed();
}

void ImageView::setImageNamed(const std::string& name) {
    name_ = name;
    image_ = name.empty() ? nullptr : Image::named(name);
    changed();
}

void ImageView::setHighlightedImageNamed(const std::string& name) {
    highlightedName_ = name;
    if (!name.empty()) Image::named(name);  // resolves now, so a missing name is noticed
    changed();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

}  // namespace ui
