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

    void setImage(std::shared_ptr<Image> image);
    void setImageNamed(const std::string& name);
    std::shared_ptr<Image> image() const { return image_; }
    // The resource name last set ("" for pictures from data or none).
    const std::string& imageName() const { return name_; }
    void setHighlightedImageNamed(const std::string& name);
    const std::string& highlightedImageName() const { return highlightedName_; }

    Size sizeThatFits(Size available) const override;

private:
    std::shared_ptr<Image> image_;
    std::string name_;
    std::string highlightedName_;
};

}  // namespace ui
