#include "info/AdvertisingDetail.h"

#include "shell/PublicMethodStore.h"
#include "ui/Label.h"

void AdvertisingDetail::viewDidLoad() {
    PlaceholderPage::viewDidLoad();
    const foundation::Value& item = infoArray_[currentIndex_];
    if (item.isNil()) return;
    auto title = std::make_shared<ui::Label>(ui::Rect{15, 15, view()->frame().width() - 30, 60});
    title->setText(item["Title"].stringValue());
    title->setFont(ui::Font::boldSystem(17));
    title->setNumberOfLines(0);
    title->setLineBreakMode(ui::LineBreak::WordWrap);
    view()->addSubview(title);
    PublicMethod::setNewsRead(item["ID"].description());
}
