/*
 * Builds the speech-dialog settings from the current configuration's keys and the QR scanner
 * settings, and cuts a scanned text down to its station code.
 */
#include "lines/StationInput.h"

#include "shell/AppConfig.h"
#include "ui/Image.h"

namespace lines {

services::SpeechDialogSettings stationSpeechSettings() {
    services::SpeechDialogSettings settings;
    const AppConfig config = AppConfig::current();
    settings.apiKey = config.speechKey;
    settings.secretKey = config.speechSecret;
    return settings;
}

services::QRScannerSettings stationScannerSettings() {
    services::QRScannerSettings settings;
    settings.showsCancelButton = true;
    settings.oneDimensionalMode = false;
    settings.qrReaderOnly = true;
    // The success sound is a file URL into the app's resource folder.
    settings.successSoundURL = "file://" + ui::Resources::folder() + "/beep-beep.caf";
    return settings;
}

// find returns npos when there is no ';', and substr then keeps the whole text; "A1;x" gives "A1".
std::string stationCodeOf(const std::string& scanned) { return scanned.substr(0, scanned.find(';')); }

}  // namespace lines
