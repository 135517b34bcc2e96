#include "windows/SliderMapping.h"

#include <algorithm>
#include <cmath>

namespace slidermap {

int clampTop(int t) { return std::clamp(t, kTopMost, kBottomMost); }

int percentAt(int top) { return 100 - static_cast<int>(std::floor((top - 2) / 123.0 * 100)); }

std::optional<int> valueAt(std::string_view type, int top, int semitones) {
    const double p = percentAt(top);
    if (type == "speed") {
        int v = static_cast<int>(std::floor(p * 0.36)) * 5 + 20;
        if (v > 200) v = 200;
        if (v < 22) v = 20;
        return v;
    }
    if (type == "semi") return static_cast<int>(std::floor(p * 0.48)) - 24;
    if (type == "cent") {
        if (semitones == 0) return static_cast<int>(std::floor(p * 1.98)) - 99;
        if (semitones > 0) return static_cast<int>(std::floor(p * 0.99));
        return static_cast<int>(std::floor(p * -0.99));
    }
    return std::nullopt;
}

namespace {
// The smallest whole number not below a / b (b > 0), exactly.
int ceilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }
}  // namespace

std::optional<int> topFor(std::string_view type, double speed, int semitones, int cents) {
    auto top = [](double d, int base) { return static_cast<int>(std::floor(d * 1.23)) + base; };
    if (type == "speed") {
        // The position made whole by dropping its fraction.
        const double d = std::trunc(100 - ((speed * 100 - 20) / 180) * 100);
        return clampTop(top(d, 2));
    }
    // Ceil of a whole-number ratio in whole numbers: in Doubles 56 / 100 * 100
    // comes out above 56 and its Ceil one too far.
    if (type == "semi") {
        const double d = 100 - ceilDiv((semitones + 24) * 100, 48);
        return clampTop(top(d, 2));
    }
    if (type == "cent") {
        int t;
        if (semitones == 0)
            t = top(100 - ceilDiv((cents + 99) * 100, 198), 3);
        else if (semitones > 0)
            t = top(100 - cents, 2);
        else
            t = top(100 + cents, 2);
        if (t == 3) t = 2;
        return clampTop(t);
    }
    return std::nullopt;
}

}  // namespace slidermap
