#pragma once

// The voice and QR-code input that the bus query page and the trip page
// share: the speech dialog's settings with the service keys from the
// configuration, the station scanner's settings, and the station code read
// from a scanned text.

#include <string>

#include "services/QRScannerViewController.h"
#include "services/SpeechDialog.h"

namespace lines {

// The dialog at (9, 128), dark red, the configured keys; the rest as the
// settings' defaults (no language understanding, record tones, no tips).
services::SpeechDialogSettings stationSpeechSettings();

// QR reader only, a cancel button, the "beep-beep" sound on a hit.
services::QRScannerSettings stationScannerSettings();

// A station's QR text is its code, then ";" and further fields: the text up
// to its first ";" (the whole text when it holds none).
std::string stationCodeOf(const std::string& scanned);

}  // namespace lines
