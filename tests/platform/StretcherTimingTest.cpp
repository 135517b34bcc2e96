// The stretcher timings kept for the program: ratios that sound alike share
// one measurement, the live feeder takes the nearest known timing instead of
// waiting for a measurement, and the kept measurements stay bounded.
//
// The measurements are kept for the whole test program: each test uses
// ratios of its own, far from the usual ones.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "platform/audio/StretcherTiming.h"

namespace {

using namespace platform::audio;

constexpr int kCheapest = 0;  // the quality whose measurements cost least

double Cents(double cents) { return std::exp2(cents / 1200.0); }

void ExpectSame(const StretcherTiming& a, const StretcherTiming& b) {
    EXPECT_EQ(a.startOffset, b.startOffset);
    EXPECT_EQ(a.settledLag, b.settledLag);
}

TEST(StretcherTiming, RatiosWithinAThousandthOfTempoAndACentOfPitchShareAMeasurement) {
    const StretcherTiming known = TimingNow(kCheapest, 0.731, Cents(-713));
    struct Case {
        const char* name;
        double tempo;
        double cents;
    } close[] = {
        {"the same", 0.731, -713},
        {"tempo 0.4 thousandths higher", 0.7314, -713},
        {"tempo 0.4 thousandths lower", 0.7306, -713},
        {"pitch 0.4 cent higher", 0.731, -712.6},
        {"both", 0.7314, -713.4},
    };
    for (const Case& c : close) {
        SCOPED_TRACE(c.name);
        const std::optional<StretcherTiming> soon = TimingSoon(kCheapest, c.tempo, Cents(c.cents));
        ASSERT_TRUE(soon) << "known without a measurement of its own";
        ExpectSame(*soon, known);
    }
    EXPECT_FALSE(TimingSoon(kCheapest, 0.733, Cents(-713))) << "two thousandths apart";
}

TEST(StretcherTiming, TheLiveFeederTakesTheNearestKnownTimingWhileTheExactOneIsMeasured) {
    const double tempo = 1.371;
    const StretcherTiming neighbour = TimingNow(kCheapest, tempo, Cents(1137));
    const StretcherTiming farther = TimingNow(kCheapest, tempo, Cents(1237));
    // 40 cents from the neighbour, 60 from the farther one, not measured yet.
    const StretcherTiming nearest = TimingNearest(kCheapest, tempo, Cents(1177));
    ExpectSame(nearest, neighbour);

    // The exact one comes from the worker meanwhile.
    std::optional<StretcherTiming> exact;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(exact = TimingSoon(kCheapest, tempo, Cents(1177))) &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(exact) << "measured in the background";
    ExpectSame(TimingNearest(kCheapest, tempo, Cents(1177)), *exact);
    EXPECT_NE(exact->settledLag, neighbour.settledLag) << "a measurement of its own";
    EXPECT_NE(farther.settledLag, neighbour.settledLag);
}

TEST(StretcherTiming, TheOldestMeasurementsGiveWayBeyondFiveHundredAndTwelve) {
    // Every new ratio pair measured: the first is let go once 512 newer
    // ones are kept.
    constexpr int kPairs = 513;
    auto tempoOf = [](int i) { return 1.2 + 0.001 * i; };
    for (int i = 0; i < kPairs; ++i) (void)TimingNow(kCheapest, tempoOf(i), Cents(3));
    EXPECT_TRUE(TimingSoon(kCheapest, tempoOf(kPairs - 1), Cents(3))) << "the newest stays";
    EXPECT_FALSE(TimingSoon(kCheapest, tempoOf(0), Cents(3))) << "the oldest is gone";
}

}  // namespace
