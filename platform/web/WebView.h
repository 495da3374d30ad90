#pragma once

// A web view: what it was asked to show (an HTML text, a page address, or
// bytes of a type in an encoding), laid out by an HTML and CSS layout engine
// at the view's width and drawn in a scrolling page that fills the view
// (see WebPageView.h), so a page longer than the view scrolls under the
// rider's finger and the wheel, and a sideways drag goes on to a pager
// around it. No script runs, and style sheets by address are not fetched;
// a page's own style elements and attributes apply. Bytes in another
// encoding are converted to UTF-8 first; a page of more than
// kPreparedAtOnce bytes is read on a preparation thread, so the window goes
// on while it is: its first part's pieces show as soon as they are ready,
// and those of each part after join the page as the page takes them (the
// thread reads a part only when the page took the one before, a moment
// after it showed). A new page, or the view going away, ends the reading
// after the part under way.
//
// Pictures with an http(s) address load through the picture source the app
// installs (WebPageView::setPictureSource); relative addresses resolve
// against the page's address (a page loaded by address) or the base address
// it was given, and lead nowhere without one. A tap on a link follows it:
// an http(s) page loads in this view, the page shown staying until the new
// one arrives (and when it fails, without a message); a telephone link
// ("tel:") opens through the application, with the number as written; any
// other link does nothing. Web addresses and telephone numbers written in a
// page's text are links too.
//
// A page asked for by address is fetched with a GET through the app's HTTP
// client (http and https only, with a time-out). Any HTTP reply finishes the
// load: the view keeps the reply's bytes with its type and the charset the
// reply names (UTF-8 when it names none), and shows them. A connection
// error, a time-out or an address that is not http(s) fails it. Either
// outcome reaches the delegate on the main run loop. stopLoading() (a page
// that closes calls it) drops the load without a report, and ends the
// reading of a page on its thread; so does a new load, and so does the view
// going away. Main thread only.

#include <memory>
#include <string>
#include <utility>

#include "ui/View.h"

namespace net {
class HttpRequest;
}

namespace web {

class WebPageView;
class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoad(WebView& /*webView*/, const std::string& /*error*/) {}
};

class WebView : public ui::View {
public:
    enum class Source { None, Html, Url, Data };
    // Seconds a page fetch may take unless set.
    static constexpr double kDefaultTimeout = 30;
    // Pages of up to this many bytes are made ready at once; larger ones are
    // read and cut into pieces on a preparation thread of their own.
    static constexpr std::size_t kPreparedAtOnce = 16 * 1024;
    // How long after the pieces of a part showed the next part is asked for.
    static constexpr double kNextPartSeconds = 0.001;

    explicit WebView(ui::Rect frame = {});
    ~WebView() override;

    void loadHTMLString(std::string html, std::string baseURL = {});
    // Fetches the page at the address; until it arrives the view shows the address.
    void loadURL(std::string url);
    void loadData(std::string bytes, std::string mimeType, std::string encoding, std::string baseURL = {});
    // Drops a fetch under way (a page's or a followed link's), whose outcome
    // is never reported, and the reading of the page shown, where it is.
    void stopLoading();
    bool isLoading() const { return request_ != nullptr; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }

    Source source() const { return source_; }
    // The loaded bytes: the HTML or data given, or the body of the fetched page.
    const std::string& content() const { return *content_; }
    // The address of the page shown (or asked for), or the base address given.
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

    // The page that shows and scrolls the content, at the top after each load.
    std::shared_ptr<WebPageView> page() const { return page_; }

private:
    void fetch(const std::string& url);
    void finished(net::HttpRequest& request);
    void failed(net::HttpRequest& request);
    void showContent();
    void followLink(const std::string& url);
    void cancelRequest();
    // Starts the page's preparation thread.
    void startPreparing(bool html);
    void stopPreparing();

    Source source_ = Source::None;
    // Shared with the preparation thread, which reads it where it is: a page
    // of megabytes is never copied on the main thread.
    std::shared_ptr<const std::string> content_ = std::make_shared<const std::string>();
    std::string url_, mime_, encoding_;
    int status_ = 0;
    bool scales_ = false;
    double timeout_ = kDefaultTimeout;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<net::HttpRequest> request_;
    std::string requestedUrl_;
    std::shared_ptr<WebPageView> page_;
    // The reading of the page shown on a thread of its own, while it goes on.
    struct Preparation;
    std::shared_ptr<Preparation> preparation_;
};

}  // namespace web

// Pages build the web view with the other views they hold, under the same names.
namespace ui {
using WebView = web::WebView;
using WebViewDelegate = web::WebViewDelegate;
}  // namespace ui
