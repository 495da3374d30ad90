#pragma once

// The reminder tones: the stored "VoiceFile" value picks the sound that an
// arrival reminder plays and that the settings page previews. The empty
// value (or none) is the app's own sound "shengyin.mp3" at half volume;
// "sms-received1" .. "sms-received6" are the system sounds 1007, 1008, 1009,
// 1010, 1013 and 1014; any other text falls back to 1007, so that a reminder
// always makes a sound.
//
// Index i of the table is the button index in the settings page's tone sheet.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "services/AudioPlayer.h"

namespace ToneTable {

constexpr char kOwnSoundName[] = "shengyin";
constexpr char kOwnSoundType[] = "mp3";
constexpr double kOwnSoundVolume = 0.5;

struct Tone {
    const char* sheetEntry;   // the entry of the tone sheet
    const char* buttonTitle;  // what the settings page's tone button shows
    int systemSound;          // 0 for the app's own sound
};

// The seven tones, in sheet order.
const std::vector<Tone>& tones();

// The "VoiceFile" value of a tone: "" for index 0, "sms-received%d" otherwise.
std::string valueFor(int index);

// The index of the tone that a stored value plays: 0 for nothing or the empty
// text, 1 .. 6 for "sms-received1" .. "sms-received6", and 1 (the fallback
// sound 1007) for any other value.
int indexFor(const foundation::Value& voiceFile);

// The system sound a value plays, or 0 when it plays the app's own sound.
int systemSoundFor(const foundation::Value& voiceFile);

// A player of the app's own sound at the table's volume that repeats loops
// times after its first play (the caller chooses how often).
std::shared_ptr<services::AudioPlayer> makePlayer(const std::string& name, const std::string& type, int loops);

// Plays the tone of a value: a system sound plays once and nothing is
// returned; the own sound plays on a new player, which is returned so that the
// caller keeps it and stops it (it stops when it goes away).
std::shared_ptr<services::AudioPlayer> play(const foundation::Value& voiceFile, int ownSoundLoops);

}  // namespace ToneTable
