/*
 * Shows the vehicle-condition picture. viewDidLoad builds the image view and calls request, which
 * sends Query_GetPic synchronously with the four ids, each escaped. The finish handler strips
 * backslashes and quotes from the reply text and passes the address to showAddress, which loads
 * the picture or shows nopic.png. Replies longer than kReadAtOnce are stripped on the shared reply
 * reader and come back on the main thread. Every handler holds only a weak reference to the page,
 * and both the destructor and viewDidClose drop the callbacks and cancel the request.
 */
#include "lines/ImageViewController.h"

#include <algorithm>

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "net/ReplyReader.h"
#include "services/ImageLoader.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodChrome.h"
#include "shell/URLEncoding.h"
#include "ui/Screen.h"

ImageViewController::~ImageViewController() {
    if (formRequest_) {
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
}

void ImageViewController::viewDidLoad() {
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "车况");
    const auto screen = ui::Screen::main().bounds();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    view()->setBackgroundColor(ui::Color::white(245.0 / 255));
    // Centred vertically in what is left after 64 points: on a 568-point screen y = (568 - 64 -
    // 250) / 2 = 127.
    img_ = std::make_shared<ui::ImageView>(ui::Rect{10, (screen.height() - 64 - 250) * 0.5, 300, 250});
    img_->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(img_);
    request();
}

void ImageViewController::viewDidClose() {
    if (formRequest_) {
        // Callbacks are dropped before cancelling, so nothing from this request reaches the page
        // once it has closed.
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
}

void ImageViewController::request() {
    // Each value is escaped on its own, so that a value cannot add keys to the query.
    const std::string url = foundation::format(
        "%@BusService/Query_GetPic/?RouteID=%@&Segmentid=%@&StaionId=%@&Busid=%@", AppConfig::current().mainBase,
        URLEncodedString(RouteID_), URLEncodedString(Segmentid_), URLEncodedString(StaionId_),
        URLEncodedString(Busid_));
    foundation::logURL(url);
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(net::HttpRequest::kLongestMainThreadWait);
    // The reply is one text, the address, and no records: what the reader
    // read of a big one is freed there, and the text is taken whole.
    formRequest_->setRowMaker([](std::optional<foundation::Value>) { return true; });
    // Handlers hold a weak pointer: a pending request does not keep the page alive, and once the
    // page is gone they do nothing.
    std::weak_ptr<ImageViewController> weak = sharedAs<ImageViewController>();
    formRequest_->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->zhaiDianRequestFinished(r);
    });
    formRequest_->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->zhaiDianRequestFailed(r);
    });
    formRequest_->startSynchronous();
}

namespace {

// Removes every backslash and double quote, so a reply of "a\/b" in quotes becomes a/b.
std::string addressOf(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\\' || c == '"'; }), text.end());
    return text;
}

}  // namespace

void ImageViewController::zhaiDianRequestFinished(net::HttpRequest& request) {
    std::string text = request.takeResponseText();
    // Texts up to kReadAtOnce are stripped at once on the main thread; longer ones go to the
    // reader.
    if (text.size() <= net::HttpRequest::kReadAtOnce) {
        showAddress(addressOf(std::move(text)));
        return;
    }
    // A big reply is gone through on a reader, as big replies are read.
    std::weak_ptr<ImageViewController> weak = sharedAs<ImageViewController>();
    net::ReplyReader::shared().work(weak, [weak, text = std::move(text)]() mutable {
        // The address is shared so that the copied main-thread block can move the string out when
        // it runs.
        auto address = std::make_shared<std::string>(addressOf(std::move(text)));
        foundation::dispatchMain([weak, address] {
            if (auto page = weak.lock()) page->showAddress(std::move(*address));
        });
    });
}

void ImageViewController::showAddress(std::string address) {
    // An empty reply, or one of only quotes and backslashes, ends here with the placeholder and no
    // load.
    if (address.empty()) {
        img_->setImageNamed("nopic.png");
        return;
    }
    services::ImageLoader::shared().load(address, img_, "nopic.png");
}

// On failure the image view stays as it was; no placeholder is set.
void ImageViewController::zhaiDianRequestFailed(net::HttpRequest&) {}
