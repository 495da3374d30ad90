#pragma once

// The legal notice "法律声明": one web address shown in a web view. The
// opener sets the address (and the title text, which the page does not
// read: its title is always "法律声明") before the push. A grey spinner
// (tag 1987) turns until the page has loaded or failed; a failed load
// shows no message. Closing the page stops a load under way.

#include <memory>
#include <string>

#include "shell/BasePage.h"
#include "ui/PageControl.h"
#include "web/WebView.h"

class CustomDetailPage : public BasePage, public ui::WebViewDelegate {
public:
    static constexpr int kSpinnerTag = 1987;

    ~CustomDetailPage() override;

    void setUrlStr(const std::string& url) { urlStr_ = url; }
    const std::string& urlStr() const { return urlStr_; }
    void setNavTitle(const std::string& title) { navTitle_ = title; }
    const std::string& navTitle() const { return navTitle_; }

    std::shared_ptr<ui::WebView> webView;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const std::string& error) override;

private:
    void removeSpinner();

    std::string urlStr_;
    std::string navTitle_;
};
