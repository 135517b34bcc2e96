/*
 * Holds one table of entry kinds and the rules that use it. kindOf finds a kind by its type text,
 * and the other three functions take that kind to decide the field's opening text, which typed
 * text it admits, and the value a commit applies. A mask starting with 'C' marks a kind as signed.
 */
#include "playback/ValueEntry.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Text.h"

namespace entry {

namespace {

// A limit of 3 leaves room for a sign and two digits, as in "-99".
constexpr Kind kKinds[] = {
    {.type = "speed", .mask = "###", .limit = 3, .low = 20, .high = 200},
    {.type = "semi", .mask = "C##", .limit = 3, .low = -24, .high = 24},
    {.type = "cents", .mask = "C##", .limit = 3, .low = -99, .high = 99},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool signed_(const Kind& kind) { return kind.mask.front() == 'C'; }

}  // namespace

const Kind* kindOf(std::string_view type) {
    for (const Kind& k : kKinds)
        if (k.type == type) return &k;
    return nullptr;
}

std::string prefill(const Kind& kind, std::string_view labelText) {
    if (labelText.empty()) return {};
    double value = platform::Val(labelText);
    if (!signed_(kind)) {
        // The tempo label may carry the rounding noise of repeated steps
        // ("89.99999999999999%"): the field shows the nearest whole percent.
        return platform::Str(int(std::clamp(std::round(value), 0.0, 999.0)));
    }
    // Truncation toward zero keeps the shown whole part, so 2.7 gives "+2".
    int whole = int(std::clamp(std::trunc(value), -99.0, 99.0));
    if (whole > 0) return "+" + platform::Str(whole);
    return platform::Str(whole);
}

bool admits(const Kind& kind, std::string_view text) {
    // The length is checked first, and empty text passes the check.
    if (text.size() > std::size_t(kind.limit)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool sign = text[i] == '+' || text[i] == '-';
        if (!isDigit(text[i]) && !(sign && i == 0 && signed_(kind))) return false;
    }
    return true;
}

std::int32_t committedValue(const Kind& kind, std::string_view text) {
    // The fraction is dropped before the clamp, so a speed of 250.6 commits as 200.
    double value = std::trunc(platform::Val(text));
    if (std::isnan(value)) value = 0;
    return std::int32_t(std::clamp(value, double(kind.low), double(kind.high)));
}

}  // namespace entry
