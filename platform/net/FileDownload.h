#pragma once

// Downloads a URL into a folder, as a file named after the URL's last path
// component. An existing file of that name is continued with a Range request.
// The file is kept consistent with what the server says:
//  - 206 starting at the file's size: the bytes are appended;
//  - 206 starting at 0, or 200: the file is written again from the start;
//  - 416 while the file already has the full length: finished, with success;
//  - any other status: an error, and the file is left as it was (an error
//    page is never written into it).
// Reports reach the listener on the main run loop: the first response,
// progress (bytes of this transfer and the bytes it expects, -1 when the
// server does not say), an error, and last the finish (success flag, path).
// A transfer that stalls for 60 seconds of the application clock fails.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "HttpRequest.h"

namespace net {

class FileDownload;

class FileDownloadListener {
public:
    virtual ~FileDownloadListener() = default;
    virtual void downloadDidReceiveResponse(FileDownload&) {}
    virtual void downloadProgress(FileDownload&, std::int64_t /*received*/, std::int64_t /*expected*/) {}
    virtual void downloadFailed(FileDownload&, const HttpError&) {}
    virtual void downloadFinished(FileDownload&, bool /*success*/, const std::string& /*path*/) {}
};

class FileDownload : public std::enable_shared_from_this<FileDownload> {
public:
    const std::string& url() const { return url_; }
    const std::string& path() const { return path_; }
    bool isExecuting() const { return executing_.load(); }
    // Ends the transfer; it then reports finish with success NO. Without
    // keepPartialFile the file is removed.
    void stop(bool keepPartialFile);

    ~FileDownload();

private:
    friend class FileDownloader;
    FileDownload(std::string url, std::string path, std::weak_ptr<FileDownloadListener> listener);
    void begin();
    void onHeader(const std::string& line);
    bool onData(const char* data, std::size_t size);
    void onDone(bool transportOk, bool cancelled, bool timedOut, const std::string& transportError);
    void decide();
    void postProgress();
    void postError(HttpError error);
    void postFinish(bool success);

    enum class Mode { Undecided, Append, Rewrite, Complete, Discard };

    const std::string url_;
    const std::string path_;
    std::weak_ptr<FileDownloadListener> listener_;
    std::atomic<bool> executing_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> removeOnStop_{false};
    std::uint64_t transferId_ = 0;
    std::mutex idMutex_;

    // Network thread only.
    std::int64_t existingSize_ = 0;
    int status_ = 0;
    std::string contentRange_;
    std::int64_t contentLength_ = -1;
    Mode mode_ = Mode::Undecided;
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    std::string failure_;

    // Progress handed to the main thread, coalesced.
    std::mutex progressMutex_;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    bool progressPosted_ = false;
};

class FileDownloader {
public:
    static FileDownloader& shared();
    std::shared_ptr<FileDownload> start(const std::string& url, const std::string& folder,
                                        std::weak_ptr<FileDownloadListener> listener);
};

}  // namespace net
