/*
 * Downloads one URL into a file named after the URL's last path component inside a folder,
 * resuming from the bytes already on disk. begin sends a range request to NetworkEngine with
 * callbacks that hold the download alive. onHeader collects the status and headers of each
 * response. decide runs at the end of the headers, or with the first data, and chooses whether to
 * append, rewrite, accept the file as complete or discard the body; onData then writes. onDone
 * turns the outcome into at most one error followed by a finish, and stop cancels the transfer by
 * its id.
 */
#include "FileDownload.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "NetworkEngine.h"
#include "Url.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"

namespace net {

namespace {

constexpr double kStallSeconds = 60;

std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// At most 18 digits, so the value stays below 10^18 and n * 10 cannot overflow int64. Signs,
// spaces and an empty string give nothing.
std::optional<std::int64_t> number(const std::string& s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

struct ContentRange {
    std::optional<std::int64_t> first;  // nothing for "*"
    std::optional<std::int64_t> total;  // nothing for "*"
};

// "bytes 100-199/1000", "bytes */1000"
std::optional<ContentRange> parseContentRange(const std::string& text) {
    std::string s = trim(text);
    // The unit is matched regardless of case, and any unit other than bytes is refused.
    if (lower(s.substr(0, 6)) != "bytes ") return std::nullopt;
    s = trim(s.substr(6));
    const auto slash = s.find('/');
    if (slash == std::string::npos) return std::nullopt;
    ContentRange r;
    const std::string span = s.substr(0, slash), total = s.substr(slash + 1);
    if (total != "*") {
        r.total = number(total);
        if (!r.total) return std::nullopt;
    }
    if (span != "*") {
        const auto dash = span.find('-');
        if (dash == std::string::npos) return std::nullopt;
        r.first = number(span.substr(0, dash));
        if (!r.first || !number(span.substr(dash + 1))) return std::nullopt;
    }
    return r;
}

}  // namespace

FileDownloader& FileDownloader::shared() {
    static FileDownloader downloader;
    return downloader;
}

std::shared_ptr<FileDownload> FileDownloader::start(const std::string& url, const std::string& folder,
                                                    std::weak_ptr<FileDownloadListener> listener) {
    const std::string name = urlLastPathComponent(url);
    // A name such as ".." would put the file outside the folder.
    const bool nameOk = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    // A refused name leaves the path empty, which begin reports as an invalid URL.
    const std::string path = nameOk ? (std::filesystem::path(folder) / name).string() : std::string();
    // begin has to run after the shared_ptr owns the download, because it calls shared_from_this.
    std::shared_ptr<FileDownload> d(new FileDownload(url, path, std::move(listener)));
    d->begin();
    return d;
}

FileDownload::FileDownload(std::string url, std::string path, std::weak_ptr<FileDownloadListener> listener)
    : url_(std::move(url)), path_(std::move(path)), listener_(std::move(listener)) {}

FileDownload::~FileDownload() {
    if (file_) std::fclose(file_);
}

void FileDownload::begin() {
    executing_ = true;
    if (path_.empty() || !isValidUrl(url_)) {
        postError({HttpError::Kind::InvalidURL, "Unable to download (bad url?): " + url_});
        postFinish(false);
        return;
    }
    std::error_code ec;
    // An existing file is resumed from its size. If the size cannot be read, it counts as 0 and
    // the whole file is fetched.
    if (std::filesystem::exists(path_, ec)) {
        existingSize_ = std::int64_t(std::filesystem::file_size(path_, ec));
        if (ec) existingSize_ = 0;
    } else {
        // The file exists from the start of its transfer.
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        if (std::FILE* f = std::fopen(path_.c_str(), "wb")) std::fclose(f);
    }

    detail::TransferSpec spec;
    spec.url = url_;
    spec.timeout = kStallSeconds;
    spec.idleTimeout = true;
    // With 1000 bytes on disk the request asks for the range "1000-"; an empty file sends no
    // range.
    if (existingSize_ > 0) spec.range = std::to_string(existingSize_) + "-";
    auto self = shared_from_this();
    // Each callback holds a shared_ptr to the download, so the download lives as long as the
    // engine keeps the callbacks.
    spec.onHeader = [self](const std::string& line) { self->onHeader(line); };
    spec.onData = [self](const char* data, std::size_t size) { return self->onData(data, size); };
    spec.onDone = [self](const detail::TransferResult& r) { self->onDone(r.ok, r.cancelled, r.timedOut, r.error); };
    const auto id = detail::NetworkEngine::shared().start(std::move(spec));
    // transferId_ is guarded by idMutex_ because stop reads it.
    std::lock_guard lock(idMutex_);
    transferId_ = id;
}

void FileDownload::onHeader(const std::string& line) {
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or an interim reply): start over.
        const auto sp = line.find(' ');
        // The status is the number after the first space; a status line without a space gives 0.
        status_ = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
        // Headers of an earlier response, such as a redirect, must not carry over into the next
        // one.
        contentRange_.clear();
        contentLength_ = -1;
        return;
    }
    if (line.empty()) {
        // A blank line ends a header block. It leads to a decision only for a status of 200 or
        // more outside 300-399, which leaves interim replies and redirects to the response that
        // follows them.
        if (status_ >= 200 && !(status_ >= 300 && status_ < 400)) decide();
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string value = trim(line.substr(colon + 1));
    if (name == "content-length") contentLength_ = number(value).value_or(-1);
    if (name == "content-range") contentRange_ = value;
}

void FileDownload::decide() {
    // The choice is made once per download; later calls from onData and onDone return here.
    if (mode_ != Mode::Undecided) return;
    const auto range = parseContentRange(contentRange_);
    const char* openMode = nullptr;
    // With 1000 bytes on disk: a 206 starting at 1000 appends, a 206 starting at 0 rewrites, and a
    // 206 starting at 500 discards the body and fails. A 200 rewrites. A 416 with total 1000 means
    // the file is already whole.
    if (status_ == 206 && range && range->first) {
        if (*range->first == existingSize_) {
            mode_ = Mode::Append;
            openMode = "ab";
        } else if (*range->first == 0) {
            mode_ = Mode::Rewrite;
            openMode = "wb";
        } else {
            mode_ = Mode::Discard;
            failure_ = "the server sent a range that does not continue the file";
        }
    } else if (status_ == 200) {
        mode_ = Mode::Rewrite;
        openMode = "wb";
    } else if (status_ == 416 && range && range->total && *range->total == existingSize_ && existingSize_ > 0) {
        mode_ = Mode::Complete;
    } else {
        mode_ = Mode::Discard;
        failure_ = "the server answered with HTTP status " + std::to_string(status_);
    }
    if (openMode) {
        file_ = std::fopen(path_.c_str(), openMode);
        if (!file_) {
            writeFailed_ = true;
            failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
        }
        // The counters restart for this response's body, and expected_ is its Content-Length, or
        // -1 when that header is absent.
        std::lock_guard lock(progressMutex_);
        received_ = 0;
        expected_ = contentLength_;
    }
    // The response notice is posted for Complete and Discard too, but a stop before the main loop
    // runs suppresses it.
    foundation::dispatchMain([self = shared_from_this()] {
        if (self->stopped_) return;
        if (auto l = self->listener_.lock()) l->downloadDidReceiveResponse(*self);
    });
}

bool FileDownload::onData(const char* data, std::size_t size) {
    if (mode_ == Mode::Undecided) decide();
    // A discarded or unneeded body is dropped, and the call still returns true.
    if (mode_ == Mode::Discard || mode_ == Mode::Complete) return true;
    // Returns false once there is no open file or a write has failed; the failure text is kept for
    // onDone.
    if (!file_ || writeFailed_) return false;
    // Each chunk is flushed, so the size of the file on disk keeps pace with received_.
    if (std::fwrite(data, 1, size, file_) != size || std::fflush(file_) != 0) {
        writeFailed_ = true;
        failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    {
        std::lock_guard lock(progressMutex_);
        received_ += std::int64_t(size);
    }
    postProgress();
    return true;
}

void FileDownload::onDone(bool transportOk, bool cancelled, bool timedOut, const std::string& transportError) {
    // The file is closed before any outcome is posted.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // A stop takes precedence over every other outcome. Only the finish is posted, since error
    // posts check stopped_ and would be dropped anyway.
    if (cancelled || stopped_) {
        if (removeOnStop_) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
        postFinish(false);
        return;
    }
    if (writeFailed_) {
        postError({HttpError::Kind::Connection, failure_});
        postFinish(false);
        return;
    }
    if (!transportOk) {
        postError({timedOut ? HttpError::Kind::Timeout : HttpError::Kind::Connection, transportError});
        postFinish(false);
        return;
    }
    // A transfer that ended before any decision still gets one here; an unrecognised status gives
    // Discard.
    if (mode_ == Mode::Undecided) decide();
    switch (mode_) {
    case Mode::Complete: postFinish(true); return;
    case Mode::Append:
    case Mode::Rewrite: {
        std::int64_t received, expected;
        {
            std::lock_guard lock(progressMutex_);
            received = received_;
            expected = expected_;
        }
        // The counts cover this response only: resuming with "1000-" and a Content-Length of 1000
        // needs 1000 new bytes. Without a Content-Length, expected is -1 and any length passes.
        if (expected >= 0 && received < expected) {
            postError({HttpError::Kind::Connection, "the transfer ended early"});
            postFinish(false);
            return;
        }
        postFinish(true);
        return;
    }
    default:
        postError({HttpError::Kind::Connection, failure_});
        postFinish(false);
    }
}

// At most one progress post is pending at a time. Further chunks only update the counters, and the
// task reads the latest totals when it runs, so 100 chunks arriving before the main loop wakes
// produce one report.
void FileDownload::postProgress() {
    {
        std::lock_guard lock(progressMutex_);
        if (progressPosted_) return;
        progressPosted_ = true;
    }
    foundation::dispatchMain([self = shared_from_this()] {
        std::int64_t received, expected;
        {
            std::lock_guard lock(self->progressMutex_);
            // The flag is cleared before the counters are read, so a chunk that lands after this
            // read posts a fresh report.
            self->progressPosted_ = false;
            received = self->received_;
            expected = self->expected_;
        }
        if (self->stopped_) return;
        if (auto l = self->listener_.lock()) l->downloadProgress(*self, received, expected);
    });
}

void FileDownload::postError(HttpError error) {
    foundation::dispatchMain([self = shared_from_this(), error = std::move(error)] {
        if (self->stopped_) return;
        if (auto l = self->listener_.lock()) l->downloadFailed(*self, error);
    });
}

void FileDownload::postFinish(bool success) {
    // The finish is not gated by stopped_, so the listener gets it even after stop, and executing_
    // is cleared only here, on the main loop.
    foundation::dispatchMain([self = shared_from_this(), success] {
        self->executing_ = false;
        if (auto l = self->listener_.lock()) l->downloadFinished(*self, success, self->path_);
    });
}

void FileDownload::stop(bool keepPartialFile) {
    // exchange makes only the first stop take effect. removeOnStop_ is set before the cancel so
    // that onDone sees it.
    if (stopped_.exchange(true)) return;
    removeOnStop_ = !keepPartialFile;
    std::uint64_t id;
    {
        std::lock_guard lock(idMutex_);
        id = transferId_;
    }
    if (id) detail::NetworkEngine::shared().cancel(id);
}

}  // namespace net
