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

std::optional<int> topFor(std::string_view type, double speed, int semitones, int cents) {
    auto top = [](double d, int base) { return static_cast<int>(std::floor(d * 1.23)) + base; };
    if (type == "speed") {
        // The position made whole by dropping its fraction.
        const double d = std::trunc(100 - ((speed * 100 - 20) / 180) * 100);
        return clampTop(top(d, 2));
    }
    if (type == "semi") {
        const double d = 100 - std::ceil(((semitones + 24) / 48.0) * 100);
        return clampTop(top(d, 2));
    }
    if (type == "cent") {
        int t;
        if (semitones == 0)
            t = top(100 - std::ceil(((cents + 99) / 198.0) * 100), 3);
        else if (semitones > 0)
            t = top(100 - std::ceil((cents / 100.0) * 100), 2);
        else
            t = top(100 - std::ceil((-cents / 100.0) * 100), 2);
        if (t == 3) t = 2;
        return clampTop(t);
    }
    return std::nullopt;
}

}  // namespace slidermap
