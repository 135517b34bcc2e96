#include "platform/media/Mp3Frames.h"

#include <array>

namespace platform::ffmpeg {

namespace {

// Bit rates in kbit/s by bit-rate index: MPEG-1 layers I, II, III, then
// MPEG-2 and 2.5 layer I, and layers II and III.
constexpr std::array<std::array<int, 15>, 5> kBitRates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
// Sample rates by rate index for MPEG-1; MPEG-2 has half of each, MPEG-2.5 a
// quarter.
constexpr std::array<int, 3> kRates = {44100, 48000, 32000};

enum Version { kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3 };

}  // namespace

std::optional<MpegAudioFrame> ReadMpegAudioHeader(const std::uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;  // no frame sync
    const int version = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int rateBits = (b[2] >> 4) & 15;
    const int frequencyBits = (b[2] >> 2) & 3;
    const int padding = (b[2] >> 1) & 1;
    if (version == 1 || layerBits == 0 || rateBits == 0 || rateBits == 15 || frequencyBits == 3 ||
        (b[3] & 3) == 2) {
        return std::nullopt;  // reserved values, or the free format
    }
    MpegAudioFrame frame;
    frame.layer = 4 - layerBits;
    const bool mpeg1 = version == kMpeg1;
    const int table = mpeg1 ? frame.layer - 1 : (frame.layer == 1 ? 3 : 4);
    const int kbits =
        kBitRates[static_cast<std::size_t>(table)][static_cast<std::size_t>(rateBits)];
    frame.rate = kRates[static_cast<std::size_t>(frequencyBits)] >>
                 (version == kMpeg1 ? 0 : (version == kMpeg2 ? 1 : 2));
    switch (frame.layer) {
        case 1:
            frame.samples = 384;
            frame.bytes = (12000 * kbits / frame.rate + padding) * 4;
            break;
        case 2:
            frame.samples = 1152;
            frame.bytes = 144000 * kbits / frame.rate + padding;
            break;
        default:
            frame.samples = mpeg1 ? 1152 : 576;
            frame.bytes = (mpeg1 ? 144000 : 72000) * kbits / frame.rate + padding;
            break;
    }
    return frame;
}

}  // namespace platform::ffmpeg
