#pragma once

// Shows remote pictures in image views: the placeholder at once, the picture
// when it arrives. Pictures are kept in memory and in the caches folder, so a
// picture is fetched once. An address that failed is not asked again during
// the run unless the caller asks for retries. A picture that does not decode
// to its end (cut short, corrupt) or claims an absurd size counts as failed
// and the placeholder stays. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ui/Image.h"
#include "ui/ImageView.h"

namespace services {

class ImageLoader {
public:
    enum class Options { None, RetryFailed };
    using Completion = std::function<void(bool loaded)>;

    static ImageLoader& shared();

    // placeholder: a resource name ("" for none). completion runs once, on the
    // main run loop, when the picture was shown or could not be had.
    void load(const std::string& url, const std::shared_ptr<ui::ImageView>& view, const std::string& placeholder,
              Options options = Options::None, Completion completion = {});
    // The picture at url for whoever draws it itself (a web page): done runs
    // once, on the main run loop, with it or with nullptr when it cannot be had.
    void loadPicture(const std::string& url, std::function<void(std::shared_ptr<ui::Image>)> done);
    // Makes web pages load their pictures here (WebPageView's picture source).
    static void serveWebPages();
    // Forgets what is kept (memory, disk and failed addresses).
    void clear();
    std::size_t requestCount() const { return requests_; }

private:
    std::shared_ptr<ui::Image> cached(const std::string& url);
    void store(const std::string& url, const std::string& bytes);
    std::string diskPath(const std::string& url) const;

    std::map<std::string, std::shared_ptr<ui::Image>> memory_;
    std::set<std::string> failed_;
    // The address each view waits for, so that a late reply of an older one changes nothing.
    std::map<const ui::ImageView*, std::string> waiting_;
    std::size_t requests_ = 0;
};

}  // namespace services
