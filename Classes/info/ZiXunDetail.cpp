/*
 * Builds one article page in viewDidLoad from the item given to setContentDict. A scroll view
 * holds the title, centred on one truncated line, and below it either a web view loaded with
 * ContentHtml plus a grey busy indicator, or a read-only text view with the plain body. The
 * title's height is measured as wrapped text, so a long title pushes the body down even though the
 * label shows only one line.
 */
#include "info/ZiXunDetail.h"

#include "info/NewsItem.h"
#include "shell/PublicMethodChrome.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

void ZiXunDetail::viewDidLoad() {
    BasePage::viewDidLoad();
    auto page = view();
    PublicMethod::setBgImage(*page);
    const double H = ui::Screen::main().bounds().height();
    // The article fills the pager's page, the area below the bar.
    page->setFrame({0, 0, 320, H - 64});

    // The scroll view matches the page's area below the bars, with content 10 points taller than
    // its frame, so it always scrolls by up to 10 points.
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, H - 20 - 44});
    scrollView->setPagingEnabled(false);
    scrollView->setContentSize({scrollView->frame().width(), scrollView->frame().height() + 10});
    scrollView->setBackgroundColor(ui::Color::clear());
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    page->addSubview(scrollView);

    // The body starts below the height the whole title takes at 14 points,
    // while the label shows it on one line.
    const std::string title = NewsItem::field(contentDict_, "Title");
    // The title is measured at 14 points across 310 points, while the label draws it at 15 points
    // across 300.
    const double h = ui::TextMetrics::measure(title, ui::Font::system(14), {310, 0}, ui::LineBreak::WordWrap).height;
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, 300, h});
    titleLabel->setTag(kTitleTag);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(ui::Font::system(15));
    titleLabel->setNumberOfLines(1);
    titleLabel->setLineBreakMode(ui::LineBreak::TruncateTail);
    titleLabel->setText(title);
    scrollView->addSubview(titleLabel);

    // The body starts 20 points below the measured title and takes the rest of the page: if h
    // comes out as 34, it starts at y 54 and is H - 118 high.
    const ui::Rect body{0, h + 20, 320, H - 64 - (h + 20)};
    if (NewsItem::hasHtmlBody(contentDict_)) {
        webView = std::make_shared<ui::WebView>(body);
        webView->setScalesPageToFit(true);
        webView->setBackgroundColor(ui::Color::clear());
        webView->setUserInteractionEnabled(true);
        scrollView->addSubview(webView);
        busyIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
        busyIndicator->setFrame({0, 0, 32, 32});
        // The indicator is centred in the page's bounds rather than in the web view.
        busyIndicator->setCenter(page->bounds().center());
        busyIndicator->setBackgroundColor(ui::Color::clear());
        scrollView->addSubview(busyIndicator);
        webView->loadHTMLString(NewsItem::field(contentDict_, "ContentHtml"));
    } else {
        // The text view is inset 5 points on each side of the 320-point page.
        textView = std::make_shared<ui::TextView>(ui::Rect{5, body.y(), 310, body.height()});
        textView->setBackgroundColor(ui::Color::clear());
        textView->setFont(ui::Font::system(14));
        textView->setTextAlignment(ui::TextAlignment::Left);
        textView->setEditable(false);
        textView->setDataDetectorTypes(ui::DataDetectorAll);
        textView->setText(NewsItem::plainBody(contentDict_));
        scrollView->addSubview(textView);
    }
}
