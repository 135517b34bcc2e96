// The in-place entry's rules: the value a commit applies, the text the field
// opens with, and what it admits as typed.

#include <gtest/gtest.h>

#include <string>

#include "playback/ValueEntry.h"

namespace {

// Looks up the kind for an entry type name and records a failure naming the type when the lookup
// gives null.
const entry::Kind& kind(const char* type) {
    const entry::Kind* k = entry::kindOf(type);
    EXPECT_NE(k, nullptr) << type;
    return *k;
}

TEST(ValueEntry, KindsByEntryType) {
    struct Case {
        const char* type;
        const char* mask;
    };
    // Each of the three entry types has a limit of 3 characters: speed takes the mask "###", and
    // semi and cents both take "C##".
    for (Case c : {Case{"speed", "###"}, Case{"semi", "C##"}, Case{"cents", "C##"}}) {
        EXPECT_EQ(kind(c.type).mask, c.mask);
        EXPECT_EQ(kind(c.type).limit, 3);
    }
    // The popup slider's "cent" is no entry type.
    EXPECT_EQ(entry::kindOf("cent"), nullptr);
    EXPECT_EQ(entry::kindOf(""), nullptr);
}

TEST(ValueEntry, ACommitReadsTheNumberAndHoldsItToTheRange) {
    struct Case {
        const char* type;
        const char* text;
        int value;
    };
    // committedValue holds the number to each type's range. Speed is held to 20..200 (999 gives
    // 200, 5 gives 20), semi to -24..24 (-30 gives -24), and cents to -99..99 (150 gives 99). Text
    // that is empty, a lone sign or not a number gives 20 for speed and 0 for the pitch types. A
    // leading zero is ignored, so "020" gives 20.
    const Case cases[] = {
        {"speed", "999", 200}, {"speed", "5", 20},    {"speed", "", 20},     {"speed", "85", 85},
        {"semi", "-30", -24},  {"semi", "+3", 3},     {"semi", "", 0},       {"semi", "-", 0},
        {"cents", "150", 99},  {"cents", "-99", -99}, {"cents", "+5", 5},    {"cents", "x", 0},
        {"cents", "-5", -5},   {"semi", "24", 24},    {"speed", "200", 200}, {"speed", "020", 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry::committedValue(kind(c.type), c.text), c.value) << c.type << " " << c.text;
}

TEST(ValueEntry, TheFieldOpensWithTheLabelsValueInItsOwnForm) {
    struct Case {
        const char* type;
        const char* label;
        const char* text;
    };
    // A speed label loses its percent sign and is rounded, so 89.99999999999999% opens as 90. A
    // pitch label opens exactly as shown, sign included. An empty label opens as empty text.
    const Case cases[] = {
        {"speed", "100%", "100"},
        {"speed", "89.99999999999999%", "90"},
        {"speed", "115.00000000000001%", "115"},
        {"speed", "20%", "20"},
        {"speed", "", ""},
        {"semi", "+2", "+2"},
        {"semi", "0", "0"},
        {"semi", "-24", "-24"},
        {"cents", "-50", "-50"},
        {"cents", "+99", "+99"},
        {"cents", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = entry::prefill(kind(c.type), c.label);
        EXPECT_EQ(text, c.text) << c.type << " " << c.label;
        // Whatever prefill produces must also pass admits, so the field never opens with text it
        // would refuse.
        EXPECT_TRUE(entry::admits(kind(c.type), text)) << text;
    }
}

TEST(ValueEntry, OnlyASignOrADigitMayStandFirst) {
    struct Case {
        const char* type;
        const char* text;
        bool admitted;
    };
    // The pitch types admit a sign only in first place, so "5+" and " 5" fail. "-100" fails at
    // four characters. Speed admits no sign at all, and empty text is admitted.
    const Case cases[] = {
        {"semi", "x", false},     {"semi", "+", true},    {"semi", "-1", true},
        {"semi", "5+", false},    {"semi", "12", true},   {"cents", "-99", true},
        {"cents", "-100", false}, {"cents", " 5", false}, {"speed", "+1", false},
        {"speed", "100", true},   {"speed", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry::admits(kind(c.type), c.text), c.admitted) << c.type << " " << c.text;
}

}  // namespace
