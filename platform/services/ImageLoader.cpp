#include "services/ImageLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/AppFolders.h"
#include "foundation/Dispatch.h"
#include "net/HttpRequest.h"

namespace services {

namespace {

constexpr double kTimeout = 20;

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
    auto image = ui::Image::fromData(s.str());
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
    std::weak_ptr<ui::ImageView> weakView = view;
    const ui::ImageView* key = view.get();
    request->setOnFinish([this, url, weakView, key, completion](net::HttpRequest& r) {
        auto image = r.statusCode() == 200 ? ui::Image::fromData(r.responseData()) : nullptr;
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

void ImageLoader::clear() {
    memory_.clear();
    failed_.clear();
    waiting_.clear();
    requests_ = 0;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(foundation::AppFolders::caches()) / "images", ec);
}

}  // namespace services
