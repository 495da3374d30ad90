#pragma once

// One business document of the charter-bus service in a web view: "业务简介"
// (the document "profile"), "班车特点" ("character") or "联系方式"
// ("contact"). The server answers "Query_GetBusContractDoc" with the
// document's address as a JSON text (its slashes escaped as "\/"); the page
// then fetches the document and shows its bytes as "text/html" in "GBK".
// The address is asked synchronously, the document without waiting, so the
// main thread waits for one request at most; every failure leaves the view
// empty and shows nothing.

#include <memory>
#include <string>

#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "web/WebView.h"

class WebViewController : public BasePage {
public:
    static constexpr double kTimeout = net::HttpRequest::kLongestMainThreadWait;

    ~WebViewController() override;

    // The title, which also names the document; set before the push.
    void setTitleStr(const std::string& title) { titleStr_ = title; }
    const std::string& titleStr() const { return titleStr_; }
    // The document name of a title ("" for a title that names none).
    static std::string docNameFor(const std::string& title);
    // The document's address in a reply: the reply read as a JSON text, else
    // the reply with every backslash and double quote taken out.
    static std::string addressInReply(const std::string& reply);

    void zhaiDianRequestFinished(net::HttpRequest& request);
    void zhaiDianRequestFailed(net::HttpRequest& request);
    // Fetches the document at the address and shows it when it has come.
    void loadData(const std::string& url);

    std::shared_ptr<ui::WebView> aWebview;
    std::shared_ptr<net::HttpRequest> formRequest;
    // The document's request while it runs.
    std::shared_ptr<net::HttpRequest> documentRequest;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

private:
    std::string titleStr_;
};
