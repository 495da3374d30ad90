#pragma once

// Reads a QR code from a picture (PNG or JPEG bytes) with the QR-code reader
// only. The code's byte-mode text is taken as GBK when every byte with the
// high bit set opens a valid GBK pair, and turned into UTF-8; a code that
// names its character set (ECI) is read in that set; other text is taken as
// it comes when it is valid UTF-8.

#include <optional>
#include <string>

namespace services {

struct QRReadResult {
    enum class Status { Read, NotAPicture, NoCode };
    Status status = Status::NoCode;
    std::string text;  // UTF-8, when read
};

QRReadResult readQRCode(const std::string& pictureBytes);

// The GBK rule on raw bytes: the UTF-8 text when every high byte opens a
// valid GBK pair (and there is at least one), else nothing.
std::optional<std::string> gbkToUtf8(const std::string& bytes);

}  // namespace services
