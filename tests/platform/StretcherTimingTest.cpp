// The stretcher timings kept: ratios that sound alike share one measurement,
// the live feeder takes the nearest known timing instead of waiting for a
// measurement, and the kept measurements stay bounded. The bookkeeping is
// tried on tables of their own with a measurer that costs nothing; the
// program's table measures real stretchers.
//
// The program's table is kept for the whole test program: its test uses
// ratios of its own, far from the usual ones.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/StretcherTiming.h"
#include "platform/threads/ThreadPriority.h"

namespace {

using namespace platform::audio;

constexpr int kCheapest = 0;  // the quality whose measurements cost least

double Cents(double cents) { return std::exp2(cents / 1200.0); }

void ExpectSame(const StretcherTiming& a, const StretcherTiming& b) {
    EXPECT_EQ(a.startOffset, b.startOffset);
    EXPECT_EQ(a.settledLag, b.settledLag);
}

// Counts its measurements; each timing tells the ratios it was measured at:
// the start offset the quality plus the tempo, the lag the pitch in cents.
class CountingTable {
  public:
    CountingTable()
        : table([this](int quality, double tempo, double pitchScale) {
              ++measured;
              return StretcherTiming{.startOffset = quality + tempo,
                                     .settledLag = 1200.0 * std::log2(pitchScale)};
          }) {}

    std::atomic<int> measured{0};
    StretcherTimingTable table;
};

TEST(StretcherTiming, RatiosWithinAThousandthOfTempoAndACentOfPitchShareAMeasurement) {
    CountingTable counting;
    StretcherTimingTable& table = counting.table;
    const StretcherTiming known = table.Now(kCheapest, 0.7312, Cents(-713.2));
    EXPECT_EQ(known.startOffset, 0.731) << "measured at the tempo rounded to a thousandth";
    EXPECT_NEAR(known.settledLag, -713, 1e-9) << "and at the pitch rounded to a cent";
    struct Case {
        const char* name;
        int quality = kCheapest;
        double tempo;
        double cents;
    };
    for (const Case& c : {
             Case{.name = "the same", .tempo = 0.7312, .cents = -713.2},
             Case{.name = "tempo 0.4 thousandths higher", .tempo = 0.7314, .cents = -713},
             Case{.name = "tempo 0.4 thousandths lower", .tempo = 0.7306, .cents = -713},
             Case{.name = "pitch 0.4 cent higher", .tempo = 0.731, .cents = -712.6},
             Case{.name = "both", .tempo = 0.7314, .cents = -713.4},
             Case{.name = "a quality of the same tier",
             .quality = 31,
             .tempo = 0.731,
             .cents = -713},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<StretcherTiming> soon = table.Soon(c.quality, c.tempo, Cents(c.cents));
        ASSERT_TRUE(soon) << "known without a measurement of its own";
        ExpectSame(*soon, known);
        ExpectSame(table.Now(c.quality, c.tempo, Cents(c.cents)), known);
    }
    EXPECT_EQ(counting.measured, 1);
    EXPECT_FALSE(table.SoonWithoutWaiting(kCheapest, 0.733, Cents(-713)))
        << "two thousandths apart";
    EXPECT_FALSE(table.SoonWithoutWaiting(kCheapest, 0.731, Cents(-711))) << "two cents apart";
    EXPECT_FALSE(table.SoonWithoutWaiting(127, 0.731, Cents(-713))) << "the next tier";
    EXPECT_EQ(counting.measured, 1) << "the device callback's look-up starts no worker";
}

// Waits for the worker's measurement of these ratios (measurements cost
// nothing here; the limit only ends a failing test).
std::optional<StretcherTiming> MeasuredSoon(StretcherTimingTable& table, double tempo,
                                            double cents) {
    std::optional<StretcherTiming> timing;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(timing = table.Soon(kCheapest, tempo, Cents(cents))) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return timing;
}

TEST(StretcherTiming, TheLiveFeederTakesTheNearestKnownTimingWhileTheExactOneIsMeasured) {
    CountingTable counting;
    StretcherTimingTable& table = counting.table;
    const double tempo = 1.371;
    // The first of its tier is measured at once.
    const StretcherTiming neighbour = table.Nearest(kCheapest, tempo, Cents(1137));
    EXPECT_NEAR(neighbour.settledLag, 1137, 1e-9);
    EXPECT_EQ(counting.measured, 1);
    (void)table.Now(kCheapest, tempo, Cents(1237));
    (void)table.Now(127, tempo, Cents(1177));  // another tier: never the nearest
    // 40 cents from the neighbour, 60 from the farther one, not measured yet.
    ExpectSame(table.Nearest(kCheapest, tempo, Cents(1177)), neighbour);
    // Tempo counts in cents too: 1.4 is about 36 cents above 1.371.
    ExpectSame(table.Nearest(kCheapest, 1.4, Cents(1137)), neighbour);

    // The exact one comes from the worker meanwhile.
    const std::optional<StretcherTiming> exact = MeasuredSoon(table, tempo, 1177);
    ASSERT_TRUE(exact) << "measured in the background";
    EXPECT_NEAR(exact->settledLag, 1177, 1e-9) << "a measurement of its own";
    ExpectSame(table.Nearest(kCheapest, tempo, Cents(1177)), *exact);
}

TEST(StretcherTiming, TheOldestMeasurementsGiveWayBeyondFiveHundredAndTwelve) {
    constexpr int kKept = 512;
    CountingTable counting;
    StretcherTimingTable& table = counting.table;
    auto tempoOf = [](int i) { return 1.2 + 0.001 * i; };
    for (int i = 0; i < kKept; ++i) (void)table.Now(kCheapest, tempoOf(i), Cents(3));
    EXPECT_TRUE(table.SoonWithoutWaiting(kCheapest, tempoOf(0), Cents(3))) << "all 512 kept";
    // Every new ratio pair measured: the first is let go once 512 newer ones
    // are kept, and no other.
    (void)table.Now(kCheapest, tempoOf(kKept), Cents(3));
    EXPECT_EQ(counting.measured, kKept + 1);
    EXPECT_TRUE(table.SoonWithoutWaiting(kCheapest, tempoOf(kKept), Cents(3))) << "the newest";
    EXPECT_TRUE(table.SoonWithoutWaiting(kCheapest, tempoOf(1), Cents(3))) << "the second";
    EXPECT_FALSE(table.SoonWithoutWaiting(kCheapest, tempoOf(0), Cents(3))) << "the oldest";
    // Asked for again it is measured again, and the next oldest gives way.
    ASSERT_TRUE(MeasuredSoon(table, tempoOf(0), 3));
    EXPECT_EQ(counting.measured, kKept + 2);
    EXPECT_FALSE(table.SoonWithoutWaiting(kCheapest, tempoOf(1), Cents(3)));
}

// The worker is started by whichever thread asks first, often the live
// feeder, whose name and raised priority a new thread would inherit: it
// names itself and runs at the program's priority, so that it is never
// counted among the sound output's threads nor competes with them. (The
// feeder's priority is raised only where the system allows it, as it does
// root; elsewhere the priority is the same either way.)
TEST(StretcherTiming, TheWorkerTakesNeitherTheNameNorThePriorityOfTheThreadThatStartedIt) {
    struct Seen {
        std::string name;
        int nice = 0;
    };
    std::mutex mutex;
    std::optional<Seen> seen;
    StretcherTimingTable table([&](int, double, double) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(mutex);
        seen =
            Seen{.name = name, .nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()))};
        return StretcherTiming{};
    });
    std::thread feeder([&] {
        pthread_setname_np(pthread_self(), "feeder");
        platform::RaiseCurrentThreadPriority();
        (void)table.Soon(kCheapest, 0.913, Cents(17));
    });
    feeder.join();
    ASSERT_TRUE(MeasuredSoon(table, 0.913, 17)) << "measured in the background";
    std::lock_guard lock(mutex);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "stretch timing");
    EXPECT_EQ(seen->nice, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid())));
}

// The program's own table, on real stretchers: two pitches a semitone apart
// settle to different lags, and each measurement is kept.
TEST(StretcherTiming, TheProgramsTableMeasuresRealStretchersAndKeepsThem) {
    const StretcherTiming lower = TimingNow(kCheapest, 1.371, Cents(1137));
    const StretcherTiming higher = TimingNow(kCheapest, 1.371, Cents(1237));
    EXPECT_NE(lower.settledLag, higher.settledLag);
    const std::optional<StretcherTiming> kept = TimingSoon(kCheapest, 1.371, Cents(1137));
    ASSERT_TRUE(kept);
    ExpectSame(*kept, lower);
    ExpectSame(TimingNearest(kCheapest, 1.371, Cents(1237)), higher);
}

}  // namespace
