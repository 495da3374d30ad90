#include "services/ImageLoader.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "foundation/AppFolders.h"
#include "foundation/Dispatch.h"
#include "foundation/Thread.h"
#include "net/HttpRequest.h"
#include "web/WebPageView.h"

namespace services {

namespace {

namespace fs = std::filesystem;

constexpr double kTimeout = 20;
constexpr std::uint64_t kMaxPixels = ImageLoader::kMaxPixels;
// Failed addresses remembered at most; one forgotten is merely asked again.
constexpr std::size_t kMaxFailed = 1024;

std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}

// A JPEG that decodes to its end without a warning. It is decoded at an
// eighth of its size: every byte is still read, in a 64th of the memory.
bool wholeJPEG(const std::string& bytes) {
    struct Release {
        void operator()(void* handle) const { tjDestroy(handle); }
    };
    std::unique_ptr<void, Release> tj(tjInitDecompress());
    if (!tj) return false;
    const auto* jpeg = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), jpeg, size, &width, &height, &subsampling, &colorspace) != 0) return false;
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) return false;
    const tjscalingfactor eighth{1, 8};
    const int w = TJSCALED(width, eighth), h = TJSCALED(height, eighth);
    // Grey where the decoder can make it; CMYK pictures only give CMYK.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    const int format = cmyk ? TJPF_CMYK : TJPF_GRAY;
    std::string pixels(std::size_t(w) * std::size_t(h) * std::size_t(tjPixelSize[format]), '\0');
    return tjDecompress2(tj.get(), jpeg, size, reinterpret_cast<unsigned char*>(pixels.data()), w, 0, h, format,
                         TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
}

// A PNG whose chunks run, each whole, to the closing IEND chunk.
bool wholePNG(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return false;
    const std::uint64_t width = be32(bytes, 16), height = be32(bytes, 20);
    if (width == 0 || height == 0 || width * height > kMaxPixels) return false;
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::uint64_t length = be32(bytes, at);
        const bool end = bytes.compare(at + 4, 4, "IEND") == 0;
        if (length > bytes.size() - at - 12) return false;
        at += 12 + std::size_t(length);
        if (end) return true;
    }
    return false;
}

// A picture that can be shown whole, holding the bytes: a file cut short or
// of an absurd size keeps the placeholder (its bytes go here).
std::shared_ptr<ui::Image> pictureFrom(std::string bytes) {
    const bool jpeg = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xD8;
    if (!(jpeg ? wholeJPEG(bytes) : wholePNG(bytes))) {
        ui::returnFreedMemory(bytes.size());
        return nullptr;
    }
    return ui::Image::fromData(std::move(bytes));
}

std::string hashName(const std::string& url) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Work done in the order handed, one job at a time, on a thread of its own
// that ends when nothing is left (a settling test clock waits for it).
class SerialQueue {
public:
    explicit SerialQueue(const char* name) : name_(name) {}

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (running_) return;
            running_ = true;
        }
        foundation::Thread::detach([this] { run(); }, name_);
    }

    // Drops the work not begun and waits for the work under way.
    void cancel() {
        std::unique_lock lock(mutex_);
        jobs_.clear();
        idle_.wait(lock, [this] { return !running_; });
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) {
                    running_ = false;
                    idle_.notify_all();
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    const char* name_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;
};

// The pictures' folder, written and trimmed on a thread of its own: the main
// thread hands it a picture and goes on; the loader starts no new picture
// while kDiskQueueBytes wait to be written. A picture written is told its
// file, so that it may let its bytes go once decoded. It knows the files of
// one folder, oldest first, counted when it first works there, and the
// pictures they keep; a file written lets the oldest go until the folder
// keeps to its bound, a picture that still lives reading its bytes back
// first.
class DiskCache {
public:
    static DiskCache& shared() {
        static DiskCache* instance = new DiskCache;  // its thread may outlive any teardown order
        return *instance;
    }

    // written runs on the disk thread once the picture is written, or not.
    void write(std::string folder, std::string name, std::shared_ptr<ui::Image> image, std::size_t limit,
               std::function<void()> written) {
        auto bytes = image->body();
        if (!bytes) return;
        const std::size_t size = bytes->size();
        queuedBytes_ += size;
        queue_.post([this, folder = std::move(folder), name = std::move(name), image = std::move(image),
                     bytes = std::move(bytes), limit, size, written = std::move(written)]() mutable {
            writeNow(folder, name, *bytes, image, limit);
            bytes.reset();
            image.reset();
            queuedBytes_ -= size;
            ui::returnFreedMemory(size);
            written();
        });
    }

    // A picture read from the folder's file `name` is told it, as a written one is.
    void adopt(std::string folder, std::string name, std::weak_ptr<ui::Image> image) {
        queue_.post([this, folder = std::move(folder), name = std::move(name), image = std::move(image)] {
            count(folder);
            auto it = byName_.find(name);
            auto picture = image.lock();
            if (it == byName_.end() || !picture) return;
            it->second->image = image;
            picture->keptAt((fs::path(folder) / name).string());
        });
    }

    std::size_t queuedBytes() const { return queuedBytes_.load(); }

    // Counts what the folder holds and trims it, once per folder.
    void survey(std::string folder, std::size_t limit) {
        {
            std::lock_guard lock(mutex_);
            if (surveyed_ == folder) return;
            surveyed_ = folder;
        }
        queue_.post([this, folder = std::move(folder), limit] {
            count(folder);
            trim(limit);
        });
    }

    // Drops the work not begun, waits for the work under way, and forgets
    // what was counted.
    void cancel() {
        queue_.cancel();
        std::lock_guard lock(mutex_);
        queuedBytes_ = 0;
        surveyed_.clear();
        folder_.clear();
        files_.clear();
        byName_.clear();
        total_ = 0;
    }

    std::thread::id lastWriter() const { return lastWriter_.load(); }

private:
    struct File {
        std::string name;
        std::uintmax_t bytes;
        std::weak_ptr<ui::Image> image;  // the picture it keeps the bytes of, if known
    };

    void writeNow(const std::string& folder, const std::string& name, const std::string& bytes,
                  const std::shared_ptr<ui::Image>& image, std::size_t limit) {
        count(folder);
        std::error_code ec;
        fs::create_directories(folder, ec);
        const fs::path path = fs::path(folder) / name;
        const std::string tmp = path.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << bytes;
            if (!out) {
                out.close();
                fs::remove(tmp, ec);
                return;
            }
        }
        fs::rename(tmp, path, ec);
        if (ec) {
            fs::remove(tmp, ec);
            return;
        }
        forget(name);
        files_.push_back({name, bytes.size(), image});
        byName_[name] = std::prev(files_.end());
        total_ += bytes.size();
        image->keptAt(path.string());
        trim(limit);
        lastWriter_.store(std::this_thread::get_id());
    }

    // The files of folder, oldest first; a file left half written by a
    // killed app goes.
    void count(const std::string& folder) {
        if (folder_ == folder) return;
        folder_ = folder;
        files_.clear();
        byName_.clear();
        total_ = 0;
        struct Found {
            std::string name;
            std::uintmax_t bytes;
            fs::file_time_type written;
        };
        std::vector<Found> found;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            const std::string name = it->path().filename().string();
            if (name.ends_with(".tmp")) {
                fs::remove(it->path(), fileError);
                continue;
            }
            const auto bytes = it->file_size(fileError);
            const auto written = it->last_write_time(fileError);
            if (!fileError) found.push_back({name, bytes, written});
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written < b.written; });
        for (auto& f : found) {
            files_.push_back({std::move(f.name), f.bytes, {}});
            byName_[files_.back().name] = std::prev(files_.end());
            total_ += f.bytes;
        }
    }

    void forget(const std::string& name) {
        auto it = byName_.find(name);
        if (it == byName_.end()) return;
        if (auto picture = it->second->image.lock()) picture->fileGoing();
        total_ -= it->second->bytes;
        files_.erase(it->second);
        byName_.erase(it);
    }

    void trim(std::size_t limit) {
        while (total_ > limit && !files_.empty()) {
            std::error_code ec;
            if (auto picture = files_.front().image.lock()) picture->fileGoing();
            fs::remove(fs::path(folder_) / files_.front().name, ec);
            total_ -= files_.front().bytes;
            byName_.erase(files_.front().name);
            files_.pop_front();
        }
    }

    SerialQueue queue_{"image cache"};
    std::atomic<std::size_t> queuedBytes_{0};
    std::mutex mutex_;
    std::string surveyed_;  // the folder last handed to survey()
    std::atomic<std::thread::id> lastWriter_{};
    // The thread's own, and the caller's of cancel() once no thread runs.
    std::string folder_;
    std::list<File> files_;
    std::unordered_map<std::string, std::list<File>::iterator> byName_;
    std::uintmax_t total_ = 0;
};

std::string imagesFolder() { return (fs::path(foundation::AppFolders::caches()) / "images").string(); }

// Where kept files are read and downloaded pictures checked, off the main thread.
SerialQueue& checker() {
    static SerialQueue* queue = new SerialQueue("picture check");  // its thread may outlive any teardown order
    return *queue;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader& loader = [] () -> ImageLoader& {
        ui::returnLargeBlocksWhenFreed();
        static ImageLoader instance;
        return instance;
    }();
    return loader;
}

std::string ImageLoader::diskPath(const std::string& url) const {
    return (fs::path(imagesFolder()) / hashName(url)).string();
}

std::thread::id ImageLoader::lastDiskWriter() { return DiskCache::shared().lastWriter(); }

std::shared_ptr<ui::Image> ImageLoader::cached(const std::string& url) {
    auto it = memory_.find(url);
    if (it == memory_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second.recent);
    return it->second.image;
}

void ImageLoader::keep(const std::string& url, const std::shared_ptr<ui::Image>& image, std::size_t bytes) {
    if (auto it = memory_.find(url); it != memory_.end()) {
        memoryBytes_ -= it->second.bytes;
        recent_.erase(it->second.recent);
        memory_.erase(it);
    }
    recent_.push_front(url);
    memory_[url] = Kept{image, bytes, recent_.begin()};
    memoryBytes_ += bytes;
    // The pictures asked for longest ago go; the one just kept stays.
    while (memoryBytes_ > limits_.memoryBytes && recent_.size() > 1) {
        auto last = memory_.find(recent_.back());
        memoryBytes_ -= last->second.bytes;
        memory_.erase(last);
        recent_.pop_back();
    }
}

void ImageLoader::store(const std::string& url, const std::shared_ptr<ui::Image>& image) {
    // A picture written makes room: what waits for it may start.
    DiskCache::shared().write(imagesFolder(), hashName(url), image, limits_.diskBytes, [this] {
        foundation::dispatchMain([this] { pump(); });
    });
}

void ImageLoader::noteFailed(const std::string& url) {
    if (failed_.size() >= kMaxFailed) failed_.clear();
    failed_.insert(url);
}

std::uint64_t ImageLoader::enqueue(const std::string& url, Done done, bool web) {
    const std::uint64_t ticket = ++tickets_;
    auto [it, added] = fetches_.try_emplace(url);
    Fetch& fetch = it->second;
    fetch.waiters.push_back({ticket, std::move(done), web});
    if (web) ++fetch.webAsks;
    if (added) {
        queue_.push_back(url);
        // Too many waiting: those asked for first are not had now.
        if (queue_.size() > kMaxWaiting) {
            const std::string oldest = queue_.front();
            queue_.pop_front();
            auto dropped = fetches_.find(oldest);
            std::vector<Waiter> waiters = std::move(dropped->second.waiters);
            fetches_.erase(dropped);
            for (auto& waiter : waiters) waiter.done(nullptr, true);
        }
    }
    pump();
    return ticket;
}

void ImageLoader::unqueue(const std::string& url) {
    auto it = fetches_.find(url);
    if (it == fetches_.end() || it->second.started || !it->second.waiters.empty()) return;
    fetches_.erase(it);
    queue_.erase(std::find(queue_.begin(), queue_.end(), url));
}

void ImageLoader::dropTicket(const std::string& url, std::uint64_t ticket) {
    auto it = fetches_.find(url);
    if (it == fetches_.end()) return;
    auto& waiters = it->second.waiters;
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [ticket](const Waiter& w) { return w.ticket == ticket; }),
                  waiters.end());
    unqueue(url);
}

void ImageLoader::cancelPicture(const std::string& url) {
    auto it = fetches_.find(url);
    if (it == fetches_.end() || it->second.webAsks == 0) return;
    Fetch& fetch = it->second;
    if (--fetch.webAsks > 0) return;
    fetch.waiters.erase(
        std::remove_if(fetch.waiters.begin(), fetch.waiters.end(), [](const Waiter& w) { return w.web; }),
        fetch.waiters.end());
    unqueue(url);
}

void ImageLoader::pump() {
    // While kDiskQueueBytes wait for the disk, no new picture adds to them.
    while (inFlight_ < kInFlight && !queue_.empty() && DiskCache::shared().queuedBytes() < kDiskQueueBytes) {
        const std::string url = queue_.front();
        queue_.pop_front();
        fetches_[url].started = true;
        ++inFlight_;
        start(url);
    }
}

void ImageLoader::start(const std::string& url) {
    // A file kept by an earlier run (or before memory let it go) is read
    // and checked on the checker's thread; without one, the picture is fetched.
    checker().post([this, url, path = diskPath(url)] {
        std::string bytes = readFile(path);
        auto image = bytes.empty() ? nullptr : pictureFrom(std::move(bytes));
        if (image) DiskCache::shared().adopt(imagesFolder(), hashName(url), image);
        foundation::dispatchMain([this, url, image = std::move(image)] {
            if (image) {
                keep(url, image, image->bodySize());
                finish(url, image, true);
            } else {
                fetch(url);
            }
        });
    });
}

void ImageLoader::fetch(const std::string& url) {
    ++requests_;
    auto request = net::HttpRequest::make(url);
    request->setTimeout(kTimeout);
    request->setLowSpeedLimit(kLowSpeedBytes, kLowSpeedSeconds);
    request->setTakesAnyBytes(true);
    request->setOnFinish([this, url](net::HttpRequest& r) {
        checker().post([this, url, bytes = r.takeResponseData()]() mutable {
            auto image = pictureFrom(std::move(bytes));
            foundation::dispatchMain([this, url, image = std::move(image)]() mutable {
                finish(url, std::move(image), false);
            });
        });
    });
    request->setOnFailure([this, url](net::HttpRequest&) { finish(url, nullptr, false); });
    request->startAsynchronous();
}

void ImageLoader::finish(const std::string& url, std::shared_ptr<ui::Image> image, bool fromDisk) {
    --inFlight_;
    std::vector<Waiter> waiters;
    if (auto it = fetches_.find(url); it != fetches_.end()) {
        waiters = std::move(it->second.waiters);
        fetches_.erase(it);
    }
    if (image) {
        failed_.erase(url);
        if (!fromDisk) {
            keep(url, image, image->bodySize());
            store(url, image);
        }
    } else {
        noteFailed(url);
    }
    for (auto& waiter : waiters) waiter.done(image, false);
    pump();
}

void ImageLoader::load(const std::string& url, const std::shared_ptr<ui::ImageView>& view,
                       const std::string& placeholder, Options options, Completion completion) {
    if (!view) return;
    // What an earlier run left in the folder is counted (and trimmed) once.
    DiskCache::shared().survey(imagesFolder(), limits_.diskBytes);
    const ui::ImageView* key = view.get();
    // What the view waited for before is no longer wanted by it.
    if (auto it = waiting_.find(key); it != waiting_.end()) {
        const auto [oldUrl, ticket] = it->second;
        waiting_.erase(it);
        dropTicket(oldUrl, ticket);
    }
    auto finishNow = [completion](bool ok) {
        if (completion) foundation::dispatchMain([completion, ok] { completion(ok); });
    };
    if (auto image = cached(url)) {
        view->setImage(image);
        finishNow(true);
        return;
    }
    if (placeholder.empty()) {
        view->setImage(nullptr);
    } else {
        view->setImageNamed(placeholder);
    }
    if (failed_.count(url) && options != Options::RetryFailed) {
        finishNow(false);
        return;
    }
    std::weak_ptr<ui::ImageView> weakView = view;
    const std::uint64_t ticket = enqueue(
        url,
        [this, url, weakView, key, completion](std::shared_ptr<ui::Image> image, bool) {
            auto v = weakView.lock();
            auto it = waiting_.find(key);
            if (v && it != waiting_.end() && it->second.first == url) {
                waiting_.erase(it);
                if (image) v->setImage(image);
            }
            if (completion) completion(image != nullptr);
        },
        false);
    // Dropped at once (the queue was full of newer asks) when it is no longer there.
    if (fetches_.count(url)) waiting_[key] = {url, ticket};
}

void ImageLoader::loadPicture(const std::string& url, PictureDone done) {
    DiskCache::shared().survey(imagesFolder(), limits_.diskBytes);
    if (auto image = cached(url)) {
        foundation::dispatchMain([done = std::move(done), image] {
            if (done) done(image, false);
        });
        return;
    }
    if (failed_.count(url)) {
        foundation::dispatchMain([done = std::move(done)] {
            if (done) done(nullptr, false);
        });
        return;
    }
    enqueue(url, [done = std::move(done)](std::shared_ptr<ui::Image> image, bool later) {
        if (done) done(std::move(image), later);
    }, true);
}

void ImageLoader::serveWebPages() {
    web::WebPageView::setPictureSource(
        [](const std::string& url, web::WebPageView::PictureDone done) {
            shared().loadPicture(url, std::move(done));
        },
        [](const std::string& url) { shared().cancelPicture(url); });
}

void ImageLoader::clear() {
    DiskCache::shared().cancel();
    memory_.clear();
    recent_.clear();
    memoryBytes_ = 0;
    failed_.clear();
    requests_ = 0;
    std::error_code ec;
    fs::remove_all(imagesFolder(), ec);
    pump();  // what waited for the disk
}

}  // namespace services
