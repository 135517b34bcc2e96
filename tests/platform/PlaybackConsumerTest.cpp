// The device side of the engine when the ring runs dry: the last sample
// fades out, the output holds silence with the playhead where the sound
// stopped, and the sound fades in again when blocks come back. Live, a play
// is heard only once the feeder has rendered its first blocks.

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/EngineShared.h"
#include "platform/audio/Feeder.h"
#include "platform/audio/FeederInbox.h"
#include "platform/audio/PlaybackConsumer.h"
#include "platform/audio/SongBuffer.h"

namespace {

using namespace platform::audio;

constexpr int kFade = PlaybackConsumer::kFadeFrames;

void pushBlock(EngineShared& shared, double position, float left, float right, bool end = false) {
    AudioBlock* block = shared.ring.BeginWrite();
    ASSERT_NE(block, nullptr);
    block->info = BlockInfo{};
    block->info.epoch = shared.epoch.load();
    block->info.frames = kBlockFrames;
    block->info.position = position;
    block->info.unfolded = position;
    block->info.step = 1.0;
    block->info.end = end;
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        block->samples[2 * i] = left;
        block->samples[2 * i + 1] = right;
    }
    shared.ring.CommitWrite();
}

std::vector<float> consume(PlaybackConsumer& consumer, std::size_t frames) {
    std::vector<float> out(2 * frames, -9.0f);
    consumer.Consume(out.data(), frames, 0);
    return out;
}

TEST(PlaybackConsumer, ARingRunningDryFadesOutHoldsAndFadesBackIn) {
    EngineShared shared(4);
    PlaybackConsumer consumer(shared);
    pushBlock(shared, 0, 0.5f, -0.5f);

    // One block, then 300 frames with the ring dry.
    const std::size_t dry = 300;
    std::vector<float> out = consume(consumer, kBlockFrames + dry);
    struct Frame {
        const char* what;
        std::size_t frame;
        float left;
    };
    const Frame played[] = {
        {"fade in: first frame", 0, 0.5f / kFade},
        {"fade in: halfway", kFade / 2 - 1, 0.25f},
        {"full level", kFade - 1, 0.5f},
        {"last frame of the block", kBlockFrames - 1, 0.5f},
        {"fade out: first dry frame", kBlockFrames, 0.5f * (kFade - 1) / kFade},
        {"fade out: halfway", kBlockFrames + kFade / 2 - 1, 0.25f},
        {"silent at the fade's end", kBlockFrames + kFade - 1, 0.0f},
        {"held silent", kBlockFrames + dry - 1, 0.0f},
    };
    for (const Frame& f : played) {
        EXPECT_NEAR(out[2 * f.frame], f.left, 1e-6) << f.what;
        EXPECT_NEAR(out[2 * f.frame + 1], -f.left, 1e-6) << f.what;
    }
    for (std::size_t i = 1; i < kFade; ++i)
        EXPECT_GT(out[2 * (kBlockFrames + i - 1)], out[2 * (kBlockFrames + i)]) << "no step";

    // While dry the playhead stays where the sound stopped.
    Playhead held = shared.playhead.Read();
    EXPECT_EQ(held.epoch, 1u);
    EXPECT_DOUBLE_EQ(held.position, double(kBlockFrames));
    EXPECT_EQ(held.framesPlayed, kBlockFrames);
    consume(consumer, 100);
    EXPECT_DOUBLE_EQ(shared.playhead.Read().position, double(kBlockFrames));

    // The sound comes back: it fades in from silence, not at full level.
    pushBlock(shared, kBlockFrames, 0.25f, 0.25f);
    out = consume(consumer, kBlockFrames);
    EXPECT_NEAR(out[0], 0.25f / kFade, 1e-6);
    EXPECT_NEAR(out[2 * (kFade - 1)], 0.25f, 1e-6);
    EXPECT_NEAR(out[2 * (kBlockFrames - 1)], 0.25f, 1e-6);
    EXPECT_DOUBLE_EQ(shared.playhead.Read().position, 2.0 * kBlockFrames);
    EXPECT_EQ(shared.playhead.Read().framesPlayed, 2 * kBlockFrames);
}

TEST(PlaybackConsumer, OnlyABufferThatFindsABegunPlayDryIsAnUnderrun) {
    EngineShared shared(4);
    PlaybackConsumer consumer(shared);
    auto underruns = [&] { return shared.underruns.load(); };
    consume(consumer, 100);
    EXPECT_EQ(underruns(), 0u) << "nothing of the play heard yet";

    pushBlock(shared, 0, 0.5f, 0.5f);
    consume(consumer, kBlockFrames);
    EXPECT_EQ(underruns(), 0u) << "the block filled the buffer";
    consume(consumer, 100);
    consume(consumer, 100);
    EXPECT_EQ(underruns(), 2u) << "each buffer the ring left dry";

    // The song's last block: what follows is its end, not an underrun.
    pushBlock(shared, kBlockFrames, 0.5f, 0.5f, true);
    consume(consumer, kBlockFrames + 100);
    consume(consumer, 100);
    EXPECT_EQ(underruns(), 2u);
}

TEST(PlaybackConsumer, LiveAPlayIsHeardOnceItsFirstBlocksAreAllRendered) {
    EngineShared shared(16);
    FeederInbox inbox;
    Feeder feeder(shared, inbox, false);
    PlaybackConsumer consumer(shared, &feeder);
    auto song = std::make_shared<SongBuffer>();
    const std::vector<float> second(2 * 44100, 0.5f);
    ASSERT_TRUE(song->Append(second.data(), 44100));
    song->MarkComplete();
    PlayRequest request;
    request.epoch = 1;
    request.running = true;
    request.song = song;
    request.quality = 0;
    inbox.Post(request);
    shared.epoch.store(1);

    // The feeder has rendered one block of the play so far; a device asking
    // for two would run dry after it.
    pushBlock(shared, 0, 0.5f, 0.5f);
    std::vector<float> out = consume(consumer, 2 * kBlockFrames);
    EXPECT_EQ(out[0], 0.0f) << "not heard yet";
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_EQ(shared.underruns.load(), 0u);

    ASSERT_EQ(feeder.Serve(4), Feeder::Status::Filled);  // the first blocks, then lent
    out = consume(consumer, 16 * kBlockFrames);
    EXPECT_EQ(out[2 * kFade], 0.5f) << "heard at full level after the fade-in";
    EXPECT_NE(out.back(), 0.0f) << "the rest rendered as the device asks for it";
    EXPECT_EQ(shared.underruns.load(), 0u);
}

}  // namespace
