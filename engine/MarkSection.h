#pragma once
// The section between the marks as Play Marks plays it, shared by the main
// window's mark and transport verbs and the loop driver (all on the GUI
// thread). Marks less than one frame (1/25 s) apart, or a mark that is not
// set (-1), stand for the whole song.

namespace engine {

// One frame of the time code: the step of the mark nudges.
inline constexpr double kFrameSeconds = 0.04;

struct MarkSection {
    double start = 0;  // seconds
    double end = 0;    // seconds
    // The section is the whole song: the player selects all of it, so that
    // its end (with the Stop event) is the song's end wherever the decode
    // finds it.
    bool wholeSong = false;
};

// Whether the mark out lies less than one frame after the mark in (or before
// it). Nudged marks carry rounding noise, so marks one nudge apart count as
// a frame apart.
bool lessThanAFrameApart(double markIn, double markOut);

// A mark moved by whole frames (negative: earlier). A mark on a frame lands
// on a frame, the one its time code then shows, so that repeated nudges
// gather no rounding and the label names the frame that plays; any other
// mark moves by that many 0.04 s.
double nudgedMark(double mark, int frames);

// The section that Play Marks plays for these marks in a song of this
// duration (seconds).
MarkSection playedSection(double markIn, double markOut, double duration);

}  // namespace engine
