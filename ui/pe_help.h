// The help texts of the PE Info page: one per value, shown for a click on
// the value's caption or on its field. A line break is one carriage return.
#pragma once

#include <array>

namespace kx {

struct PeHelpEntry {
    const char* caption;    // the caption beside the field
    const char* fieldName;  // the field's object name
    const char* text;       // null: the OEP help (as "<-- What is this?" shows it)
};

extern const std::array<PeHelpEntry, 16> kPeHelp;
extern const char* const kOepHelpText;

}  // namespace kx
