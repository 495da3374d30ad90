#pragma once

// Shows remote pictures in image views: the placeholder at once, the picture
// when it arrives. Pictures are kept in memory and in the caches folder, so a
// picture is fetched once while it is kept: both keep to a bound in bytes,
// memory letting the pictures asked for longest ago go first, the folder its
// oldest files (it counts what it holds when the app first writes to it, and
// files are written and removed on a thread of their own, off the main
// thread). A picture let go is fetched again when it is asked for again. An
// address that failed is not asked again during the run unless the caller
// asks for retries. A picture that does not decode to its end (cut short,
// corrupt) or claims an absurd size counts as failed and the placeholder
// stays; that check, and the reading of a kept file, are done on a thread.
//
// A few pictures are under way at a time (kInFlight, read from the folder or
// fetched, and checked); the others wait in the order asked, kMaxWaiting at
// most, those asked for first dropped beyond it: they are not had now, and
// are had when they are asked for again (unlike a picture that failed). A
// picture no one waits for any more leaves the queue: an image view given
// another address, a web page that no longer shows it (cancelPicture). Files
// wait for the disk thread within kDiskQueueBytes: while that many wait, no
// new picture starts. A picture written (or read from the folder) lets its
// bytes go once it is decoded (ui::Image::letBodyGo), so what pictures hold
// is bounded in bytes at each stage whatever their number: kInFlight
// transfers, the disk queue, memory's bound, the display's budget of
// decoded pixels. Main thread only.
//
// The picture pipeline (docs/architecture.md, "A picture"): services::ImageLoader
// -> ui::Image -> ui::ImageView or web::WebPageView -> display::draw::image -> display::ImageCache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/Image.h"
#include "ui/ImageView.h"

namespace services {

class ImageLoader {
public:
    enum class Options { None, RetryFailed };
    using Completion = std::function<void(bool loaded)>;
    // A picture, or nullptr with `later` true when it was dropped from the
    // queue (asked again, it comes) and false when it cannot be had.
    using PictureDone = std::function<void(std::shared_ptr<ui::Image> image, bool later)>;

    // Pictures of more pixels are refused: a forged header may claim any
    // size, and the display keeps a picture of this size as a small part of
    // its budget of decoded pictures.
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(4096) * 4096;
    // Pictures under way at once, as browsers fetch from one host.
    static constexpr std::size_t kInFlight = 6;
    // Pictures waiting their turn at most.
    static constexpr std::size_t kMaxWaiting = 256;
    // A transfer that brings fewer bytes than this in kLowSpeedSeconds fails,
    // so that a host that trickles its pictures frees the slots for others.
    static constexpr std::size_t kLowSpeedBytes = 1024;
    static constexpr double kLowSpeedSeconds = 5;
    // Bytes of files waiting for the disk thread at most.
    static constexpr std::size_t kDiskQueueBytes = std::size_t(16) << 20;

    struct Limits {
        std::size_t memoryBytes = std::size_t(32) << 20;  // pictures' files held in memory
        std::size_t diskBytes = std::size_t(48) << 20;    // files in the caches folder
    };

    static ImageLoader& shared();

    // placeholder: a resource name ("" for none). completion runs once, on the
    // main run loop, when the picture was shown or could not be had.
    void load(const std::string& url, const std::shared_ptr<ui::ImageView>& view, const std::string& placeholder,
              Options options = Options::None, Completion completion = {});
    // The picture at url for whoever draws it itself (a web page): done runs
    // once, on the main run loop, unless every ask of it was cancelled first.
    void loadPicture(const std::string& url, PictureDone done);
    // One ask of loadPicture for url is no longer wanted; when none is left,
    // a picture still waiting its turn leaves the queue and its done callbacks go.
    void cancelPicture(const std::string& url);
    // Makes web pages load their pictures here (WebPageView's picture source).
    static void serveWebPages();
    // Forgets what is kept (memory, disk and failed addresses); waits for a
    // file being written and drops those still to write. Pictures asked for
    // still come.
    void clear();
    std::size_t requestCount() const { return requests_; }
    // Pictures under way, and waiting their turn.
    std::size_t inFlight() const { return inFlight_; }
    std::size_t waitingCount() const { return queue_.size(); }

    void setLimits(Limits limits) { limits_ = limits; }
    Limits limits() const { return limits_; }
    // The bytes of the pictures held in memory now.
    std::size_t memoryBytes() const { return memoryBytes_; }
    // The thread that last wrote a picture to the caches folder (for tests).
    static std::thread::id lastDiskWriter();

private:
    struct Kept {
        std::shared_ptr<ui::Image> image;
        std::size_t bytes = 0;
        std::list<std::string>::iterator recent;
    };

    using Done = PictureDone;
    struct Waiter {
        std::uint64_t ticket = 0;
        Done done;
        bool web = false;  // an ask of loadPicture
    };
    // A picture asked for: waiting its turn, or under way.
    struct Fetch {
        std::vector<Waiter> waiters;
        std::size_t webAsks = 0;
        bool started = false;
    };

    std::shared_ptr<ui::Image> cached(const std::string& url);
    void keep(const std::string& url, const std::shared_ptr<ui::Image>& image, std::size_t bytes);
    void store(const std::string& url, const std::shared_ptr<ui::Image>& image);
    void noteFailed(const std::string& url);
    std::string diskPath(const std::string& url) const;
    std::uint64_t enqueue(const std::string& url, Done done, bool web);
    void dropTicket(const std::string& url, std::uint64_t ticket);
    void unqueue(const std::string& url);
    // Starts what waits while fewer than kInFlight are under way.
    void pump();
    void start(const std::string& url);
    void fetch(const std::string& url);
    void finish(const std::string& url, std::shared_ptr<ui::Image> image, bool fromDisk);

    Limits limits_;
    std::unordered_map<std::string, Kept> memory_;
    std::list<std::string> recent_;  // addresses in memory_, the one asked for last first
    std::size_t memoryBytes_ = 0;
    std::set<std::string> failed_;
    // The address each view waits for (and its ask), so that a late reply
    // of an older one changes nothing.
    std::map<const ui::ImageView*, std::pair<std::string, std::uint64_t>> waiting_;
    std::size_t requests_ = 0;
    std::unordered_map<std::string, Fetch> fetches_;
    std::list<std::string> queue_;  // addresses waiting their turn, asked for first first
    std::size_t inFlight_ = 0;
    std::uint64_t tickets_ = 0;
};

}  // namespace services
