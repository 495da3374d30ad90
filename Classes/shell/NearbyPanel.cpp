/*
 * Builds the nearby search panel over an owning page's view and removes it again by tag.
 * initMyPlace adds a grey veil first and then the panel, so the panel lies above the veil. Every
 * control reports through a weak pointer to the page as a NearbyPanelOwner, so on a page that is
 * not one, or one already gone, the buttons do nothing.
 */
#include "shell/NearbyPanel.h"

#include "ui/ImageView.h"

namespace {

// One category button: its title, the title's colour as 0–255 red, green and blue, and the image
// drawn behind it.
struct Category {
    const char* title;
    int r, g, b;
    const char* icon;
};

const Category kCategories[] = {
    {"公交站点", 153, 112, 168, "map_tc_icon005.png"}, {"IC卡充值点", 216, 170, 84, "map_tc_icon006.png"},
    {"自行车租赁", 111, 168, 115, "map_tc_icon007.png"}, {"美食", 226, 98, 89, "map_tc_icon001.png"},
    {"住宿", 78, 93, 150, "map_tc_icon002.png"},          {"银行", 52, 156, 193, "map_tc_icon003.png"},
    {"休闲娱乐", 159, 128, 84, "map_tc_icon004.png"},
};

const ui::Color kGreyTitle = ui::Color::rgb255(127, 127, 127);

// Removes only the first direct subview with the tag and stops at once, so the loop never goes on
// over a list it has just changed; a tag with no match does nothing.
void removeTagged(ui::View& view, int tag) {
    for (const auto& v : view.subviews()) {
        if (v->tag() == tag) {
            v->removeFromSuperview();
            return;
        }
    }
}

}  // namespace

namespace PublicMethod {

void initMyPlace(BasePage& page) {
    auto view = page.view();
    // Null when the page does not implement NearbyPanelOwner; the controls then report nowhere and
    // the field gets no delegate.
    auto owner = std::dynamic_pointer_cast<NearbyPanelOwner>(page.shared_from_this());
    std::weak_ptr<NearbyPanelOwner> weak = owner;
    // Shared handler for "搜索" and all seven category buttons; it passes the tapped control on only
    // when it is a Button and the page still exists.
    auto report = [weak](ui::Control& c) {
        auto o = weak.lock();
        auto* b = dynamic_cast<ui::Button*>(&c);
        if (o && b) o->zhouBianBtnPressed(*b);
    };

    // Spans 320 points across and the page view's full height, dimming everything under the panel.
    auto veil = std::make_shared<ui::View>(ui::Rect{0, 0, 320, view->frame().height()});
    veil->setTag(3000);
    veil->setBackgroundColor(ui::Color::gray().withAlpha(0.3));
    view->addSubview(veil);

    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 270});
    panel->setTag(2);
    panel->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
    panel->setUserInteractionEnabled(true);
    panel->addSubview(std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 45}));
    // back() is the header image added just above, cast back so its picture can be set.
    std::static_pointer_cast<ui::ImageView>(panel->subviews().back())->setImageNamed("naverBar_bg.png");

    auto range = std::make_shared<ui::Button>(ui::Rect{9, 10, 80, 25});
    range->setTag(13);
    range->setTitleColor(kGreyTitle);
    range->setBackgroundImage("myplace_fw_bg.png");
    range->setBackgroundImage("myplace_fw_bg.png", ui::StateHighlighted);
    range->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto o = weak.lock()) o->myPlaceFanweiPressed();
    });
    panel->addSubview(range);

    auto arrow = std::make_shared<ui::Button>(ui::Rect{73, 18, 13, 8});
    arrow->setBackgroundImage("myplace_arrow.png");
    arrow->setBackgroundImage("myplace_arrow.png", ui::StateHighlighted);
    arrow->setUserInteractionEnabled(false);  // reports nothing: a tap falls to the range button
    panel->addSubview(arrow);

    auto search = std::make_shared<ui::Button>(ui::Rect{260, 10, 45, 25});
    search->setTitle("搜索");
    search->setTitleColor(kGreyTitle);
    search->setBackgroundImage("myplace_search_bg.png");
    search->setBackgroundImage("myplace_search_bg.png", ui::StateHighlighted);
    search->addAction(ui::ControlEvent::TouchUpInside, report);
    panel->addSubview(search);

    auto fieldBackground = std::make_shared<ui::ImageView>(ui::Rect{94, 10, 160, 25});
    fieldBackground->setImageNamed("input_bg.png");
    panel->addSubview(fieldBackground);

    // Laid exactly over its background image with a clear fill so that image shows through; tag 12
    // lets the owner find the field.
    auto field = std::make_shared<ui::TextField>(ui::Rect{94, 10, 160, 25});
    field->setTag(12);
    field->setPlaceholder("请输入关键字");
    field->setFont(ui::Font::system(16));
    field->setBackgroundColor(ui::Color::clear());
    field->setReturnKeyType(ui::ReturnKey::Done);
    if (owner) field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(owner));
    panel->addSubview(field);

    // Three buttons to a row: column j % 3 puts x at 22.5, 117.5 or 212.5, and row j / 3 puts y at
    // 60, 135 or 210; the seventh category (j = 6) sits alone in the third row at (22.5, 210).
    for (std::size_t j = 0; j < std::size(kCategories); ++j) {
        const auto& c = kCategories[j];
        auto button = std::make_shared<ui::Button>(
            ui::Rect{double(j % 3) * 95 + 22.5, double(j / 3) * 75 + 60, 75, 65});
        button->setTitle(c.title);
        button->setFont(ui::Font::boldSystem(11));
        button->setTitleColor(ui::Color::rgb255(c.r, c.g, c.b));
        button->setContentEdgeInsets({30, 3, 0, 0});
        button->setBackgroundImage(c.icon);
        button->setBackgroundImage(c.icon, ui::StateHighlighted);
        button->addAction(ui::ControlEvent::TouchUpInside, report);
        panel->addSubview(button);
    }
    view->addSubview(panel);
}

// Each tag removes one view, so a panel built twice needs two calls to clear.
void removeMyPlace(BasePage& page) {
    auto view = page.view();
    removeTagged(*view, 3000);
    removeTagged(*view, 2);
}

}  // namespace PublicMethod
