#pragma once

// The app's HTTP client: GET, and form POST where fields were added. A request
// runs asynchronously on the network thread, reporting finish or failure on
// the main run loop, or synchronously, blocking its calling thread until the
// reply or the time-out (which is read off the application clock). Any HTTP
// response counts as finished (the caller reads the status and the body);
// failure is a connection error, a time-out or an invalid URL. A cancelled
// request runs none of its callbacks any more, not even one already queued.
// Nothing is retried; no header of the app's own is sent; TLS is verified.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

struct HttpError {
    enum class Kind { Connection, Timeout, InvalidURL, Cancelled };
    Kind kind;
    std::string message;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;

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
    // The HTTP status of the reply, 0 without one.
    int statusCode() const;
    // The reply body as UTF-8 text (invalid sequences replaced).
    std::string responseString() const;
    // The reply body as it came.
    std::string responseData() const;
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

private:
    explicit HttpRequest(std::string url);
    void deliver();

    const std::string url_;
    double timeout_ = 10;
    mutable std::mutex mutex_;
    std::string username_;
    std::vector<std::pair<std::string, std::string>> fields_;
    bool post_ = false;
    Callback onFinish_;
    Callback onFailure_;
    bool started_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    Outcome outcome_;
    std::recursive_mutex deliveryMutex_;
    std::uint64_t transferId_ = 0;
};

}  // namespace net
