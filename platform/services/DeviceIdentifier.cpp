#include "DeviceIdentifier.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <unistd.h>

#include "foundation/AppFolders.h"
#include "foundation/Log.h"

namespace services {

namespace {

std::mutex gMutex;
// Identifiers made for a library folder whose file could not be written.
std::map<std::string, std::string> gUnsaved;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string makeIdentifier() {
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        int n = nibble(device);
        if (i == 12) n = 4;                // version 4: random
        if (i == 16) n = 8 | (n & 3);      // the variant of RFC 4122
        id += kDigits[n];
    }
    return id;
}

// Through a synced temporary file and a rename, so that a crash leaves either the old file or the new.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        else written += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::string makeHexCode() {
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string code;
    for (int i = 0; i < 40; ++i) code += kDigits[nibble(device)];
    return code;
}

// The identifier in the file, or nothing (why, in reason) when there is none to use.
std::optional<std::string> readIdentifier(const std::string& path, bool (*isValid)(const std::string&),
                                          std::string& reason) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        reason = "missing";
        return std::nullopt;
    }
    // Anything but a file of at most an identifier and its newline is damaged; not worth reading whole.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec || status.type() != std::filesystem::file_type::regular || size > 64) {
        reason = ec ? "unreadable" : "damaged";
        return std::nullopt;
    }
    std::string text(64, '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = "unreadable";
        return std::nullopt;
    }
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        reason = "unreadable";
        return std::nullopt;
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!isValid(text)) {
        reason = "damaged";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::string DeviceIdentifier::path() {
    return (std::filesystem::path(foundation::AppFolders::library()) / "DeviceIdentifier").string();
}

bool DeviceIdentifier::isValid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex(text[i])) return false;
    }
    const char variant = text[19];
    return text[14] == '4' && std::strchr("89abAB", variant) != nullptr;
}

// The identifier kept in file, made (and kept) when there is none to use.
static std::string kept(const std::string& file, std::string (*make)(), bool (*isValid)(const std::string&)) {
    std::lock_guard lock(gMutex);
    std::string reason;
    if (auto id = readIdentifier(file, isValid, reason)) return *id;
    if (auto it = gUnsaved.find(file); it != gUnsaved.end()) return it->second;

    std::string id = make();
    // A first run has no file yet; only a file that went bad is worth a line.
    if (reason != "missing") foundation::log("device identifier file " + reason + ": a new identifier was made");
    std::string error;
    if (!writeWhole(file, id + "\n", error)) {
        foundation::log("cannot keep the device identifier in " + file + ": " + error);
        gUnsaved[file] = id;
    }
    return id;
}

std::string DeviceIdentifier::value() { return kept(path(), makeIdentifier, isValid); }

std::string DeviceIdentifier::hexCodePath() {
    return (std::filesystem::path(foundation::AppFolders::library()) / "DeviceCode").string();
}

bool DeviceIdentifier::isValidHexCode(const std::string& text) {
    return text.size() == 40 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string DeviceIdentifier::hexCode() { return kept(hexCodePath(), makeHexCode, isValidHexCode); }

}  // namespace services
