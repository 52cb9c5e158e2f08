// Fixed-point number fields "####.##", "#####.##" and "######.##": every number the program shows.
#pragma once

#include <string>

namespace cw {

// A field of intDigits "#" before the point and two after it.
enum class NumberField { Four = 4, Five = 5, Six = 6 };

constexpr int fieldIntDigits(NumberField f) { return static_cast<int>(f); }
constexpr int kFieldDecimals = 2;
constexpr int fieldWidth(NumberField f) { return fieldIntDigits(f) + 1 + kFieldDecimals; }

// The field text of value: padded on the left to the field width when it fits, otherwise "%"
// followed by the whole text (exponent form from a magnitude of 10^17). Infinite and NaN values
// give "INF", "-INF" or "NAN", padded on the right to the field width.
std::string formatNumberField(NumberField field, double value);

}  // namespace cw
