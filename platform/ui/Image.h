#pragma once

// Images by name from the app's resources, or from bytes (a downloaded
// picture). A name resolves with or without its extension and prefers the
// double-resolution file ("x@2x.png"); a name that does not resolve gives
// no image, and is remembered so that a test can list every missing name.
// A picture from bytes holds them until it is told that a file keeps the
// same bytes (the image loader's caches folder) and that they may go (its
// pixels are decoded): it then reads them back from that file when they are
// needed again, on whatever thread needs them.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "ui/Geometry.h"

namespace ui {

class Image {
public:
    // The image of this resource name, or nullptr when the resources hold none.
    static std::shared_ptr<Image> named(const std::string& name);
    // A PNG or JPEG picture; nullptr when the bytes are neither.
    static std::shared_ptr<Image> fromData(std::string bytes);

    // The name it was asked by ("" for pictures from data).
    const std::string& name() const { return name_; }
    // The file it was read from ("" for pictures from data).
    const std::string& path() const { return path_; }
    // Size in points (pixels divided by the file's scale).
    Size size() const { return size_; }
    double scale() const { return scale_; }
    // The encoded bytes (read on demand for named images, and for pictures
    // whose bytes went); "" when they cannot be had.
    std::string data() const;
    // The same without a copy; null when they cannot be had.
    std::shared_ptr<const std::string> body() const;
    // The length of the encoded bytes, whether held or not.
    std::size_t bodySize() const { return bodySize_; }
    // A file now holds the same bytes as this picture from bytes.
    void keptAt(std::string file);
    // The bytes held go when a file keeps them (else they stay). Returns the
    // bytes let go.
    std::size_t letBodyGo();
    // Whether the bytes are held in memory.
    bool holdsBody() const;
    // The file that keeps the bytes is about to go: bytes that went are read
    // back from it first (on the caller's thread).
    void fileGoing();

    // Every name asked for that did not resolve, since the last clear.
    static std::set<std::string> missingNames();
    static void clearMissingNames();

    Image(std::string name, std::string path, std::string bytes, Size size, double scale);

private:
    static std::shared_ptr<Image> load(const std::string& name);

    std::string name_;
    std::string path_;
    std::size_t bodySize_ = 0;
    Size size_;
    double scale_;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::string> body_;  // guarded by mutex_
    std::string keptFile_;                      // guarded by mutex_
};

// Large blocks (pictures' bytes, decoded pixels) freed on a worker thread:
// once enough have been freed since the last time, the allocator is asked to
// hand its free memory back to the system (glibc keeps large freed blocks in
// its heaps otherwise, and the process keeps their pages).
void returnFreedMemory(std::size_t bytesFreed);
// From now on, blocks of a megabyte or more (pictures' bytes, replies,
// decoded pixels) are mapped apart and go back to the system as soon as they
// are freed, on whatever thread: glibc would otherwise raise that threshold
// to the largest block freed and keep such blocks in its heaps, where freed
// pictures pile up. Once per process; the picture pipeline calls it.
void returnLargeBlocksWhenFreed();

// Where the app's resources lie (images, sounds, texts); set by the program
// and the tests. The default is the Resources folder of the source tree.
class Resources {
public:
    static void setFolder(const std::string& folder);
    static std::string folder();
    // The file of a resource name ("index01.png", "shengyin.mp3", "LogoView"),
    // trying the name as given, then with the extensions given, in order;
    // "" when none exists. Names never leave the resources folder.
    static std::string pathFor(const std::string& name, std::initializer_list<const char*> extensions = {});
    static std::optional<std::string> text(const std::string& name);
};

}  // namespace ui
