/*
 * Builds the tips page from the list PublicMethod::getTipsList returns for the page's type, using
 * "tipsMore" when none is set. Each tip is split at its first '|' into an optional image name and
 * a text. It becomes a number, a wrapped gray text, an optional icon and a separator, stacked down
 * a scroll view. Appearing hides the tab bar and the back button; disappearing keeps the back
 * button hidden and calls removeNavigationBarWithBackgroundImage on the bar.
 */
#include "info/Tips.h"

#include <cmath>

#include "info/InfoPageChrome.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TextMetrics.h"

std::pair<std::string, std::string> Tips::split(const std::string& tip) {
    const auto bar = tip.find('|');
    // A tip without '|' has no image. "a.png|Text" gives {"a.png", "Text"}, and only the first bar
    // splits, so "|x|y" gives {"", "x|y"}.
    if (bar == std::string::npos) return {std::string(), tip};
    return {tip.substr(0, bar), tip.substr(bar + 1)};
}

void Tips::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavBar(*this, "小贴士", false);

    scrollview = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, page->frame().height()});
    const std::string key = tipstype_.value_or("tipsMore");
    const foundation::Value tips = PublicMethod::getTipsList(key);

    const ui::Font font = ui::Font::system(13);
    double y = 10;
    double g = 0;
    rows_.clear();
    for (std::size_t i = 0; i < tips.count(); ++i) {
        const auto [imageName, text] = split(tips[i].stringValue());
        Row row;
        row.number = std::make_shared<ui::Label>(ui::Rect{0, y, 30, 20});
        row.number->setText(std::to_string(i + 1));
        row.number->setTextAlignment(ui::TextAlignment::Center);
        row.number->setBackgroundColor(ui::Color::clear());
        scrollview->addSubview(row.number);

        // Measured as the label lays it out, so that no line of a long tip is cut off.
        const double h = ui::TextMetrics::measure(text, font, {kTextWidth, 0}, ui::LineBreak::WordWrap).height;
        row.text = std::make_shared<ui::Label>(ui::Rect{30, y, kTextWidth, h});
        row.text->setText(text);
        row.text->setFont(font);
        row.text->setTextColor(ui::Color::gray());
        row.text->setBackgroundColor(ui::Color::clear());
        row.text->setNumberOfLines(0);
        row.text->setLineBreakMode(ui::LineBreak::WordWrap);
        scrollview->addSubview(row.text);

        if (!imageName.empty()) {
            row.icon = std::make_shared<ui::ImageView>(ui::Rect{290, y, 20, 20});
            row.icon->setImageNamed(imageName);
            scrollview->addSubview(row.icon);
        }

        // With y at 10 and a text 31.5 high, g is floor(51.5) = 51. The separator line sits at 50,
        // and the next tip starts at 61.
        g = std::floor(y + h + 10);
        row.separator = std::make_shared<ui::ImageView>(ui::Rect{0, g - 1, 320, 1});
        row.separator->setImageNamed("list_line1.png");
        scrollview->addSubview(row.separator);
        rows_.push_back(std::move(row));
        y = g + 10;
    }
    // The content ends 110 below the last separator; with no tips it is 110 high.
    scrollview->setContentSize({320, rows_.empty() ? 110 : g + 110});
    page->addSubview(scrollview);
}

void Tips::viewWillAppear(bool) {
    hideEnclosingTabBar(*this);
    navigationItem().hidesBackButton = true;
    if (auto nav = navigationController()) nav->navigationItemChanged(*this);
}

void Tips::viewWillDisappear(bool) {
    navigationItem().hidesBackButton = true;
    if (auto nav = navigationController(); nav && nav->navigationBar()) {
        PublicMethod::removeNavigationBarWithBackgroundImage(*nav->navigationBar());
    }
}
