/*
 * Shows one web address in a web view sized below the bars, with a spinner laid over it. The page
 * is the web view's delegate, held weakly, and either delegate callback removes the spinner by its
 * tag; the load is stopped both on close and on destruction.
 */
#include "info/CustomDetailPage.h"

#include "foundation/Log.h"
#include "shell/PublicMethodChrome.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"

CustomDetailPage::~CustomDetailPage() {
    if (webView) webView->stopLoading();
}

void CustomDetailPage::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    setView(std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - top}));
}

void CustomDetailPage::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "法律声明");

    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    // The web view is 320 points wide whatever the screen width, unlike the page view.
    webView = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, ui::Screen::main().bounds().height() - top});
    webView->setScalesPageToFit(true);
    webView->setBackgroundColor(ui::Color::clear());
    webView->setDelegate(std::weak_ptr<ui::WebViewDelegate>(sharedAs<CustomDetailPage>()));
    page->addSubview(webView);
    foundation::logURL(urlStr_);
    webView->loadURL(urlStr_);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    spinner->setCenter({160, 208});
    spinner->setTag(kSpinnerTag);
    page->addSubview(spinner);
    spinner->startAnimating();
}

void CustomDetailPage::viewDidClose() {
    if (webView) webView->stopLoading();
}

void CustomDetailPage::removeSpinner() {
    // Looked up by tag, so a second call, as after a finish and a fail, finds nothing and does
    // nothing.
    if (auto spinner = view()->viewWithTag(kSpinnerTag)) spinner->removeFromSuperview();
}

void CustomDetailPage::webViewDidFinishLoad(ui::WebView&) { removeSpinner(); }

void CustomDetailPage::webViewDidFailLoad(ui::WebView&, const std::string&) { removeSpinner(); }
