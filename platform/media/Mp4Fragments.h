#pragma once
// What a fragmented MP4's fragments claim, held against the file before
// FFmpeg reads them. As FFmpeg reads a fragment's track run it sets aside an
// index entry (some 30 bytes) for every packet the run claims, before it
// reads any of them: a run that claims 67 million packets in a file of a
// kilobyte costs seconds and over half a gigabyte in every reader that
// opens the file, inside a call nothing can cancel. Every packet takes at
// least a byte of the file, so a file whose runs claim more packets than it
// has bytes is damaged, and refused. Private to platform/media. Any thread;
// FragmentsDamage reads a few box headers a fragment, so that a long song's
// file is walked on a worker only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ffmpeg {

// "The file is damaged: " + claimer + " " + claim + " of sound, and the
// file holds " + the file's size + ".": what a reader is told of a file
// whose fragments claim more than it holds.
std::string ClaimBeyondTheFile(std::string_view claimer, std::string_view claim,
                               std::int64_t fileBytes);

// A count of bytes as a reader takes it in: "2048.0 MB", "41 KB".
std::string SizeText(std::int64_t bytes);

// A count of packets, its thousands grouped: "67,000,000 packets".
std::string PacketsText(std::uint64_t packets);

// Why the MP4 at path cannot be read as its fragments claim: the track runs
// FFmpeg would read in it, in every fragment and wherever else they stand
// (see boxes::ReadAsBoxes), claim more packets than the file has bytes.
// Nothing for any other file, whatever box it opens with. Reads the file's
// box headers, not its packets.
std::optional<std::string> FragmentsDamage(const std::filesystem::path& path);

}  // namespace platform::ffmpeg
