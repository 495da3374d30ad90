/*
 * Shows one feedback entry: the message, its time, the reply and the reply's time, stacked as
 * labels in a scroll view. viewDidLoad formats the four texts from the entry's fields, measures
 * the heights of the first three at their widths and places each label below the one before it;
 * the content size is then set from the last label's bottom.
 */
#include "info/FanKuiXiangQing.h"

#include <algorithm>

#include "foundation/Format.h"
#include "info/FeedbackItem.h"
#include "shell/PublicMethodChrome.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

namespace {

double measured(const std::string& text, double fontSize, double width) {
    // The height the text needs when wrapped to the given width, with no limit on height.
    return ui::TextMetrics::measure(text, ui::Font::system(fontSize), {width, 0}, ui::LineBreak::WordWrap).height;
}

std::shared_ptr<ui::Label> detailLabel(const std::string& text, double fontSize, int lines, double y, double height) {
    auto label = std::make_shared<ui::Label>(ui::Rect{5, y, 310, height});
    label->setText(text);
    label->setFont(ui::Font::system(fontSize));
    label->setNumberOfLines(lines);
    // A one-line label cuts its end; any other wraps by words.
    label->setLineBreakMode(lines == 1 ? ui::LineBreak::TruncateTail : ui::LineBreak::WordWrap);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

void FanKuiXiangQing::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - 64});
    v->setBackgroundColor(ui::Color::white());
    setView(v);
}

void FanKuiXiangQing::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "意见书反馈");

    const double visible = ui::Screen::main().bounds().height() - 64;
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, visible});
    scrollView->setPagingEnabled(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    scrollView->setBackgroundColor(ui::Color::clear());
    scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(sharedAs<FanKuiXiangQing>()));
    page->addSubview(scrollView);

    using FeedbackItem::field;
    using foundation::format;
    const std::string message = format("留言内容：%@", field(contentDict_, "Content"));
    const std::string asked = format("提交时间：%@", field(contentDict_, "QueTime"));
    const std::string answer = format("留言回复：%@", field(contentDict_, "AnsContent"));
    const std::string answered = format("反馈时间：%@", field(contentDict_, "AnsTime"));

    const double h1 = measured(message, 16, 310);
    // The time's line is measured in a smaller font than it shows in, as it always was.
    const double h2 = measured(asked, 12, 280);
    const double h3 = measured(answer, 14, 310);
    // Each label starts below the one before with a gap: for h1 = 40, h2 = 15 and h3 = 34, y2 =
    // 55, y3 = 80 and y4 = 124, so the last label ends at 144 and the content is the larger of
    // visible + 10 and 154.
    const double y1 = 5, y2 = h1 + 15, y3 = y2 + h2 + 10, y4 = y3 + h3 + 10;
    labels[0] = detailLabel(message, 16, 0, y1, h1);
    labels[1] = detailLabel(asked, 14, 1, y2, h2);
    labels[2] = detailLabel(answer, 14, 0, y3, h3);
    // The reply's time gets a fixed 20 points rather than a measured height.
    labels[3] = detailLabel(answered, 14, 0, y4, 20);
    for (const auto& label : labels) scrollView->addSubview(label);

    // Far enough to reach the last label when the labels run past the view.
    scrollView->setContentSize({320, std::max(visible + 10, labels[3]->frame().maxY() + 10)});
}
