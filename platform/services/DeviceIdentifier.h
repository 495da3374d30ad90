#pragma once

// A persistent anonymous identifier of this installation:
// a random version-4 UUID in upper case ("9F1C4E2A-…"), made once and kept
// in the file "DeviceIdentifier" of the app's library folder, so that every
// later call and every later run gives the same one. A file that is missing,
// unreadable or does not hold such a UUID gets a new identifier (logged,
// without the identifier). When the file cannot be written the new
// identifier still holds for the rest of the run. Safe from any thread.

#include <string>

namespace services {

class DeviceIdentifier {
public:
    static std::string value();
    // The file that keeps it, in the current library folder.
    static std::string path();
    // True for a version-4 UUID text of either case.
    static bool isValid(const std::string& text);

    // The form the operator's feedback service takes: 40 lower-case
    // hexadecimal digits (160 bits from the system's random source, derived
    // from nothing of the machine or its network), kept in the file
    // "DeviceCode" of the library folder under the same rules as the UUID.
    // It is the only key to this installation's messages: never log it.
    static std::string hexCode();
    static std::string hexCodePath();
    // True for exactly 40 lower-case hexadecimal digits.
    static bool isValidHexCode(const std::string& text);
};

}  // namespace services
