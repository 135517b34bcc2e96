#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/Trainer.h"

namespace {

struct TimecodeCase {
    double seconds;
    const char* expected;
};

class TimecodeTest : public ::testing::TestWithParam<TimecodeCase> {};

TEST_P(TimecodeTest, FormatsHoursMinutesSecondsAndFrames) {
    EXPECT_EQ(Trainer::getTimecode(GetParam().seconds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimecodeTest,
    ::testing::Values(TimecodeCase{0, "00:00:00.00"}, TimecodeCase{3661.5, "01:01:01.12"},
                      TimecodeCase{59.999, "00:00:59.24"}, TimecodeCase{3599.96, "00:59:59.24"},
                      // Hours keep only their last two digits.
                      TimecodeCase{100 * 3600.0, "00:00:00.00"},
                      TimecodeCase{101 * 3600.0 + 0.5, "01:00:00.12"},
                      // The fraction is floored in double precision without correction.
                      TimecodeCase{12.12, "00:00:12.02"}, TimecodeCase{0.28, "00:00:00.07"},
                      TimecodeCase{1.04, "00:00:01.01"},
                      // Negative values go through the same floors.
                      TimecodeCase{-0.5, "-1:59:59.12"},
                      // Whole seconds always show frame 00.
                      TimecodeCase{62, "00:01:02.00"}, TimecodeCase{62.17, "00:01:02.04"},
                      // Every double gives a time code: the fields of values far
                      // out are those of their exact whole number.
                      TimecodeCase{9007199254740991.0, "83:36:31.00"},
                      TimecodeCase{9007199254740992.0, "83:36:32.00"},
                      TimecodeCase{1e17, "77:46:40.00"}, TimecodeCase{1e300, "05:36:00.00"},
                      TimecodeCase{2e300, "11:12:00.00"}, TimecodeCase{-1e300, "06:24:00.00"},
                      TimecodeCase{-9007199254740992.0, "84:23:28.00"},
                      TimecodeCase{std::numeric_limits<double>::infinity(), "38:26:08.00"},
                      TimecodeCase{-std::numeric_limits<double>::infinity(), "39:33:52.00"},
                      TimecodeCase{std::numeric_limits<double>::quiet_NaN(), "00:00:00.00"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
