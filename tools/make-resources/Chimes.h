#pragma once

// The app's sounds as short chimes, written as WAV files (22050 Hz, 16-bit,
// mono): the reminder's own sound "shengyin" and the six system tones of the
// reminder's tone table, "sound-1007" to "sound-1014". Like the drawings, the
// bytes depend only on this code.

#include <string>
#include <vector>

namespace art {

struct Chime {
    std::string name;  // the file name, "shengyin.wav"
    std::string bytes;
};

std::vector<Chime> chimes();

}  // namespace art
