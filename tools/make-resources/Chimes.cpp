/*
 * Synthesises short bell chimes as complete in-memory WAV files. chimes() gives each file a list
 * of timed notes. render adds every note into a floating-point buffer at kRate, scales and clips
 * the buffer to 16-bit samples, then puts a 44-byte RIFF header in front using the little-endian
 * put16/put32 helpers.
 */
#include "Chimes.h"

#include <cmath>
#include <cstdint>

namespace art {

namespace {

// One rate serves both the sample timing and the header fields.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

struct Note {
    double start;    // seconds
    double hz;
    double length;   // seconds until it has faded
};

// WAV fields are little-endian, so the low byte goes first.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

// Bell-like notes: a sine with a softer octave, struck and fading away.
std::string render(const std::vector<Note>& notes, double seconds) {
    // The length is truncated to whole frames: 1.3 s gives 28665 frames.
    const auto frames = std::size_t(seconds * kRate);
    std::vector<double> mix(frames, 0.0);
    for (const auto& n : notes) {
        // A start of 0.18 s begins at frame 3969. A note starting at or beyond the end adds
        // nothing.
        const auto first = std::size_t(n.start * kRate);
        for (std::size_t i = first; i < frames; ++i) {
            const double t = double(i - first) / kRate;
            if (t > n.length) break;
            // The attack ramps linearly from 0 to 1 over the first 5 ms, about 110 frames.
            const double attack = std::min(1.0, t / 0.005);
            // The decay is exp(-4t/length), so at t = length the note has fallen to about 0.018
            // and is then cut off by the break above.
            const double envelope = attack * std::exp(-4.0 * t / n.length);
            // The fundamental has weight 0.75 and the octave above 0.25; overlapping notes add up,
            // so the mix can exceed 1.
            mix[i] += envelope * (0.75 * std::sin(kTau * n.hz * t) + 0.25 * std::sin(kTau * 2 * n.hz * t));
        }
    }
    std::string data;
    for (double v : mix) {
        // The gain of 0.45 lets about two overlapping peaks fit; anything beyond [-1, 1] is
        // clipped.
        const double clipped = std::max(-1.0, std::min(1.0, v * 0.45));
        // Going through int16_t keeps the two's-complement bits of negative samples.
        put16(data, std::uint16_t(std::int16_t(std::lround(clipped * 32767))));
    }
    std::string wav = "RIFF";
    // The RIFF size is the file length less its first 8 bytes: 36 bytes of header after it, plus
    // the data.
    put32(wav, std::uint32_t(36 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kRate);
    // The byte rate is the rate times 2 bytes per mono 16-bit frame; the block align of 2 and 16
    // bits per sample follow.
    put32(wav, kRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, std::uint32_t(data.size()));
    return wav + data;
}

}  // namespace

std::vector<Chime> chimes() {
    // C5 E5 G5 C6 and friends.
    const double c5 = 523.25, d5 = 587.33, e5 = 659.25, g5 = 783.99, a5 = 880.0, c6 = 1046.5;
    return {
        {"shengyin.wav", render({{0, e5, 0.6}, {0.18, g5, 0.6}, {0.36, c6, 0.9}}, 1.3)},
        {"sound-1007.wav", render({{0, c6, 0.35}, {0.12, g5, 0.35}, {0.24, c6, 0.5}}, 0.8)},
        {"sound-1008.wav", render({{0, g5, 0.8}, {0.25, e5, 0.8}}, 1.1)},
        {"sound-1009.wav", render({{0, 1318.5, 0.4}, {0.1, 1568.0, 0.5}}, 0.7)},
        {"sound-1010.wav", render({{0, c5, 0.7}, {0.2, g5, 0.8}}, 1.0)},
        {"sound-1013.wav", render({{0, a5, 0.3}, {0.15, a5, 0.3}, {0.3, a5, 0.3}, {0.45, d5, 0.5}}, 1.0)},
        {"sound-1014.wav", render({{0, c5, 0.25}, {0.08, e5, 0.25}, {0.16, g5, 0.25}, {0.24, c6, 0.4}}, 0.7)},
    };
}

}  // namespace art
