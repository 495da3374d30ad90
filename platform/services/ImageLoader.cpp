#include "services/ImageLoader.h"

#include <turbojpeg.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/AppFolders.h"
#include "foundation/Dispatch.h"
#include "net/HttpRequest.h"
#include "ui/WebPageView.h"

namespace services {

namespace {

constexpr double kTimeout = 20;
// The display's limit: a bigger picture would not be drawn, and a forged
// header may claim any size.
constexpr std::uint64_t kMaxPixels = std::uint64_t(8192) * 8192;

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
    std::string pixels(std::size_t(w) * std::size_t(h), '\0');
    return tjDecompress2(tj.get(), jpeg, size, reinterpret_cast<unsigned char*>(pixels.data()), w, 0, h, TJPF_GRAY,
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

// A picture that can be shown whole: a file cut short or of an absurd size
// keeps the placeholder.
std::shared_ptr<ui::Image> pictureFrom(const std::string& bytes) {
    const bool jpeg = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xD8;
    if (!(jpeg ? wholeJPEG(bytes) : wholePNG(bytes))) return nullptr;
    return ui::Image::fromData(bytes);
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

}  // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader;
    return loader;
}

std::string ImageLoader::diskPath(const std::string& url) const {
    return (std::filesystem::path(foundation::AppFolders::caches()) / "images" / hashName(url)).string();
}

std::shared_ptr<ui::Image> ImageLoader::cached(const std::string& url) {
    if (auto it = memory_.find(url); it != memory_.end()) return it->second;
    std::ifstream in(diskPath(url), std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream s;
    s << in.rdbuf();
    auto image = pictureFrom(s.str());
    if (image) memory_[url] = image;
    return image;
}

void ImageLoader::store(const std::string& url, const std::string& bytes) {
    std::error_code ec;
    const std::filesystem::path path = diskPath(url);
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return;
    }
    std::filesystem::rename(tmp, path, ec);
}

void ImageLoader::load(const std::string& url, const std::shared_ptr<ui::ImageView>& view,
                       const std::string& placeholder, Options options, Completion completion) {
    if (!view) return;
    auto finish = [completion](bool ok) {
        if (completion) foundation::dispatchMain([completion, ok] { completion(ok); });
    };
    if (auto image = cached(url)) {
        waiting_.erase(view.get());
        view->setImage(image);
        finish(true);
        return;
    }
    if (placeholder.empty()) {
        view->setImage(nullptr);
    } else {
        view->setImageNamed(placeholder);
    }
    if (failed_.count(url) && options != Options::RetryFailed) {
        finish(false);
        return;
    }
    waiting_[view.get()] = url;
    ++requests_;
    auto request = net::HttpRequest::make(url);
    request->setTimeout(kTimeout);
    request->setTakesAnyBytes(true);
    std::weak_ptr<ui::ImageView> weakView = view;
    const ui::ImageView* key = view.get();
    request->setOnFinish([this, url, weakView, key, completion](net::HttpRequest& r) {
        auto image = pictureFrom(r.responseData());
        if (image) {
            memory_[url] = image;
            failed_.erase(url);
            store(url, r.responseData());
        } else {
            failed_.insert(url);
        }
        auto v = weakView.lock();
        auto it = waiting_.find(key);
        const bool current = v && it != waiting_.end() && it->second == url;
        if (current) {
            waiting_.erase(it);
            if (image) v->setImage(image);
        }
        if (completion) completion(image != nullptr);
    });
    request->setOnFailure([this, url, key, completion](net::HttpRequest&) {
        failed_.insert(url);
        auto it = waiting_.find(key);
        if (it != waiting_.end() && it->second == url) waiting_.erase(it);
        if (completion) completion(false);
    });
    request->startAsynchronous();
}

void ImageLoader::loadPicture(const std::string& url, std::function<void(std::shared_ptr<ui::Image>)> done) {
    // The picture lands in a view of its own, which the completion keeps until then.
    auto holder = std::make_shared<ui::ImageView>();
    load(url, holder, "", Options::None, [holder, done = std::move(done)](bool loaded) {
        if (done) done(loaded ? holder->image() : nullptr);
    });
}

void ImageLoader::serveWebPages() {
    ui::WebPageView::setPictureSource([](const std::string& url, std::function<void(std::shared_ptr<ui::Image>)> done) {
        shared().loadPicture(url, std::move(done));
    });
}

void ImageLoader::clear() {
    memory_.clear();
    failed_.clear();
    waiting_.clear();
    requests_ = 0;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(foundation::AppFolders::caches()) / "images", ec);
}

}  // namespace services
