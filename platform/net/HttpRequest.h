#pragma once

// The app's HTTP client: GET, and form POST where fields were added. A request
// runs asynchronously on the network thread, reporting finish or failure on
// the main run loop, or synchronously, blocking its calling thread until the
// reply or the time-out (which is read off the application clock). A reply
// with a 2xx status finishes. Everything else fails: a connection error, a
// time-out, an invalid URL, and a reply whose status is not 2xx, which is the
// server saying it has no answer: its body is never handed out as the reply,
// so that nobody stores it or reads it as records (only a viewer that shows
// whatever page a server sends takes such a reply, see setTakesAnyStatus).
// The app's operations answer in UTF-8 text (JSON, or a plain word): a body
// that is not valid UTF-8 fails too (Kind::NotText), so that no page stores
// or shows a reply garbled; a request for bytes of another kind (a picture, a
// page in its own charset, XML that names its encoding) says so with
// setTakesAnyBytes. A body larger than kMaxBody fails as well. A cancelled
// request runs none of its callbacks any more, not even one already queued,
// nor one whose reply is still being read: every request reaches exactly one
// of its callbacks, or none when its owner cancelled it or cleared them.
// Nothing is retried; no header of the app's own is sent; TLS is verified.
//
// A page's rows are made where the reply is read: the page gives the request
// a function that turns the read value into its own models (setRowMaker);
// for a reply over kReadAtOnce it runs on a reply reader's thread, for a
// smaller one on the thread that delivers the reply, before the callback; the
// finish callback takes the models whole (takeRows). A page that keeps a
// reply's text (a cached reply) takes it by move (takeResponseText).
//
//   request->setRowMaker([](std::optional<foundation::Value> reply) {
//       return net::records(reply ? std::move(*reply) : foundation::Value());
//   });
//   request->setOnFinish([weak](net::HttpRequest& r) {
//       auto rows = r.takeRows<foundation::Value::Array>();  // moved, not copied
//       ...
//   });

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "net/Xml.h"

namespace net {

struct HttpError {
    // Status: the server answered, with a status that is not 2xx.
    // NotText: a reply of a text operation whose body is not UTF-8.
    enum class Kind { Connection, Timeout, InvalidURL, Cancelled, Status, NotText };
    Kind kind;
    std::string message;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;

    // The largest reply body kept: the operator's largest reply (the list of
    // all routes) is far below it; a longer one fails as a connection error
    // rather than filling memory.
    static constexpr std::size_t kMaxBody = std::size_t(8) << 20;
    // The longest time-out of a request that the main thread waits for: a
    // phone ends an app whose main thread stops answering for longer, and to
    // a rider such a wait looks like a crash.
    static constexpr double kLongestMainThreadWait = 5;

    // A reply body longer than this is read into values (and the page's rows
    // made) on a reply reader's thread before the finish callback runs; a
    // shorter one reads in a few milliseconds at most, where it is asked for.
    static constexpr std::size_t kReadAtOnce = 64 * 1024;

    static std::shared_ptr<HttpRequest> make(std::string url);
    ~HttpRequest();

    const std::string& url() const { return url_; }
    // The path of the URL ("/BusService/Query_ByRouteID/"), "" when the URL is invalid.
    std::string path() const;

    // Seconds until the request fails with a time-out; 10 unless set.
    void setTimeout(double seconds);
    double timeout() const { return timeout_; }
    // Once the reply has begun, the request fails as timed out when fewer
    // than `bytes` of it arrive within `seconds` (of its first byte, then of
    // the last time they did): a host that trickles a reply frees its
    // transfer long before the time-out. A host that sends nothing at all is
    // the time-out's. Off unless set (0 bytes).
    void setLowSpeedLimit(std::size_t bytes, double seconds);

    // A text that comes back with the reply; never sent on the wire.
    void setUsername(std::string text);
    std::string username() const;

    // Adds a form field; the request then sends a form POST
    // (application/x-www-form-urlencoded) of all fields in the order added.
    void addPostValue(const std::string& key, const std::string& value);
    // Sends a POST even without fields (an empty form).
    void setPost(bool post);
    bool isPost() const;

    // A reply of any status finishes, its body readable, as a browser shows a
    // server's error page. For page viewers only: nothing that stores a reply
    // or reads records from it sets this.
    void setTakesAnyStatus(bool any);
    // The body is taken as the bytes it is, UTF-8 or not: for a picture, a
    // page or document in its own charset, XML that names its encoding.
    void setTakesAnyBytes(bool any);
    bool takesAnyStatus() const;
    bool takesAnyBytes() const;
    // The reply is an XML document (see takeResponseXml); it is taken as the
    // bytes it is.
    void setReadsXml(bool xml);

    // Called on the main run loop (asynchronous) or on the calling thread
    // before startSynchronous() returns.
    void setOnFinish(Callback callback);
    void setOnFailure(Callback callback);
    // Drops both callbacks (a page that closes clears them).
    void clearCallbacks();

    // ---- The page's rows, made where the reply is read
    // make turns the reply read as JSON (nothing when the body is not one
    // JSON text) into the page's models: Rows make(std::optional<Value>).
    // Set before the request starts. It runs once for a reply that finished
    // and is still wanted: on a reply reader's thread for a body over
    // kReadAtOnce, else on the thread that delivers the reply, always before
    // the finish callback; never for a failed request. It runs off the main
    // thread: it may use only what it was given and what it captured by
    // value, never the page. A reply whose rows are made is never parsed
    // again: takeResponseJson then gives nothing.
    template <class Make>
    void setRowMaker(Make make);
    // The same for a request that reads XML (it sets setReadsXml):
    // Rows make(std::unique_ptr<XmlDocument>), nullptr for a body that is no
    // XML document.
    template <class Make>
    void setXmlRowMaker(Make make);
    // The rows made, moved out (a second call gives nothing); nothing for a
    // failed request, a request without a row maker, before the reply was
    // delivered, or when Rows is not the type the maker returns.
    template <class Rows>
    std::optional<Rows> takeRows();

    void startAsynchronous();
    // Blocks the calling thread until the reply and its reading are done and
    // the callback has run. On the main thread the window goes on drawing
    // meanwhile, and the rider's input waits in its queue (see
    // foundation/MainThreadWait.h); a big reply is read on a thread of its
    // own, never behind another page's read.
    void startSynchronous();
    // From any thread. No callback of this request runs afterwards, and a
    // reply not read yet is dropped unread.
    void cancel();

    // The transfer ended (the reply may still be read before it is delivered).
    bool isFinished() const;
    bool isCancelled() const;
    // The reply was delivered: its callback ran or is running (also true
    // for a request delivered without callbacks). A request that is neither
    // delivered nor cancelled is still on its way.
    bool isDelivered() const;
    // The HTTP status of the reply, 0 without one (also that of a reply
    // that failed for its status).
    int statusCode() const;
    // Whether the request failed because the server answered with a status
    // that is not 2xx (and not for want of an answer).
    bool failedWithStatus() const;
    // The reply body as UTF-8 text (invalid sequences replaced); "" for a
    // request that failed. A copy: see takeResponseText and the main-thread
    // check below.
    std::string responseString() const;
    // The reply body as it came; "" for a request that failed.
    std::string responseData() const;
    // The reply body handed over, moved out, for a page that keeps it (a
    // cached reply) or shows it; "" for a request that failed. Afterwards
    // the body is gone: responseString and takeResponseJson give nothing.
    std::string takeResponseText();
    // The reply body as it came (a picture's bytes, a web page in the
    // charset it names), moved out; "" for a request that failed.
    // Afterwards the body is gone.
    std::string takeResponseData();
    // The length of the body in bytes, without copying it.
    std::size_t bodySize() const;
    // The reply as the log shows it (its length and first kilobyte, see
    // foundation::replyForLog), without copying it.
    std::string responseForLog() const;
    // The reply read as JSON (see parseJson) and handed over: nothing for a
    // request that failed or a body that is not one JSON text. A request of
    // text whose body is over kReadAtOnce comes to its finish callback read
    // already, on a reply reader's thread; a reply nobody waits for any more
    // (its request cancelled or its callbacks cleared) is dropped unread.
    // Any other body is read here. A second call reads it again.
    std::optional<foundation::Value> takeResponseJson();
    // The reply read as an XML document (see XmlDocument::parse) and handed
    // over, for a request that reads XML: nothing for a request that failed
    // or a body that is no XML document. A body over kReadAtOnce is read
    // ahead on a reply reader's thread as for takeResponseJson.
    std::unique_ptr<XmlDocument> takeResponseXml();
    // The reply's Content-Type ("text/html; charset=GBK"), "" without one.
    std::string responseContentType() const;
    std::optional<HttpError> error() const;

    // ---- The main-thread check
    // Builds with assertions (the test builds) check that the main thread
    // never parses or walks a text or XML reply over kReadAtOnce: it may not
    // take its text or bytes (responseString, responseData) nor its read
    // value or document (takeResponseJson, takeResponseXml). A page makes
    // its rows with setRowMaker and keeps a reply's text with
    // takeResponseText. Requests that take any bytes (pictures, web pages)
    // hand their bytes to threads of their own and are not checked.
    enum class MainThreadCheck { Off, Log, Fail };
    // What a breach does: nothing, a line in the log, or the failure handler
    // (by default: the breach on standard error, then abort). Unless set,
    // the environment variable KELAN_MAIN_THREAD_CHECK ("off", "log",
    // "fail") decides, else Off. Builds without assertions never check.
    static void setMainThreadCheck(MainThreadCheck check);
    static MainThreadCheck mainThreadCheck();
    static void setMainThreadCheckFailure(std::function<void(const std::string& breach)> fail);
    // Breaches seen so far, whatever the check does with them.
    static std::size_t mainThreadBreaches();

    // For the network engine.
    struct Outcome {
        int status = 0;
        std::string body;
        std::optional<HttpError> error;
        std::string contentType{};
    };
    void complete(Outcome outcome, bool onMainLoop);
    std::string formBody() const;
    // For the reply reader: whether a finish callback still waits for the
    // reply; reads the body into values and makes the page's rows, unless
    // the request stops being wanted meanwhile, then hands the reply to the
    // main run loop (false: dropped).
    bool wanted() const;
    bool readReply();

private:
    struct RowsBase {
        virtual ~RowsBase() = default;
    };
    template <class Rows>
    struct RowsOf final : RowsBase {
        // Made in place from what make returns.
        template <class Make, class Read>
        RowsOf(Make& make, Read&& read) : rows(make(std::forward<Read>(read))) {}
        Rows rows;
    };
    using JsonRowMaker = std::function<std::unique_ptr<RowsBase>(std::optional<foundation::Value>)>;
    using XmlRowMaker = std::function<std::unique_ptr<RowsBase>(std::unique_ptr<XmlDocument>)>;

    explicit HttpRequest(std::string url);
    void setJsonRowMaker(JsonRowMaker make);
    void setXmlRowMakerErased(XmlRowMaker make);
    std::unique_ptr<RowsBase> takeRowsErased();
    void deliver();
    // Whether the reply is read on a reply reader's thread: text, XML or a
    // reply with a row maker, over kReadAtOnce. With mutex_ held.
    bool readsAhead() const;
    // Reads the body into values (JSON, or a document for a request that
    // reads XML) and makes the rows if a maker is set, keeping them for the
    // take; false when the request stopped being wanted meanwhile
    // (cancelled, or forCallback and its finish callback cleared).
    bool readBody(bool forCallback);
    // For a synchronous request: reads the reply on a thread of its own
    // while this thread waits (drawing, on the main thread).
    void readAheadAndWait();
    // Reports a breach of the main-thread check (what: the call). With mutex_ held.
    void checkMainThreadUse(const char* what) const;

    const std::string url_;
    double timeout_ = 10;
    std::size_t lowSpeedBytes_ = 0;
    double lowSpeedSeconds_ = 0;
    mutable std::mutex mutex_;
    std::string username_;
    std::vector<std::pair<std::string, std::string>> fields_;
    bool post_ = false;
    bool takesAnyStatus_ = false;
    bool takesAnyBytes_ = false;
    Callback onFinish_;
    Callback onFailure_;
    bool started_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool delivered_ = false;
    Outcome outcome_;
    // The body read as JSON ahead of the finish callback, while jsonRead_.
    std::optional<foundation::Value> json_;
    bool jsonRead_ = false;
    bool readsXml_ = false;
    // The body read as XML ahead of the finish callback, while xmlRead_.
    std::unique_ptr<XmlDocument> xml_;
    bool xmlRead_ = false;
    // The page's row makers and the rows made, while rowsMade_.
    JsonRowMaker jsonRows_;
    XmlRowMaker xmlRows_;
    std::unique_ptr<RowsBase> rows_;
    bool rowsMade_ = false;
    std::recursive_mutex deliveryMutex_;
    std::uint64_t transferId_ = 0;
};

template <class Make>
void HttpRequest::setRowMaker(Make make) {
    using Rows = std::decay_t<std::invoke_result_t<Make&, std::optional<foundation::Value>>>;
    setJsonRowMaker([make = std::move(make)](std::optional<foundation::Value> reply) mutable -> std::unique_ptr<RowsBase> {
        return std::make_unique<RowsOf<Rows>>(make, std::move(reply));
    });
}

template <class Make>
void HttpRequest::setXmlRowMaker(Make make) {
    using Rows = std::decay_t<std::invoke_result_t<Make&, std::unique_ptr<XmlDocument>>>;
    setXmlRowMakerErased([make = std::move(make)](std::unique_ptr<XmlDocument> document) mutable
                         -> std::unique_ptr<RowsBase> {
        return std::make_unique<RowsOf<Rows>>(make, std::move(document));
    });
}

template <class Rows>
std::optional<Rows> HttpRequest::takeRows() {
    auto made = takeRowsErased();
    auto* rows = dynamic_cast<RowsOf<Rows>*>(made.get());
    if (!rows) return std::nullopt;
    return std::optional<Rows>(std::move(rows->rows));
}

}  // namespace net
