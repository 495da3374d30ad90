// Draws every image of the app into a folder, at double resolution
// ("name@2x.png", or "name@2x.jpg" for the JPEG pictures, twice the point
// size in pixels). The output depends only on this program, cairo,
// libjpeg-turbo and the pinned font, so a run gives the same bytes
// every time: regenerated images show up in a diff only when a drawing changed.
//
//   make-resources FOLDER                 draw them all
//   make-resources --list                 print each name with its size in points
//   make-resources --photographs FOLDER   the demo server's photographs instead,
//                                         each under its own name ("ad-701.jpg")

#include <cairo.h>
#include <turbojpeg.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Chimes.h"
#include "Photographs.h"
#include "Pictures.h"
#include "ui/TextMetrics.h"

namespace {

constexpr int kScale = 2;

// A JPEG of the surface (quality 92, 4:2:0), for the large photo-like pictures.
cairo_status_t writeJpeg(cairo_surface_t* surface, const std::string& path) {
    tjhandle tj = tjInitCompress();
    if (!tj) return CAIRO_STATUS_NO_MEMORY;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Cairo's ARGB32 is native-endian 32-bit words: B, G, R, A bytes on little-endian machines.
    const int pixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
    const int failed = tjCompress2(tj, cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                   cairo_image_surface_get_stride(surface), cairo_image_surface_get_height(surface),
                                   pixelFormat, &jpeg, &size, TJSAMP_420, 92, TJFLAG_ACCURATEDCT);
    cairo_status_t status = CAIRO_STATUS_WRITE_ERROR;
    if (!failed) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg), std::streamsize(size));
        if (out.good()) status = CAIRO_STATUS_SUCCESS;
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return status;
}

// asFile: the file name of the picture at kScale.
bool draw(const art::Picture& picture, const std::filesystem::path& folder, const std::string& asFile) {
    const int w = int(std::lround(picture.width * kScale));
    const int h = int(std::lround(picture.height * kScale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    picture.paint(cr);
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const std::string path = (folder / asFile).string();
    cairo_status_t written = drawn;
    if (drawn == CAIRO_STATUS_SUCCESS) {
        written = art::isJpeg(picture.name) ? writeJpeg(surface, path) : cairo_surface_write_to_png(surface, path.c_str());
    }
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "make-resources: %s: %s\n", path.c_str(), cairo_status_to_string(written));
        return false;
    }
    return true;
}

}  // namespace

bool makeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) std::fprintf(stderr, "make-resources: %s: %s\n", folder.c_str(), ec.message().c_str());
    return !ec;
}

// The demo server's photographs, each under its own name.
int drawPhotographs(const std::filesystem::path& folder) {
    if (!makeFolder(folder)) return 1;
    const auto pictures = art::photographs();
    bool ok = true;
    for (const auto& picture : pictures) ok = draw(picture, folder, picture.name) && ok;
    if (ok) std::printf("%zu photographs in %s\n", pictures.size(), folder.c_str());
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    const bool photographs = argc == 3 && std::string(argv[1]) == "--photographs";
    if (argc != 2 && !photographs) {
        std::fprintf(stderr, "usage: make-resources FOLDER | --list | --photographs FOLDER\n");
        return 2;
    }
    // Another font would draw other bytes on every machine that lacks it.
    if (std::string(argv[1]) != "--list" && ui::TextMetrics::fontFile().empty()) {
        std::fprintf(stderr, "make-resources: the pinned font is missing (see scripts/install-deps)\n");
        return 1;
    }
    if (photographs) return drawPhotographs(argv[2]);
    const auto pictures = art::catalogue();
    std::set<std::string> files;
    for (const auto& picture : pictures) {
        if (!files.insert(art::fileName(picture.name, kScale)).second) {
            std::fprintf(stderr, "make-resources: %s is drawn twice\n", picture.name.c_str());
            return 1;
        }
    }
    if (std::string(argv[1]) == "--list") {
        for (const auto& picture : pictures) std::printf("%s %g x %g\n", picture.name.c_str(), picture.width, picture.height);
        return 0;
    }
    const std::filesystem::path folder(argv[1]);
    if (!makeFolder(folder)) return 1;
    bool ok = true;
    for (const auto& picture : pictures) ok = draw(picture, folder, art::fileName(picture.name, kScale)) && ok;
    // The sounds beside the images: the reminder's chimes.
    const auto sounds = art::chimes();
    for (const auto& chime : sounds) {
        std::ofstream out(folder / chime.name, std::ios::binary | std::ios::trunc);
        out << chime.bytes;
        if (!out.good()) {
            std::fprintf(stderr, "make-resources: %s: cannot write\n", (folder / chime.name).c_str());
            ok = false;
        }
    }
    if (ok) std::printf("%zu images and %zu sounds in %s\n", pictures.size(), sounds.size(), folder.c_str());
    return ok ? 0 : 1;
}
