#include "HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Json.h"
#include "NetworkEngine.h"
#include "ReplyReader.h"
#include "Url.h"
#include "Xml.h"
#include "foundation/Activity.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/MainThreadWait.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "foundation/Thread.h"
#include "foundation/Utf8.h"

namespace net {

namespace {

// How soon the reply of a near server (loopback, the same network) comes
// back: for that long the main run loop, should it fall idle, looks for the
// reply before it sleeps (waking it would take longer than the reply).
constexpr auto kNearReply = std::chrono::microseconds(500);

// The main-thread check: -1 while unset (the environment decides).
std::atomic<int> gCheck{-1};
std::atomic<std::size_t> gBreaches{0};

std::mutex& failureMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::function<void(const std::string&)>& failureHandler() {
    static auto* f = new std::function<void(const std::string&)>;
    return *f;
}

HttpRequest::MainThreadCheck checkFromEnvironment() {
    const char* v = std::getenv("KELAN_MAIN_THREAD_CHECK");
    if (v && std::strcmp(v, "fail") == 0) return HttpRequest::MainThreadCheck::Fail;
    if (v && std::strcmp(v, "log") == 0) return HttpRequest::MainThreadCheck::Log;
    return HttpRequest::MainThreadCheck::Off;
}

}  // namespace

void HttpRequest::setMainThreadCheck(MainThreadCheck check) { gCheck.store(int(check)); }

HttpRequest::MainThreadCheck HttpRequest::mainThreadCheck() {
    const int v = gCheck.load();
    return v < 0 ? checkFromEnvironment() : MainThreadCheck(v);
}

void HttpRequest::setMainThreadCheckFailure(std::function<void(const std::string&)> fail) {
    std::lock_guard lock(failureMutex());
    failureHandler() = std::move(fail);
}

std::size_t HttpRequest::mainThreadBreaches() { return gBreaches.load(); }

void HttpRequest::checkMainThreadUse([[maybe_unused]] const char* what) const {
#ifndef NDEBUG
    // Bytes of any kind (a picture, a web page) go to threads of their own.
    if (takesAnyBytes_ && !readsXml_) return;
    if (outcome_.error || outcome_.body.size() <= kReadAtOnce || !foundation::RunLoop::isMainThread()) return;
    const auto check = mainThreadCheck();
    ++gBreaches;
    if (check == MainThreadCheck::Off) return;
    const std::string breach = std::string(what) + " of a reply of " + std::to_string(outcome_.body.size()) +
                               " bytes on the main thread: " + foundation::urlForLog(url_, 160);
    if (check == MainThreadCheck::Log) {
        std::fprintf(stderr, "main-thread check: %s\n", breach.c_str());
        return;
    }
    std::function<void(const std::string&)> fail;
    {
        std::lock_guard lock(failureMutex());
        fail = failureHandler();
    }
    if (fail) {
        fail(breach);
        return;
    }
    std::fprintf(stderr, "main-thread check: %s\n", breach.c_str());
    std::abort();
#endif
}

std::shared_ptr<HttpRequest> HttpRequest::make(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url)));
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

std::string HttpRequest::path() const { return urlPath(url_).value_or(""); }

void HttpRequest::setTimeout(double seconds) { timeout_ = seconds; }

void HttpRequest::setLowSpeedLimit(std::size_t bytes, double seconds) {
    lowSpeedBytes_ = bytes;
    lowSpeedSeconds_ = seconds;
}

void HttpRequest::setUsername(std::string text) {
    std::lock_guard lock(mutex_);
    username_ = std::move(text);
}

std::string HttpRequest::username() const {
    std::lock_guard lock(mutex_);
    return username_;
}

void HttpRequest::addPostValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    fields_.emplace_back(key, value);
    post_ = true;
}

void HttpRequest::setPost(bool post) {
    std::lock_guard lock(mutex_);
    post_ = post;
}

bool HttpRequest::isPost() const {
    std::lock_guard lock(mutex_);
    return post_;
}

void HttpRequest::setTakesAnyStatus(bool any) {
    std::lock_guard lock(mutex_);
    takesAnyStatus_ = any;
}

bool HttpRequest::takesAnyStatus() const {
    std::lock_guard lock(mutex_);
    return takesAnyStatus_;
}

void HttpRequest::setTakesAnyBytes(bool any) {
    std::lock_guard lock(mutex_);
    takesAnyBytes_ = any;
}

bool HttpRequest::takesAnyBytes() const {
    std::lock_guard lock(mutex_);
    return takesAnyBytes_;
}

void HttpRequest::setReadsXml(bool xml) {
    std::lock_guard lock(mutex_);
    readsXml_ = xml;
    if (xml) takesAnyBytes_ = true;
}

std::string HttpRequest::formBody() const {
    std::lock_guard lock(mutex_);
    std::string body;
    for (const auto& [k, v] : fields_) {
        if (!body.empty()) body += '&';
        body += percentEncode(k) + "=" + percentEncode(v);
    }
    return body;
}

void HttpRequest::setOnFinish(Callback callback) {
    std::lock_guard lock(mutex_);
    onFinish_ = std::move(callback);
}

void HttpRequest::setOnFailure(Callback callback) {
    std::lock_guard lock(mutex_);
    onFailure_ = std::move(callback);
}

void HttpRequest::clearCallbacks() {
    Callback a, b;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    a.swap(onFinish_);
    b.swap(onFailure_);
}

void HttpRequest::setJsonRowMaker(JsonRowMaker make) {
    std::lock_guard lock(mutex_);
    jsonRows_ = std::move(make);
}

void HttpRequest::setXmlRowMakerErased(XmlRowMaker make) {
    std::lock_guard lock(mutex_);
    xmlRows_ = std::move(make);
    readsXml_ = true;
    takesAnyBytes_ = true;
}

std::unique_ptr<HttpRequest::RowsBase> HttpRequest::takeRowsErased() {
    std::lock_guard lock(mutex_);
    if (!rowsMade_) return nullptr;
    return std::move(rows_);
}

bool HttpRequest::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool HttpRequest::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool HttpRequest::isDelivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

int HttpRequest::statusCode() const {
    std::lock_guard lock(mutex_);
    return outcome_.status;
}

bool HttpRequest::failedWithStatus() const {
    std::lock_guard lock(mutex_);
    return outcome_.error && outcome_.error->kind == HttpError::Kind::Status;
}

std::string HttpRequest::responseString() const {
    std::lock_guard lock(mutex_);
    checkMainThreadUse("responseString()");
    // A text reply was checked to be UTF-8 when it came.
    if (!takesAnyBytes_) return outcome_.body;
    return foundation::repairUtf8(outcome_.body);
}

std::string HttpRequest::responseData() const {
    std::lock_guard lock(mutex_);
    checkMainThreadUse("responseData()");
    return outcome_.body;
}

std::string HttpRequest::takeResponseText() {
    std::lock_guard lock(mutex_);
    std::string body = std::move(outcome_.body);
    outcome_.body.clear();
    if (takesAnyBytes_ && !foundation::isValidUtf8(body)) return foundation::repairUtf8(body);
    return body;
}

std::string HttpRequest::takeResponseData() {
    std::lock_guard lock(mutex_);
    std::string body = std::move(outcome_.body);
    outcome_.body.clear();
    return body;
}

std::size_t HttpRequest::bodySize() const {
    std::lock_guard lock(mutex_);
    return outcome_.body.size();
}

std::string HttpRequest::responseForLog() const {
    std::lock_guard lock(mutex_);
    return foundation::replyForLog(outcome_.body);
}

std::optional<foundation::Value> HttpRequest::takeResponseJson() {
    const std::string* body;
    {
        std::lock_guard lock(mutex_);
        checkMainThreadUse("takeResponseJson()");
        if (jsonRead_) {
            jsonRead_ = false;
            return std::move(json_);
        }
        if (outcome_.error || rowsMade_) return std::nullopt;
        body = &outcome_.body;  // not changed once the request finished, unless taken
    }
    auto value = parseJson(*body);
    ReplyReader::shared().countParse();
    return value;
}

bool HttpRequest::wanted() const {
    std::lock_guard lock(mutex_);
    return !cancelled_ && onFinish_ != nullptr;
}

std::unique_ptr<XmlDocument> HttpRequest::takeResponseXml() {
    const std::string* body;
    {
        std::lock_guard lock(mutex_);
        checkMainThreadUse("takeResponseXml()");
        if (xmlRead_) {
            xmlRead_ = false;
            return std::move(xml_);
        }
        if (outcome_.error || rowsMade_) return nullptr;
        body = &outcome_.body;  // not changed once the request finished, unless taken
    }
    auto document = XmlDocument::parse(*body);
    ReplyReader::shared().countParse();
    return document;
}

bool HttpRequest::readBody(bool forCallback) {
    const std::string* body;
    bool xml;
    JsonRowMaker jsonRows;
    XmlRowMaker xmlRows;
    {
        std::lock_guard lock(mutex_);
        body = &outcome_.body;  // not changed once the request finished
        xml = readsXml_;
        jsonRows = jsonRows_;
        xmlRows = xmlRows_;
    }
    const auto stillWanted = [&] {
        std::lock_guard lock(mutex_);
        return !cancelled_ && (!forCallback || onFinish_ != nullptr);
    };
    std::optional<foundation::Value> json;
    std::unique_ptr<XmlDocument> document;
    std::unique_ptr<RowsBase> rows;
    if (xml) {
        document = XmlDocument::parse(*body);
    } else {
        json = parseJson(*body, stillWanted);
    }
    // Given up part way (nothing read) or unwanted since: nothing more is made.
    if (!stillWanted()) return false;
    ReplyReader::shared().countParse();
    if (xml && xmlRows) {
        rows = xmlRows(std::move(document));
    } else if (!xml && jsonRows) {
        rows = jsonRows(std::move(json));
    }
    std::lock_guard lock(mutex_);
    if (cancelled_ || (forCallback && !onFinish_)) return false;
    if (rows) {
        rows_ = std::move(rows);
        rowsMade_ = true;
    } else if (xml) {
        xml_ = std::move(document);
        xmlRead_ = true;
    } else {
        json_ = std::move(json);
        jsonRead_ = true;
    }
    return true;
}

bool HttpRequest::readReply() {
    if (!readBody(true)) return false;
    foundation::dispatchMain([self = shared_from_this()] { self->deliver(); });
    return true;
}

std::string HttpRequest::responseContentType() const {
    std::lock_guard lock(mutex_);
    return outcome_.contentType;
}

std::optional<HttpError> HttpRequest::error() const {
    std::lock_guard lock(mutex_);
    return outcome_.error;
}

void HttpRequest::complete(Outcome outcome, bool onMainLoop) {
    bool readAhead;
    {
        std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        finished_ = true;
        readAhead = onMainLoop && readsAhead();
    }
    if (readAhead) {
        if (ReplyReader::shared().read(shared_from_this())) return;
        // Too many replies wait to be read: this one fails rather than wait
        // without bound, and the rider is told as for a failed request.
        std::lock_guard lock(mutex_);
        outcome_ = Outcome{};
        outcome_.error = HttpError{HttpError::Kind::Connection, "Too many replies wait to be read"};
    }
    if (onMainLoop) foundation::dispatchMain([self = shared_from_this()] { self->deliver(); });
}

bool HttpRequest::readsAhead() const {
    const bool rows = jsonRows_ || xmlRows_;
    return !outcome_.error && (readsXml_ || !takesAnyBytes_ || rows) && outcome_.body.size() > kReadAtOnce;
}

void HttpRequest::readAheadAndWait() {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || !readsAhead()) return;
    }
    // Made here, so that it knows whether this thread counts as busy.
    auto waiter = std::make_shared<foundation::activity::Waiter>();
    // A thread of its own: the caller waits for this read alone, never for
    // another page's.
    foundation::Thread::detach(
        [self = shared_from_this(), waiter] {
            if (self->readBody(false)) ReplyReader::shared().countRead();
            waiter->wake();
        },
        "reply reader");
    // Like the wait for the reply: on the main thread the test clock may move
    // on meanwhile; no time-out, since the read always ends.
    if (foundation::usingTestClock() && foundation::RunLoop::isMainThread()) {
        foundation::TestClock::waitOnMainThread([&] { return waiter->woken(); });
    }
    while (!foundation::waitWhileDrawing(*waiter, std::chrono::minutes(1))) {
    }
}

void HttpRequest::deliver() {
    // Held while a callback runs, so that a cancel from another thread
    // returns only once no callback of this request can run any more.
    std::lock_guard delivery(deliveryMutex_);
    Callback callback;
    JsonRowMaker jsonRows;
    XmlRowMaker xmlRows;
    const std::string* body = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        if (!outcome_.error && !rowsMade_ && (jsonRows_ || xmlRows_)) {
            // A small reply: its rows are made here, before the callback.
            jsonRows = jsonRows_;
            xmlRows = xmlRows_;
            body = &outcome_.body;
        }
    }
    if (body) {
        std::unique_ptr<RowsBase> rows =
            xmlRows ? xmlRows(XmlDocument::parse(*body)) : jsonRows(parseJson(*body));
        ReplyReader::shared().countParse();
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        rows_ = std::move(rows);
        rowsMade_ = true;
    }
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        delivered_ = true;
        callback = outcome_.error ? onFailure_ : onFinish_;
    }
    if (callback) callback(*this);
}

namespace {

detail::TransferSpec makeSpec(HttpRequest& r, const std::string& url, double timeout) {
    detail::TransferSpec spec;
    spec.url = url;
    spec.timeout = timeout;
    spec.post = r.isPost();
    if (spec.post) spec.postBody = r.formBody();
    return spec;
}

// Takes the result's body: a reply of megabytes is moved, not copied. Run
// where the transfer ends (the network thread), since checking the text of
// a big reply takes a while.
HttpRequest::Outcome outcomeOf(detail::TransferResult& result, bool anyStatus, bool anyBytes) {
    HttpRequest::Outcome o;
    o.status = int(result.status);
    if (result.ok && !anyStatus && (o.status < 200 || o.status > 299)) {
        // The server has no answer: an error page, an error object or nothing.
        o.error = HttpError{HttpError::Kind::Status, "The server answered with HTTP status " + std::to_string(o.status)};
    } else if (result.ok && !anyBytes && !foundation::isValidUtf8(result.body)) {
        // Text in another encoding (or no text at all): read as UTF-8 it
        // would be garbled, and a page would keep it so.
        o.error = HttpError{HttpError::Kind::NotText, "The reply is not UTF-8 text"};
    } else if (result.ok) {
        o.body = std::move(result.body);
        o.contentType = std::move(result.contentType);
    } else if (result.timedOut) {
        o.error = HttpError{HttpError::Kind::Timeout, "The request timed out"};
    } else if (result.cancelled) {
        o.error = HttpError{HttpError::Kind::Cancelled, "The request was cancelled"};
    } else {
        o.error = HttpError{HttpError::Kind::Connection, result.error};
    }
    return o;
}

HttpRequest::Outcome invalidUrl(const std::string& url) {
    HttpRequest::Outcome o;
    o.error = HttpError{HttpError::Kind::InvalidURL, "Unable to create request (bad url?): " + url};
    return o;
}

}  // namespace

void HttpRequest::startAsynchronous() {
    {
        std::lock_guard lock(mutex_);
        if (started_ || cancelled_) return;
        started_ = true;
    }
    if (!isValidUrl(url_)) {
        complete(invalidUrl(url_), true);
        return;
    }
    auto spec = makeSpec(*this, url_, timeout_);
    spec.lowSpeedBytes = lowSpeedBytes_;
    spec.lowSpeedSeconds = lowSpeedSeconds_;
    spec.onDone = [self = shared_from_this()](detail::TransferResult& result) {
        if (result.cancelled) return;
        self->complete(outcomeOf(result, self->takesAnyStatus(), self->takesAnyBytes()), true);
    };
    foundation::RunLoop::main()->expectWorkWithin(kNearReply);
    const auto id = detail::NetworkEngine::shared().start(std::move(spec));
    std::lock_guard lock(mutex_);
    transferId_ = id;
}

void HttpRequest::startSynchronous() {
    {
        std::lock_guard lock(mutex_);
        if (started_ || cancelled_) return;
        started_ = true;
    }
    if (!isValidUrl(url_)) {
        complete(invalidUrl(url_), false);
        deliver();
        return;
    }
    auto spec = makeSpec(*this, url_, timeout_);
    spec.lowSpeedBytes = lowSpeedBytes_;
    spec.lowSpeedSeconds = lowSpeedSeconds_;
    auto& engine = detail::NetworkEngine::shared();
    // What the transfer ended with, and the reply made of it where it ended.
    struct Ended {
        bool cancelled = false;
        Outcome outcome;
    };
    auto ended = std::make_shared<Ended>();
    const auto end = [ended, anyStatus = takesAnyStatus(), anyBytes = takesAnyBytes()](detail::TransferResult& r) {
        ended->cancelled = r.cancelled;
        ended->outcome = outcomeOf(r, anyStatus, anyBytes);
    };
    const bool drawing = foundation::RunLoop::isMainThread() && foundation::mainThreadWaitHookInstalled();
    if (!foundation::usingTestClock() && !drawing) {
        // On this thread: no hop to the network thread and back.
        spec.onDone = end;
        engine.runHere(std::move(spec), [&](std::uint64_t id) {
            bool cancelled;
            {
                std::lock_guard lock(mutex_);
                transferId_ = id;
                cancelled = cancelled_;
            }
            if (cancelled) engine.cancel(id);
        });
    } else {
        // On the network thread: the settling test clock watches it, and the
        // main thread of a window goes on drawing while it waits.
        auto waiter = std::make_shared<foundation::activity::Waiter>();
        spec.onDone = [waiter, end](detail::TransferResult& r) {
            end(r);
            waiter->wake();
        };
        const auto id = engine.start(std::move(spec));
        {
            std::lock_guard lock(mutex_);
            transferId_ = id;
        }
        // The main thread moves the test clock: blocked here, it lets the clock
        // move on by itself while nothing else can happen. Another thread, or
        // the main thread on the real clock, waits with a real-time limit
        // behind the request's own time-out.
        bool over;
        if (foundation::usingTestClock() && foundation::RunLoop::isMainThread()) {
            over = foundation::TestClock::waitOnMainThread([&] { return waiter->woken(); });
        } else {
            const auto realLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(timeout_ + 30.0));
            over = foundation::waitWhileDrawing(*waiter, realLimit);
        }
        if (!over) {
            engine.cancel(id);
            // Once the cancel is done, the transfer no longer writes to it.
            if (waiter->wait(std::chrono::seconds(30))) {
                detail::TransferResult timedOut;
                timedOut.timedOut = true;
                end(timedOut);
            } else {
                ended = std::make_shared<Ended>();
                ended->outcome.error = HttpError{HttpError::Kind::Timeout, "The request timed out"};
            }
        }
    }
    if (ended->cancelled && isCancelled()) return;
    complete(std::move(ended->outcome), false);
    readAheadAndWait();
    deliver();
}

void HttpRequest::cancel() {
    std::uint64_t id;
    std::optional<foundation::Value> json;
    std::unique_ptr<XmlDocument> xml;
    std::unique_ptr<RowsBase> rows;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        id = transferId_;
        // What was read for a reply that will never be delivered.
        json = std::move(json_);
        xml = std::move(xml_);
        rows = std::move(rows_);
        jsonRead_ = xmlRead_ = false;
    }
    // Let go of on a reader: a reply of megabytes makes values that take the
    // main thread a while to free.
    if (json) ReplyReader::shared().letGo(std::move(json));
    if (xml) ReplyReader::shared().letGo(std::move(xml));
    if (rows) ReplyReader::shared().letGo(std::move(rows));
    clearCallbacks();
    if (id) detail::NetworkEngine::shared().cancel(id);
    // Wait for a callback running on another thread to return.
    std::lock_guard delivery(deliveryMutex_);
}

}  // namespace net
