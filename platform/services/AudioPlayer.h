#pragma once

// A player of one of the app's own sounds, known by its resource name and
// type ("shengyin", "mp3"). Finding the file among the resources is the
// caller's business (the UI layer looks resources up); the player keeps the
// name and hands its playing and stopping to the sound back end (SoundLog.h).
//
// Playing rule: a player plays from play() until stop(), whatever its number
// of loops. No audio is produced here, so a sound has no length by which a
// finite number of loops could run out; a real back end that knows the length
// may report the end, but the app stops its players itself (the reminder's
// tone when its alert is dismissed, the settings preview when the page goes).
// A player that goes away while playing stops first.
//
// Use a player from one thread (the main thread).

#include <cstdint>
#include <string>

namespace services {

class AudioPlayer {
public:
    // Prepared when both name and type are given; an unprepared player plays nothing.
    AudioPlayer(std::string name, std::string type);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    bool prepared() const { return prepared_; }

    // 0 (silent) to 1 (full); values outside are clamped, a value that is not a number counts as 0.
    void setVolume(double volume);
    double volume() const { return volume_; }
    // How often the sound repeats after its first play: 0 plays it once, 3 four
    // times in a row; any negative number (-1) repeats it until stop().
    void setNumberOfLoops(int loops);
    int numberOfLoops() const { return loops_; }

    // Starts playing; true when it plays. Playing again while playing changes nothing.
    bool play();
    // Stops a playing player; nothing happens when it does not play.
    void stop();
    bool isPlaying() const { return playing_; }

private:
    std::string name_;
    std::string type_;
    bool prepared_;
    double volume_ = 1.0;
    int loops_ = 0;
    bool playing_ = false;
    std::uint64_t id_;
};

}  // namespace services
