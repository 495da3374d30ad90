#include "info/WebViewController.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/CharterText.h"
#include "net/Json.h"
#include "shell/PublicMethodChrome.h"
#include "shell/ServerBase.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"

WebViewController::~WebViewController() {
    if (formRequest) formRequest->clearCallbacks();
    if (documentRequest) {
        documentRequest->clearCallbacks();
        documentRequest->cancel();
    }
}

std::string WebViewController::docNameFor(const std::string& title) {
    if (title == "业务简介") return "profile";
    if (title == "班车特点") return "character";
    if (title == "联系方式") return "contact";
    return {};
}

std::string WebViewController::addressInReply(const std::string& reply) {
    // The operator writes the address as a JSON text; reading it as one also
    // undoes escapes such as "\u0026".
    if (const auto parsed = net::parseJson(reply); parsed && parsed->isText()) return parsed->stringValue();
    std::string out;
    for (char c : reply) {
        if (c != '\\' && c != '"') out += c;
    }
    return out;
}

void WebViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - top});
    v->setBackgroundColor(ui::Color::white());
    setView(v);
}

void WebViewController::viewDidLoad() {
    auto page = view();
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, titleStr_);
    aWebview = std::make_shared<ui::WebView>(page->bounds());
    aWebview->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    aWebview->setScalesPageToFit(true);
    aWebview->setBackgroundColor(ui::Color::white());
    page->addSubview(aWebview);

    const std::string url = charter::escapedURL(foundation::format(
        "%@BusService/Query_GetBusContractDoc/?Docname=%@", ServerBase::mainAPI(), docNameFor(titleStr_)));
    foundation::logURL(url);
    formRequest = net::HttpRequest::make(url);
    formRequest->setTimeout(kTimeout);
    // The address is read where the reply is read: the reply as a JSON text.
    formRequest->setRowMaker([](std::optional<foundation::Value> reply) {
        return reply && reply->isText() ? std::optional<std::string>(reply->stringValue())
                                        : std::optional<std::string>();
    });
    std::weak_ptr<WebViewController> weak = sharedAs<WebViewController>();
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->zhaiDianRequestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->zhaiDianRequestFailed(r);
    });
    formRequest->startSynchronous();
}

void WebViewController::viewDidClose() {
    if (formRequest) {
        formRequest->clearCallbacks();
        formRequest->cancel();
    }
    if (documentRequest) {
        documentRequest->clearCallbacks();
        documentRequest->cancel();
    }
}

void WebViewController::zhaiDianRequestFinished(net::HttpRequest& request) {
    std::optional<std::string> address = request.takeRows<std::optional<std::string>>().value_or(std::nullopt);
    // A reply that is no JSON text, stripped; one longer than a reply read at
    // once is no address a server would give, and none is loaded.
    if (!address) {
        address = request.bodySize() <= net::HttpRequest::kReadAtOnce ? addressInReply(request.takeResponseText())
                                                                      : std::string();
    }
    foundation::log("response==" + foundation::replyForLog(*address));
    loadData(*address);
}

void WebViewController::zhaiDianRequestFailed(net::HttpRequest&) {}

void WebViewController::loadData(const std::string& url) {
    // The client fetches http and https only; any other address fails here
    // and the view stays empty.
    if (documentRequest) {
        documentRequest->clearCallbacks();
        documentRequest->cancel();
    }
    documentRequest = net::HttpRequest::make(url);
    documentRequest->setTimeout(kTimeout);
    // The document comes in its own charset (GBK).
    documentRequest->setTakesAnyBytes(true);
    std::weak_ptr<WebViewController> weak = sharedAs<WebViewController>();
    documentRequest->setOnFinish([weak](net::HttpRequest& r) {
        auto self = weak.lock();
        if (self && self->aWebview) self->aWebview->loadData(r.responseData(), "text/html", "GBK");
    });
    documentRequest->startAsynchronous();
}
