// Reading a number or a text out of a typed entry line (code page 437 bytes); nothing is ever refused.
#pragma once

#include <string>
#include <string_view>

namespace cw {

// Whether an entry was read as it was typed, or otherwise: characters after what was read (blanks,
// and code 0, which shows as one, aside), or a number without a digit.
enum class EntryReading { AsTyped, Otherwise };

struct ParsedNumber {
  double value = 0.0;
  bool overflowed = false;  // the entry's number lay beyond the range of a double (value is +-infinity)
  EntryReading reading = EntryReading::AsTyped;
};

// The number at the start of an entry: leading blanks skipped, "&H"/"&B"/"&O"/"&Q"/"&" whole numbers,
// or a decimal with an optional D/E exponent, 18 significant digits, converted to the nearest double.
// No digits at all gives 0.
ParsedNumber parseEntryNumber(std::string_view entry);

// The text field of an entry: leading blanks skipped; a double-quoted text up to the next quote,
// otherwise everything up to the first comma with trailing blanks kept.
std::string parseEntryText(std::string_view entry);
// How parseEntryText reads the entry: otherwise where a quote or a comma shapes the text field.
EntryReading entryTextReading(std::string_view entry);

}  // namespace cw
