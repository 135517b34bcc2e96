/*
 * Makes song files for tests. WriteWav writes a 16-bit PCM WAV file from a callback that gives one
 * sample per frame and channel. TestMusic is such a callback: a repeatable swelling two-tone
 * signal with a little noise. EncodeWithFfmpeg turns a file into another format, and
 * DecodeWithFfmpeg decodes any file back to raw interleaved 16-bit values. Both run the ffmpeg
 * command through a POSIX shell.
 */
#include "tests/support/SongFiles.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/text/Text.h"

namespace testsupport {

namespace {

// Writes v little-endian, as WAV stores every field: 0x1234 goes out as 0x34 then 0x12.
void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
// Writes the low half first, so the four bytes end up in little-endian order.
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Wraps a path in single quotes so the shell takes a path with spaces as one argument.
std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

// Writes the 44-byte header (RIFF chunk, 16-byte fmt chunk, data chunk header), then the samples
// frame by frame with the channels interleaved.
void WriteWav(const std::filesystem::path& path, int rate, int channels, std::int64_t frames,
              const std::function<std::int16_t(std::int64_t, int)>& sample) {
    std::ofstream out(path, std::ios::binary);
    // Each sample takes two bytes: one second of stereo at 44100 Hz is 44100 × 2 × 2 = 176400
    // bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE", the 24-byte fmt chunk and the
    // 8-byte data header make 36, plus the samples. For the second above that is 176436.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The fmt chunk holds format tag 1 (integer PCM), then the channels, the rate, the bytes per
    // second, the bytes per frame and 16 bits per sample.
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int64_t f = 0; f < frames; ++f) {
        // The int16 to uint16 cast keeps the two's-complement bits, so -1 is written as 0xff 0xff.
        for (int c = 0; c < channels; ++c) put16(out, static_cast<std::uint16_t>(sample(f, c)));
    }
}

// At time t it plays 220 Hz on channel 0 and 330 Hz on channel 1, each plus a half-strength 1375
// Hz tone, with noise added, all scaled by a slow swell. The rate only turns the frame number into
// seconds.
std::int16_t TestMusic(std::int64_t frame, int channel, int rate) {
    const double t = static_cast<double>(frame) / rate;
    // The swell moves between 0.3 and 1.0 following |sin(0.9 t)|.
    const double swell = 0.3 + 0.7 * std::fabs(std::sin(t * 0.9));
    const double tone = std::sin(t * 2 * M_PI * (220 + 110 * channel)) +
                        0.5 * std::sin(t * 2 * M_PI * 1375);
    // The noise depends on the frame number alone, so every run and both channels get the same
    // values. For a non-negative product the remainder gives -1000..1000, which becomes ±0.125.
    const double noise = static_cast<double>((frame * 1103515245 + 12345) % 2001 - 1000) / 8000;
    // The largest magnitude is 12000 × 1.0 × (1 + 0.5 + 0.125) = 19500, which fits in int16.
    return static_cast<std::int16_t>(std::lround(12000 * swell * (tone + noise)));
}

// The options are inserted unquoted, so they may carry several arguments. The result is true only
// when ffmpeg exits with 0 and the output file exists.
bool EncodeWithFfmpeg(const std::filesystem::path& in, const std::filesystem::path& out,
                      const std::string& options) {
    // -y overwrites out without asking. Redirecting stdin from /dev/null keeps ffmpeg from reading
    // the test's standard input.
    const std::string command = "ffmpeg -v error -y -i " + quoted(in) + " " + options + " " +
                                quoted(out) + " </dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

// Converts through a temporary raw file at the given channel count and rate. Returns nullopt when
// ffmpeg fails or the raw file cannot be read.
std::optional<std::vector<std::int16_t>> DecodeWithFfmpeg(const std::filesystem::path& file,
                                                          int channels, int rate) {
    // The raw file is the input's name with ".raw" added, so it sits in the same folder.
    const auto raw = std::filesystem::path(file.string() + ".raw");
    const std::string command = "ffmpeg -v error -y -threads 1 -i " + quoted(file) +
                                " -f s16le -ac " + std::to_string(channels) + " -ar " +
                                std::to_string(rate) + " " + quoted(raw) + " </dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    auto bytes = platform::ReadWholeFile(raw);
    // The raw file is removed before the read result is checked, so a failed read leaves no file
    // behind either.
    std::filesystem::remove(raw);
    if (!bytes) return std::nullopt;
    // Each value takes two bytes; an odd trailing byte is dropped.
    std::vector<std::int16_t> values(bytes->size() / 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto lo = static_cast<unsigned char>((*bytes)[2 * i]);
        const auto hi = static_cast<unsigned char>((*bytes)[2 * i + 1]);
        // Joins little-endian pairs: 0x34, 0x12 give 0x1234 = 4660, and 0xff, 0xff give -1.
        values[i] = static_cast<std::int16_t>(lo | (hi << 8));
    }
    return values;
}

}  // namespace testsupport
