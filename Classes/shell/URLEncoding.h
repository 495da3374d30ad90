#pragma once

// Percent-escaping of query values. Server operations take their values as
// UTF-8 text in the query of a GET URL; names and free text typed by the
// rider must be escaped before they are put there, identifiers go in as
// they are.

#include <optional>
#include <string>
#include <string_view>

// Every byte of the text's UTF-8 form except the ASCII letters, digits and
// "-._~" becomes "%" and two upper-case hexadecimal digits, so that
// "!*'();:@&=+$,/?%#[]" and spaces are escaped too. Escaping twice escapes
// the "%" signs of the first pass.
std::string URLEncodedString(std::string_view text);

// Replaces every "%XX" escape (either case of hex digit) by its byte; "+"
// stays "+". Nothing when an escape is malformed or when the resulting bytes
// are not valid UTF-8.
std::optional<std::string> URLDecodedString(std::string_view text);
