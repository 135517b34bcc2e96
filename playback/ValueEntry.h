#pragma once
// The in-place entry's rules by entry type ("speed", "semi", "cents"): the
// field's mask and length limit, the text it opens with, what it admits as
// typed, and the value a commit applies. Plain functions, used on the GUI
// thread by the value labels' handlers.

#include <cstdint>
#include <string>
#include <string_view>

namespace entry {

struct Kind {
    std::string_view type;  // Trainer::strInputType while open
    std::string_view mask;  // the field's input mask
    std::int32_t limit;     // the field's length limit
    std::int32_t low;       // commit range, ends included
    std::int32_t high;
};

// The kind of an entry type; nothing for any other text.
const Kind* kindOf(std::string_view type);

// The text the field opens with for a label's text: the label's value in the
// field's own form (whole percent without "%" for the tempo, a signed whole
// number for semitones and cents), never longer than the field takes. Empty
// for an empty label.
std::string prefill(const Kind& kind, std::string_view labelText);

// Whether the field may hold text as typed: a sign may stand only first, and
// the first character is a sign or a digit.
bool admits(const Kind& kind, std::string_view text);

// The value a commit applies: the number at the start of the text with its
// fraction dropped (0 for no number), held to the kind's range.
std::int32_t committedValue(const Kind& kind, std::string_view text);

}  // namespace entry
