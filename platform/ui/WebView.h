#pragma once

// A web view: what it was asked to show (an HTML text, a page address, or
// bytes of a type in an encoding). No engine renders pages here and no
// script runs: the view shows the readable text of what was loaded (see
// WebText.h) in a read-only text view that fills it, so a page longer than
// the view scrolls under the rider's finger, its web addresses and
// telephone numbers open where they are drawn when tapped, and a sideways
// drag goes on to a pager around it.
//
// A page asked for by address is fetched with a GET through the app's HTTP
// client (http and https only, with a time-out). Any HTTP reply finishes the
// load: the view keeps the reply's bytes with its type and the charset the
// reply names (UTF-8 when it names none), which the display decodes. A
// connection error, a time-out or an address that is not http(s) fails it.
// Either outcome reaches the delegate on the main run loop. stopLoading()
// (a page that closes calls it) drops the load without a report; so does a
// new load, and so does the view going away. Main thread only.

#include <memory>
#include <string>
#include <utility>

#include "ui/View.h"

namespace net {
class HttpRequest;
}

namespace ui {

class TextView;
class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoad(WebView& /*webView*/, const std::string& /*error*/) {}
};

class WebView : public View {
public:
    enum class Source { None, Html, Url, Data };
    // Seconds a page fetch may take unless set.
    static constexpr double kDefaultTimeout = 30;

    explicit WebView(Rect frame = {});
    ~WebView() override;

    void loadHTMLString(std::string html, std::string baseURL = {});
    // Fetches the page at the address; until it arrives the view shows the address.
    void loadURL(std::string url);
    void loadData(std::string bytes, std::string mimeType, std::string encoding, std::string baseURL = {});
    // Drops a fetch under way; its outcome is never reported.
    void stopLoading();
    bool isLoading() const { return request_ != nullptr; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }

    Source source() const { return source_; }
    // The loaded bytes: the HTML or data given, or the body of the fetched page.
    const std::string& content() const { return content_; }
    const std::string& url() const { return url_; }
    const std::string& mimeType() const { return mime_; }
    const std::string& encoding() const { return encoding_; }
    // The HTTP status of the fetched page, 0 before a reply.
    int statusCode() const { return status_; }
    bool scalesPageToFit() const { return scales_; }
    void setScalesPageToFit(bool on) { scales_ = on; }

    // The type and the charset named by a Content-Type value
    // ("text/html; charset=GBK" gives "text/html" and "GBK"); a missing
    // charset gives "utf-8", a missing type "text/html".
    static std::pair<std::string, std::string> typeAndCharset(const std::string& contentType);

    // The text view that shows and scrolls the text, at the top after each load.
    std::shared_ptr<TextView> textView() const { return page_; }

private:
    void finished(net::HttpRequest& request);
    void failed(net::HttpRequest& request);
    void showContent();

    Source source_ = Source::None;
    std::string content_, url_, mime_, encoding_;
    int status_ = 0;
    bool scales_ = false;
    double timeout_ = kDefaultTimeout;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<net::HttpRequest> request_;
    std::shared_ptr<TextView> page_;
};

}  // namespace ui
