#pragma once
// What the tempo and pitch labels show for the player state: the tempo and
// the pitch as the player applies them, whatever a file put into the state.
// Plain text; any thread.

#include <cstdint>
#include <string>

// The tempo as played: its magnitude held to 20 % .. 200 % (not a number
// counts as the slowest).
double playedTempo(double tempo);
// The pitch as played, in cents: held to -2400 .. 2400.
std::int32_t playedPitch(std::int64_t cents);

// The tempo label's text: percent with at most two decimals and no trailing
// zeros, whatever the locale ("90%" for 0.8999999999999999).
std::string tempoLabelText(double tempo);

// The two pitch labels for a pitch in cents: whole semitones and the cents
// beyond them, both with the sign of the whole pitch ("-2" and "-50" for
// -250; "0" for a part that is 0).
struct PitchLabelTexts {
    std::string semitones;
    std::string cents;
};
PitchLabelTexts pitchLabelTexts(std::int32_t cents);
