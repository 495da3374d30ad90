/*
 * Maps stored reminder-tone values to table rows and plays them. valueFor and indexFor convert
 * between a row and its stored text. systemSoundFor picks the row's sound. play either fires a
 * system sound or starts a player of the app's own sound.
 */
#include "shell/ToneTable.h"

#include "foundation/Format.h"
#include "services/SystemSound.h"

namespace ToneTable {

const std::vector<Tone>& tones() {
    static const std::vector<Tone> table = {
        {"系统默认", "系统默认铃声", 0},  {"三全音", "三全音铃声", 1007}, {"管钟琴", "管钟琴铃声", 1008},
        {"玻璃", "玻璃铃声", 1009},       {"圆号", "圆号铃声", 1010},     {"铃声", "铃声", 1013},
        {"电子乐", "电子乐铃声", 1014},
    };
    return table;
}

// Index 3 gives "sms-received3"; zero or a negative index gives the empty text of row 0.
std::string valueFor(int index) { return index <= 0 ? std::string() : foundation::format("sms-received%d", index); }

int indexFor(const foundation::Value& voiceFile) {
    // Only a text names a tone; anything else stored there counts as no choice.
    const std::string text = voiceFile.isText() ? voiceFile.stringValue() : std::string();
    if (text.empty()) return 0;
    // Row 0 is skipped because its value, the empty text, was already handled above.
    for (int i = 1; i < int(tones().size()); ++i) {
        if (text == valueFor(i)) return i;
    }
    return 1;
}

// indexFor only returns 0 up to one less than the table size, so this lookup stays inside the
// table.
int systemSoundFor(const foundation::Value& voiceFile) { return tones()[std::size_t(indexFor(voiceFile))].systemSound; }

std::shared_ptr<services::AudioPlayer> makePlayer(const std::string& name, const std::string& type, int loops) {
    auto player = std::make_shared<services::AudioPlayer>(name, type);
    player->setVolume(kOwnSoundVolume);
    player->setNumberOfLoops(loops);
    return player;
}

// A nonzero system sound is played and nothing is kept; only the app's own sound needs a player
// the caller must hold.
std::shared_ptr<services::AudioPlayer> play(const foundation::Value& voiceFile, int ownSoundLoops) {
    if (const int sound = systemSoundFor(voiceFile)) {
        services::SystemSound::play(sound);
        return nullptr;
    }
    auto player = makePlayer(kOwnSoundName, kOwnSoundType, ownSoundLoops);
    player->play();
    return player;
}

}  // namespace ToneTable
