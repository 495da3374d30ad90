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
// request runs none of its callbacks any more, not even one already queued.
// Nothing is retried; no header of the app's own is sent; TLS is verified.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"

namespace net {

class XmlDocument;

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

    // A reply body longer than this is read into values on the reply
    // reader's thread before the finish callback runs; a shorter one reads in
    // a few milliseconds at most, where it is asked for.
    static constexpr std::size_t kReadAtOnce = 64 * 1024;

    static std::shared_ptr<HttpRequest> make(std::string url);
    ~HttpRequest();

    const std::string& url() const { return url_; }
    // The path of the URL ("/BusService/Query_ByRouteID/"), "" when the URL is invalid.
    std::string path() const;

    // Seconds until the request fails with a time-out; 10 unless set.
    void setTimeout(double seconds);
    double timeout() const { return timeout_; }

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

    void startAsynchronous();
    void startSynchronous();
    // From any thread. No callback of this request runs afterwards.
    void cancel();

    bool isFinished() const;
    bool isCancelled() const;
    // The HTTP status of the reply, 0 without one (also that of a reply
    // that failed for its status).
    int statusCode() const;
    // Whether the request failed because the server answered with a status
    // that is not 2xx (and not for want of an answer).
    bool failedWithStatus() const;
    // The reply body as UTF-8 text (invalid sequences replaced); "" for a
    // request that failed.
    std::string responseString() const;
    // The reply body as it came; "" for a request that failed.
    std::string responseData() const;
    // The reply read as JSON (see parseJson) and handed over: nothing for a
    // request that failed or a body that is not one JSON text. A request of
    // text whose body is over kReadAtOnce comes to its finish callback read
    // already, on the reply reader's thread (one reply at a time). An
    // asynchronous one that nobody waits for any more (its request cancelled,
    // its callbacks cleared or the same address asked again) is dropped
    // unread; a synchronous one is read while its caller waits for it, as for
    // the reply itself. Any other body is read here. A second call reads it
    // again.
    std::optional<foundation::Value> takeResponseJson();
    // The reply read as an XML document (see XmlDocument::parse) and handed
    // over, for a request that reads XML: nothing for a request that failed
    // or a body that is no XML document. A body over kReadAtOnce is read
    // ahead on the reply reader's thread as for takeResponseJson.
    std::unique_ptr<XmlDocument> takeResponseXml();
    // The reply's Content-Type ("text/html; charset=GBK"), "" without one.
    std::string responseContentType() const;
    std::optional<HttpError> error() const;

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
    // reply; reads the body into values, unless it stops being wanted
    // meanwhile; hands the reply to the main run loop (false: dropped).
    bool wanted() const;
    bool readReply();

private:
    explicit HttpRequest(std::string url);
    void deliver();
    // Whether the reply is text long enough to be read on the reply reader's
    // thread. With mutex_ held.
    bool readsAside() const;
    // Reads the body into values (JSON, or a document for a request that
    // reads XML) and keeps them for the take; false when the request stopped
    // being wanted meanwhile (cancelled, or forCallback and its finish
    // callback cleared).
    bool readBody(bool forCallback);
    // For a synchronous request: reads the reply there while this thread
    // waits, so that the thread that asked does not pay for the reading.
    void readAsideAndWait();

    const std::string url_;
    double timeout_ = 10;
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
    Outcome outcome_;
    // The body read as JSON ahead of the finish callback, while jsonRead_.
    std::optional<foundation::Value> json_;
    bool jsonRead_ = false;
    bool readsXml_ = false;
    // The body read as XML ahead of the finish callback, while xmlRead_.
    std::unique_ptr<XmlDocument> xml_;
    bool xmlRead_ = false;
    std::recursive_mutex deliveryMutex_;
    std::uint64_t transferId_ = 0;
};

}  // namespace net
