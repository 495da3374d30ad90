#include "web/WebView.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>

#include "foundation/Dispatch.h"
#include "foundation/Activity.h"
#include "foundation/Thread.h"
#include "net/HttpRequest.h"
#include "net/Url.h"
#include "ui/Application.h"
#include "web/WebPageView.h"
#include "web/WebSource.h"

namespace web {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "%2D" and the like as the bytes they stand for.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The page made ready to lay out (any thread).
std::shared_ptr<const WebSource> prepared(const std::string& bytes, const std::string& encoding, bool html) {
    const std::string text = webTextAsUtf8(bytes, encoding);
    return std::make_shared<const WebSource>(html ? prepareWebHtml(text) : prepareWebPlainText(text));
}

// The address a page's relative addresses resolve against: the base it
// names itself (made absolute), else its own.
std::string baseOf(const WebSource& source, const std::string& address) {
    if (!source.baseHref.empty()) {
        const std::string named = net::resolveWebAddress(address, source.baseHref);
        if (net::isWebAddress(named)) return named;
    }
    return address;
}

}  // namespace

WebView::WebView(ui::Rect frame) : ui::View(frame) {
    page_ = std::make_shared<WebPageView>(bounds());
    page_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    page_->setBackgroundColor(ui::Color::clear());
    // The page is this view's own: the view clears this before it goes.
    page_->setLinkHandler([this](const std::string& url) { followLink(url); });
    addSubview(page_);
}

// A page read on a thread of its own, shared by the thread and the view.
// The thread hands each part's pieces to the main run loop, then waits
// until the view asks for the next part or stops the reading.
struct WebView::Preparation {
    std::atomic<bool> stopped{false};

    // On the thread, before it hands a part over.
    void expectAsk() {
        auto waiter = std::make_shared<foundation::activity::Waiter>();
        std::lock_guard lock(mutex_);
        waiter_ = waiter;
        if (stopped) waiter->wake();
    }
    // On the thread: whether the view asked for the next part (false: it stopped the reading).
    bool waitForAsk() {
        std::shared_ptr<foundation::activity::Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            waiter = waiter_;
        }
        while (!waiter->wait(std::chrono::minutes(1))) {
        }
        return !stopped;
    }
    // On the main thread.
    void ask() { wake(); }
    void stop() {
        stopped = true;
        wake();
    }

private:
    void wake() {
        std::lock_guard lock(mutex_);
        if (waiter_) waiter_->wake();
    }

    std::mutex mutex_;
    std::shared_ptr<foundation::activity::Waiter> waiter_;
};

WebView::~WebView() {
    page_->setLinkHandler({});
    stopLoading();
}

void WebView::stopPreparing() {
    if (auto preparation = std::exchange(preparation_, nullptr)) preparation->stop();
}

void WebView::showContent() {
    stopPreparing();
    if (source_ == Source::None) {
        page_->clear();
        return;
    }
    if (source_ == Source::Url && status_ == 0) {
        // A page asked for by address shows its address, small and grey, until its reply came.
        page_->show(std::make_shared<const WebSource>(prepareWebPlainText(url_, "color:#808080;font-size:12px", false)),
                    {});
        return;
    }
    const std::string mime = lower(mime_);
    const bool html = source_ == Source::Html || mime.find("html") != std::string::npos;
    if (!html && !mime.empty() && !mime.starts_with("text/")) {
        page_->clear();  // pictures, PDFs and the like: nothing we can show
        return;
    }
    if (content_->size() <= kPreparedAtOnce) {
        auto source = prepared(*content_, encoding_, html);
        page_->show(source, baseOf(*source, url_));
        return;
    }
    // A bigger page is read on its preparation thread; until its first part is, the view is empty.
    page_->clear();
    startPreparing(html);
}

void WebView::startPreparing(bool html) {
    auto preparation = std::make_shared<Preparation>();
    preparation_ = preparation;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    // Each part's pieces join the page on the main run loop; the next part
    // is asked for once the window had its turn.
    const auto handOver = [weak, preparation, address = url_](std::shared_ptr<const WebSource> part, bool first,
                                                             bool last) {
        foundation::dispatchMain([weak, preparation, address, part = std::move(part), first, last] {
            auto view = weak.lock();
            if (!view || preparation->stopped || view->preparation_ != preparation) return;
            if (first) {
                view->page_->show(part, baseOf(*part, address));
            } else {
                view->page_->append(part);
            }
            if (last) {
                view->preparation_.reset();
                return;
            }
            foundation::dispatchMainAfter(kNextPartSeconds, [preparation] {
                if (!preparation->stopped) preparation->ask();
            });
        });
    };
    foundation::Thread::detach(
        [preparation, handOver, bytes = content_, encoding = encoding_, html]() mutable {
            std::string text = webTextAsUtf8(*bytes, encoding);
            bytes.reset();
            if (!html) {
                handOver(std::make_shared<const WebSource>(prepareWebPlainText(text)), true, true);
                return;
            }
            WebHtmlPreparer preparer(std::move(text));
            for (bool first = true; !preparation->stopped; first = false) {
                auto part = std::make_shared<const WebSource>(preparer.nextPart());
                const bool last = preparer.finished();
                if (!last) preparation->expectAsk();
                handOver(std::move(part), first, last);
                if (last || !preparation->waitForAsk()) return;
            }
        },
        "web page");
}

std::pair<std::string, std::string> WebView::typeAndCharset(const std::string& contentType) {
    std::string type = lower(trimmed(contentType.substr(0, contentType.find(';'))));
    std::string charset;
    std::size_t at = contentType.find(';');
    while (at != std::string::npos) {
        const std::size_t next = contentType.find(';', at + 1);
        const std::string parameter = trimmed(contentType.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        const auto equals = parameter.find('=');
        if (equals != std::string::npos && lower(trimmed(parameter.substr(0, equals))) == "charset") {
            charset = trimmed(parameter.substr(equals + 1));
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
                charset = charset.substr(1, charset.size() - 2);
            }
        }
        at = next;
    }
    if (type.empty()) type = "text/html";
    if (charset.empty()) charset = "utf-8";
    return {type, charset};
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
    stopLoading();
    source_ = Source::Html;
    content_ = std::make_shared<const std::string>(std::move(html));
    url_ = std::move(baseURL);
    mime_ = "text/html";
    encoding_ = "utf-8";
    status_ = 0;
    showContent();
}

void WebView::loadData(std::string bytes, std::string mimeType, std::string encoding, std::string baseURL) {
    stopLoading();
    source_ = Source::Data;
    content_ = std::make_shared<const std::string>(std::move(bytes));
    mime_ = std::move(mimeType);
    encoding_ = std::move(encoding);
    url_ = std::move(baseURL);
    status_ = 0;
    showContent();
}

void WebView::loadURL(std::string url) {
    stopLoading();
    source_ = Source::Url;
    url_ = std::move(url);
    content_ = std::make_shared<const std::string>();
    mime_.clear();
    encoding_.clear();
    status_ = 0;
    showContent();
    fetch(url_);
}

void WebView::fetch(const std::string& url) {
    requestedUrl_ = url;
    request_ = net::HttpRequest::make(url);
    request_->setTimeout(timeout_);
    // A page viewer shows the server's own error page, as a browser does.
    request_->setTakesAnyStatus(true);
    // A page comes in the charset it names.
    request_->setTakesAnyBytes(true);
    // The request never keeps the view: a view that went away hears nothing.
    auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
    std::weak_ptr<WebView> weak = self;
    auto* sent = request_.get();
    request_->setOnFinish([weak, sent](net::HttpRequest& r) {
        auto view = weak.lock();
        if (view && view->request_.get() == sent) view->finished(r);
    });
    request_->setOnFailure([weak, sent](net::HttpRequest& r) {
        auto view = weak.lock();
        if (view && view->request_.get() == sent) view->failed(r);
    });
    request_->startAsynchronous();
}

void WebView::stopLoading() {
    stopPreparing();
    cancelRequest();
}

void WebView::cancelRequest() {
    if (!request_) return;
    auto request = std::move(request_);
    request->clearCallbacks();
    request->cancel();
}

void WebView::finished(net::HttpRequest& r) {
    auto keep = request_;  // the delegate may start another load
    request_.reset();
    auto [type, charset] = typeAndCharset(r.responseContentType());
    source_ = Source::Url;
    url_ = requestedUrl_;
    // Taken, not copied: a page may be megabytes.
    content_ = std::make_shared<const std::string>(r.takeResponseData());
    mime_ = std::move(type);
    encoding_ = std::move(charset);
    status_ = r.statusCode();
    showContent();
    if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::failed(net::HttpRequest& r) {
    // What is shown stays: the address asked for, or the page a link was followed from.
    auto keep = request_;
    request_.reset();
    const auto error = r.error();
    if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoad(*this, error ? error->message : std::string());
}

void WebView::followLink(const std::string& url) {
    if (lower(url.substr(0, 4)) == "tel:") {
        // Nothing dials here: the application's stand-in for the call screen shows the number as written.
        std::string number = url.substr(4);
        if (number.rfind("//", 0) == 0) number.erase(0, 2);
        number = percentDecoded(number);
        if (!number.empty()) ui::Application::shared().openURL("tel://" + number);
        return;
    }
    if (!net::isWebAddress(url)) return;
    // A link to a place in the page shown leads nowhere further.
    if (url.find('#') != std::string::npos && source_ == Source::Url && withoutFragment(url) == withoutFragment(url_))
        return;
    // The page shown stays until the linked one arrives.
    cancelRequest();
    fetch(url);
}

}  // namespace web
