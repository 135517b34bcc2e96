#pragma once
// Songs and movies made on the spot for tests and benchmarks: generated tones
// written as WAV, or encoded with FFmpeg's own encoders into the common song
// and movie formats. Every function throws std::runtime_error when it cannot
// make the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A sine tone of toneHz as interleaved 16-bit frames, the same on every
// channel, at amplitude (0..1) of full scale.
std::vector<std::int16_t> makeTone(double seconds, int channels, int rate, double toneHz,
                                   double amplitude = 0.5);

// Interleaved 16-bit PCM written as a WAV file.
void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int channels, int rate);
// The same, but the header claims claimedFrames frames whatever the file holds.
void writeWavClaiming(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                      int channels, int rate, std::uint32_t claimedFrames);

enum class SongFormat {
    Wav,        // 16-bit PCM in WAV
    Aiff,       // 16-bit PCM in AIFF
    Flac,       // FLAC
    Mp3,        // MP3 (LAME)
    Mp2,        // MPEG audio layer 2 (.mp2)
    Aac,        // AAC in an ADTS stream (.aac)
    M4a,        // AAC in MP4 (.m4a)
    OggVorbis,  // Vorbis in Ogg
    Opus,       // Opus in Ogg (rate must be 48000)
    Matroska,   // FLAC in Matroska (.mka)
    // AAC in a fragmented MP4, as stream recorders write it: an empty movie
    // header, then the packets in fragments, each with its own index.
    FragmentedMp4,
    // H.264 pictures and AAC sound in a fragmented MP4 (.mp4), as screen
    // recorders write it (`-c:v libx264 -c:a aac -movflags
    // frag_keyframe+empty_moov`): a fragment at each key picture, the
    // pictures' runs telling their first picture's flags apart.
    ScreenRecording,
    OpusWebm,  // Opus in WebM (rate must be 48000)
    AviMp3,    // MP3 in AVI
    AviPcm,    // 16-bit PCM in AVI
};

// The usual file-name extension of a format, without the dot ("mp3").
const char* extensionFor(SongFormat format);

struct SongOptions {
    bool coverArt = false;   // attach a small PNG picture (MP3 and M4A)
    bool xingHeader = true;  // MP3: write the frame-count header (without it
                             // players must estimate the duration)
    int bitsPerSample = 16;  // Wav, Aiff and Flac: 16 or 24
    // MP3 without the header: zero bytes after the last frame, which the
    // container's estimate from the bit rate counts as sound (at 128 kbit/s,
    // 16000 bytes a second) and a measurement does not.
    std::size_t trailingZeroBytes = 0;
    int bitRate = 0;               // lossy formats: bits a second (0: 64 kb/s a channel)
    bool variableBitRate = false;  // MP3: LAME's VBR (quality 4) instead of a bit rate
};

// A song of the given length holding a sine tone of toneHz.
void encodeSong(const std::filesystem::path& path, SongFormat format, double seconds, int channels,
                int rate, double toneHz, const SongOptions& options = {});

// A stereo 44.1 kHz WAV song named name in folder, holding a tone of toneHz;
// made by the first call for its name, found by the later ones.
std::filesystem::path toneSong(const std::filesystem::path& folder, const std::string& name,
                               double seconds, double toneHz = 440);

// An MP3 in folder without a frame-count header whose first 4 s are coded at
// 320 kb/s and the rest at 32 kb/s: 16 s, written sparseRepeats times over.
// The container's estimate from the first frames' bit rate is well short of
// the real length (under 6 s of 20 for one repeat); a long one takes a
// while to measure. Made by the first call for its repeats.
std::filesystem::path estimatedShortMp3(const std::filesystem::path& folder, int sparseRepeats = 1);

// A mono song holding the given samples (one a frame).
void encodeSamples(const std::filesystem::path& path, SongFormat format,
                   const std::vector<std::int16_t>& samples, int rate,
                   const SongOptions& options = {});

// A mono 44.1 kHz song of the given format (at its default bit rate) holding
// a 440 Hz tone at 0.4 under white noise at 0.1: FFmpeg's AAC encoder codes
// part of that noise as noise (noise substitution), which its decoder draws
// afresh from where a decoding starts.
void encodeNoisySong(const std::filesystem::path& path, SongFormat format, double seconds);

// A song whose sound is source's packets written times over, one after
// another, in the container that path's name calls for: a long song with a
// long index, made in the time it takes to copy it (nothing is encoded).
// Only source's first sound stream is kept.
// muxerOptions are the muxer's own ("key=value:key=value").
// gapTicks (in the copy's time base) leaves a gap in the times between one
// copy and the next that the sound does not have, as a careless joining of
// files does.
void repeatSong(const std::filesystem::path& source, const std::filesystem::path& path, int times,
                const char* muxerOptions = nullptr, std::int64_t gapTicks = 0);

// The frames the player's decoder gives for the song at path, at the song's
// own rate; -1 when it cannot open it.
std::int64_t DecodedFrames(const std::filesystem::path& path);

// Seconds of sound FFmpeg's own decoding of the file's first sound stream
// gives, as `ffmpeg -i FILE -f null -` decodes it: every sample of every
// frame its decoder gives, the samples its packets tell it to skip and the
// packets its edit handling drops left out, at the stream's rate; -1 when
// it cannot open the file.
double FfmpegDecodedSeconds(const std::filesystem::path& path);

// The muxer options of SongFormat::FragmentedMp4: for sound alone, one
// fragment.
inline constexpr const char* kFragmentedMp4Options = "movflags=frag_keyframe+empty_moov";
// The same in fragments of 2 s, as stream recorders write them.
inline constexpr const char* kShortFragmentsMp4Options =
    "movflags=frag_keyframe+empty_moov:frag_duration=2000000";

// What `ffmpeg [-itsoffset OFFSET] -i SOURCE -c copy PATH` does.
struct CopyOptions {
    double offsetSeconds = 0;  // every packet this much later (an MP4 opens with an empty edit)
    // FFmpeg's name of the container (-f); nothing: the one path's name calls for.
    const char* muxer = nullptr;
    const char* muxerOptions = nullptr;  // the muxer's own ("key=value:key=value")
};

// source's sound copied packet for packet, times kept as the file gives
// them, into the container that path's name calls for.
void copySong(const std::filesystem::path& source, const std::filesystem::path& path,
              const CopyOptions& options = {});

// --- MP4 boxes edited by hand, as other writers (or damage) leave them ------
// Each works on an MP4 as FFmpeg writes it, with one sound track.

// One edit of an MP4 track's edit list: seconds of the movie that play the
// track's media from mediaSeconds on (counted from where the sound starts,
// past the encoder's delay that FFmpeg's own edit skips), or an empty edit.
struct Mp4Edit {
    static constexpr double kEmpty = -1;
    double seconds = 0;
    double mediaSeconds = kEmpty;
};

// The sound track's edit list written anew with edits (one added where the
// track has none, as a fragmented MP4's).
void writeEditList(const std::filesystem::path& path, const std::vector<Mp4Edit>& edits);

// count edits of the media, as lossless editors write them when pieces are
// cut out of a song of seconds: the last one keeps the second half of the
// sound, the others each three quarters of an equal part of the first half,
// in order.
std::vector<Mp4Edit> piecesOfTheSound(double seconds, int count);

// Every fragment of a fragmented MP4 decoded seconds later (earlier when
// negative: a fragment cut from a stream may tell a decode time before 0).
void shiftFragmentTimes(const std::filesystem::path& path, double seconds);

// The first packet of the first fragment's first run claims bytes bytes.
void claimFirstPacketBytes(const std::filesystem::path& path, std::uint32_t bytes);

// A file's size as the program tells it in a message: "2048.0 MB", "17 KB".
std::string sizeAsTold(const std::filesystem::path& file);

// Where a track run stands in its fragment: in its track fragment, as
// writers put it, or where FFmpeg's reader reads it all the same.
enum class RunPlace {
    TrackFragment,  // moof > traf > trun
    Fragment,       // moof > trun, after the track fragment
    EditList,       // moof > traf > edts > trun
};

// The first run of the fragment-th fragment (from 0) claims so many packets
// that all the runs of the file together claim packets; it is then moved to
// place.
void claimRunPackets(const std::filesystem::path& path, std::size_t fragment, std::uint32_t packets,
                     RunPlace place = RunPlace::TrackFragment);

// A box of a type no reader knows ("junk", 16 bytes) put before the file's
// first box; FFmpeg takes the file for an MP4 all the same.
void prependUnknownBox(const std::filesystem::path& path);

// A fragment's track header and a run claiming packets put after the boxes
// of the sound's sample description, which FFmpeg reads by the table it
// reads the file by; the movie's fragment defaults go ahead of its tracks,
// so that the header names a track FFmpeg knows by then. For a fragmented
// MP4.
void hideRunInSampleDescription(const std::filesystem::path& path, std::uint32_t packets);

// A cover picture of bytes bytes put into the movie box (as tagging tools
// do), so that the movie header of a fragmented MP4 is that much larger.
void addCoverToMovieHeader(const std::filesystem::path& path, std::size_t bytes);

enum class MovieContainer { Matroska, Mp4 };

// A movie with a generated MPEG-4 picture stream (64 x 48, 25 frames a
// second) and, when withSound, an AAC sound track with a 440 Hz tone.
void encodeMovie(const std::filesystem::path& path, MovieContainer container, double seconds,
                 bool withSound, int channels = 2, int rate = 44100);

}  // namespace testsupport
