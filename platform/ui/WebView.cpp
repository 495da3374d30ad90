/*
 * Shows what was loaded as read-only text in a child TextView, never as a rendered page. Each load
 * first calls stopLoading, sets the source, content, type, encoding and status, then calls
 * showContent, which asks webViewText for the text and scrolls back to the top. Loading by address
 * also starts an asynchronous HTTP request. Its callbacks hold only a weak pointer to the view and
 * the address of their own request, so a reply from a dropped or replaced request is ignored.
 * finished and failed clear request_ before they report, so isLoading is already false inside the
 * delegate's callbacks.
 */
#include "ui/WebView.h"

#include <cctype>

#include "net/HttpRequest.h"
#include "ui/TextView.h"
#include "ui/WebText.h"

namespace ui {

namespace {

// Strips only spaces and tabs at both ends: " a b\t" gives "a b". A string that is all blanks
// gives "".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The text view fills the view and follows its size. showContent runs at once, so a new view shows
// the empty content of Source::None.
WebView::WebView(Rect frame) : View(frame) {
    page_ = std::make_shared<TextView>(bounds());
    page_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    page_->setEditable(false);
    page_->setBackgroundColor(Color::clear());
    addSubview(page_);
    showContent();
}

WebView::~WebView() { stopLoading(); }

void WebView::showContent() {
    // A page asked for by address shows its address, small and grey, until its reply came.
    const bool address = source_ == Source::Url && status_ == 0;
    page_->setFont(Font::system(address ? 12 : 15));
    page_->setTextColor(address ? Color::gray() : Color::black());
    page_->setDataDetectorTypes(address ? DataDetectorNone : DataDetectorAll);
    page_->setText(webViewText(*this));
    page_->setContentOffset({0, 0});
}

// Example: "Text/HTML; Charset=\"GBK\"" gives the type "text/html". The parameter name is lowered
// to "charset", and its value "\"GBK\"" loses its quotes to give "GBK". The charset keeps its
// case, and when charset appears twice the last one wins.
std::pair<std::string, std::string> WebView::typeAndCharset(const std::string& contentType) {
    std::string type = lower(trimmed(contentType.substr(0, contentType.find(';'))));
    std::string charset;
    std::size_t at = contentType.find(';');
    while (at != std::string::npos) {
        const std::size_t next = contentType.find(';', at + 1);
        // The last parameter has no following ';', so npos takes the rest of the string. Otherwise
        // the length is the span between the two semicolons.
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

// The base URL is kept in url_. Because source_ is Html, showContent uses the normal font even
// though status_ is 0.
void WebView::loadHTMLString(std::string html, std::string baseURL) {
    stopLoading();
    source_ = Source::Html;
    content_ = std::move(html);
    url_ = std::move(baseURL);
    mime_ = "text/html";
    encoding_ = "utf-8";
    status_ = 0;
    showContent();
}

// The type and encoding are kept exactly as given, with no defaults applied.
void WebView::loadData(std::string bytes, std::string mimeType, std::string encoding, std::string baseURL) {
    stopLoading();
    source_ = Source::Data;
    content_ = std::move(bytes);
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
    content_.clear();
    mime_.clear();
    encoding_.clear();
    status_ = 0;
    showContent();

    // The request is made only after showContent, so the address is on screen while the fetch
    // runs.
    request_ = net::HttpRequest::make(url_);
    request_->setTimeout(timeout_);
    // A page viewer shows the server's own error page, as a browser does.
    request_->setTakesAnyStatus(true);
    // A page comes in the charset it names.
    request_->setTakesAnyBytes(true);
    // The request never keeps the view: a view that went away hears nothing.
    auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
    // When the view is not held by a shared_ptr, self is null and weak stays empty, so the fetch
    // still runs but never reaches the view.
    std::weak_ptr<WebView> weak = self;
    // sent is only compared, never dereferenced. A callback whose request is no longer request_
    // does nothing.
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

// request_ is emptied before the callbacks are cleared and the request cancelled, so isLoading is
// false from here on.
void WebView::stopLoading() {
    if (!request_) return;
    auto request = std::move(request_);
    request->clearCallbacks();
    request->cancel();
}

void WebView::finished(net::HttpRequest& r) {
    // request_ is reset before the delegate runs. A load started from the delegate then installs
    // its own request_, and keep holds this one alive until return.
    auto keep = request_;  // the delegate may start another load
    request_.reset();
    auto [type, charset] = typeAndCharset(r.responseContentType());
    content_ = r.responseData();
    mime_ = std::move(type);
    encoding_ = std::move(charset);
    // Any status reaches here, 404 included. A nonzero status switches showContent from the grey
    // address to the page's text.
    status_ = r.statusCode();
    showContent();
    if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::failed(net::HttpRequest& r) {
    // A failure leaves content_ empty and status_ at 0, so the view keeps showing the address.
    auto keep = request_;
    request_.reset();
    const auto error = r.error();
    if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoad(*this, error ? error->message : std::string());
}

}  // namespace ui
