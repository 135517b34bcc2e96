/*
 * Streams 16-bit PCM into an AIFF behind an AtomicFile. The constructor writes a 54-byte header
 * for zero frames, Append converts frames and appends them, and Finish writes the real header over
 * offset 0 before Commit. ok_ latches false on the first failure; after that every call returns
 * false and the file is never committed.
 */
#include "platform/media/AiffWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace platform {

namespace {

// Sizes are 32-bit fields: the sound data must leave room for the header.
constexpr std::uint64_t kHeaderBytes = 54;
// The FORM size field holds 46 plus the data bytes, so this bound keeps every 32-bit size field in
// range.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Writes the most significant byte first and keeps only the value's low-order bytes: 18 with bytes
// 4 gives 00 00 00 12.
void PutBe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The rate as the 80-bit extended float of the COMM chunk.
void PutExtended(std::string& out, int rate) {
    if (rate <= 0) {
        out.append(10, '\0');
        return;
    }
    int exponent = 0;
    std::frexp(static_cast<double>(rate), &exponent);  // rate = m * 2^exponent, m in [0.5, 1)
    // For 44100, frexp gives exponent 16 and the shift puts 0xAC44 at the top bit. The exponent
    // field is 16383 + 15 = 0x400E, so the ten bytes read 40 0E AC 44 00 00 00 00 00 00.
    auto mantissa = static_cast<std::uint64_t>(rate) << (64 - exponent);
    PutBe(out, static_cast<std::uint64_t>(16383 + exponent - 1), 2);
    PutBe(out, mantissa, 8);
}

std::string Header(int channels, int rate, std::uint64_t frames) {
    std::uint64_t dataBytes = frames * static_cast<std::uint64_t>(channels) * 2;
    std::string h;
    h += "FORM";
    PutBe(h, kHeaderBytes - 8 + dataBytes, 4);
    h += "AIFFCOMM";
    PutBe(h, 18, 4);
    PutBe(h, static_cast<std::uint64_t>(channels), 2);
    PutBe(h, frames, 4);
    PutBe(h, 16, 2);
    PutExtended(h, rate);
    h += "SSND";
    PutBe(h, 8 + dataBytes, 4);
    PutBe(h, 0, 4);  // offset
    PutBe(h, 0, 4);  // block size
    return h;
}

}  // namespace

AiffWriter::AiffWriter(const std::filesystem::path& path, int channels, int rate)
    : file_(path), channels_(channels), rate_(rate), ok_(channels > 0 && rate > 0) {
    // A header for no frames yet; Finish writes the real counts over it.
    std::string header = Header(channels_, rate_, 0);
    if (ok_) ok_ = file_.Write(header.data(), header.size());
}

bool AiffWriter::Append(const std::int16_t* samples, std::size_t frames) {
    if (!ok_) return false;
    std::size_t count = frames * static_cast<std::size_t>(channels_);
    if ((frames_ + frames) * static_cast<std::uint64_t>(channels_) * 2 > kMaxDataBytes) {
        return ok_ = false;
    }
    std::vector<unsigned char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The cast keeps the two's-complement bits, so -2 is written as FF FE.
        auto v = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<unsigned char>(v >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(v & 0xff);
    }
    ok_ = file_.Write(bytes.data(), bytes.size());
    // The frame count advances only after a successful write, so Finish counts only the frames
    // that reached the file.
    if (ok_) frames_ += frames;
    return ok_;
}

bool AiffWriter::Finish() {
    std::string header = Header(channels_, rate_, frames_);
    if (ok_) ok_ = file_.WriteAt(0, header.data(), header.size()) && file_.Commit();
    return ok_;
}

}  // namespace platform
