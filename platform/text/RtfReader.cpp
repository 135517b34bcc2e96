#include "platform/text/RtfReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

// Where a group's characters go: into the text, into colour table entries (only ';' counts there),
// or nowhere.
enum class Destination { Text, ColorTable, Skip };

enum class Action {
    Paragraph,
    LineBreak,
    Tab,
    Bold,
    Italic,
    Underline,
    UnderlineOff,
    FontSize,
    ForeColor,
    Plain,
    Unicode,
    UnicodeSkipCount,
    Binary,
    Red,
    Green,
    Blue,
    ColorTable,
    SkipDestination,
    Character,
};

struct Keyword {
    std::string_view word;
    Action action;
    char32_t character = 0;  // Action::Character only
};

// Every control word the reader acts on; the rest are ignored.
constexpr std::array kKeywords = {
    Keyword{"par", Action::Paragraph},
    Keyword{"sect", Action::Paragraph},
    Keyword{"page", Action::Paragraph},
    Keyword{"line", Action::LineBreak},
    Keyword{"tab", Action::Tab},
    Keyword{"b", Action::Bold},
    Keyword{"i", Action::Italic},
    Keyword{"ul", Action::Underline},
    Keyword{"uld", Action::Underline},
    Keyword{"uldb", Action::Underline},
    Keyword{"ulw", Action::Underline},
    Keyword{"ulnone", Action::UnderlineOff},
    Keyword{"fs", Action::FontSize},
    Keyword{"cf", Action::ForeColor},
    Keyword{"plain", Action::Plain},
    Keyword{"u", Action::Unicode},
    Keyword{"uc", Action::UnicodeSkipCount},
    Keyword{"bin", Action::Binary},
    Keyword{"red", Action::Red},
    Keyword{"green", Action::Green},
    Keyword{"blue", Action::Blue},
    Keyword{"colortbl", Action::ColorTable},
    Keyword{"fonttbl", Action::SkipDestination},
    Keyword{"stylesheet", Action::SkipDestination},
    Keyword{"info", Action::SkipDestination},
    Keyword{"pict", Action::SkipDestination},
    Keyword{"object", Action::SkipDestination},
    Keyword{"header", Action::SkipDestination},
    Keyword{"headerl", Action::SkipDestination},
    Keyword{"headerr", Action::SkipDestination},
    Keyword{"headerf", Action::SkipDestination},
    Keyword{"footer", Action::SkipDestination},
    Keyword{"footerl", Action::SkipDestination},
    Keyword{"footerr", Action::SkipDestination},
    Keyword{"footerf", Action::SkipDestination},
    Keyword{"footnote", Action::SkipDestination},
    Keyword{"listtable", Action::SkipDestination},
    Keyword{"listoverridetable", Action::SkipDestination},
    Keyword{"revtbl", Action::SkipDestination},
    Keyword{"rsidtbl", Action::SkipDestination},
    Keyword{"filetbl", Action::SkipDestination},
    Keyword{"fldinst", Action::SkipDestination},
    Keyword{"xmlnstbl", Action::SkipDestination},
    Keyword{"generator", Action::SkipDestination},
    Keyword{"emdash", Action::Character, 0x2014},
    Keyword{"endash", Action::Character, 0x2013},
    Keyword{"bullet", Action::Character, 0x2022},
    Keyword{"lquote", Action::Character, 0x2018},
    Keyword{"rquote", Action::Character, 0x2019},
    Keyword{"ldblquote", Action::Character, 0x201C},
    Keyword{"rdblquote", Action::Character, 0x201D},
    Keyword{"emspace", Action::Character, 0x2003},
    Keyword{"enspace", Action::Character, 0x2002},
    Keyword{"qmspace", Action::Character, 0x2005},
};

// Used when \fs has no parameter or one of 0 or less; \fs sizes are capped at kLargestPointSize.
constexpr double kDefaultPointSize = 12;
constexpr double kLargestPointSize = 144;
constexpr size_t kMaxDepth = 256;      // deeper groups share the innermost state
constexpr size_t kMaxWordLength = 32;  // longer control words are read but never known
// Parameters are clamped to this while their digits are read, so a long run of digits cannot
// overflow; \fs99999999999 still ends at 144 points.
constexpr long kMaxParameter = 1'000'000'000;

struct GroupState {
    TextStyle style;
    Destination destination = Destination::Text;
    int unicodeSkipCount = 1;  // characters that stand in for each \uN
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1 for anything that is no hex digit, which ends a \' escape.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
  public:
    // The output always has a last paragraph to append to.
    explicit Parser(std::string_view in) : in_(in) { out_.paragraphs.emplace_back(); }

    StyledText run() {
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            switch (c) {
                case '{':
                    openGroup();
                    break;
                case '}':
                    closeGroup();
                    break;
                case '\\':
                    escape();
                    break;
                case '\r':
                case '\n':
                    break;  // line ends in RTF source carry no meaning
                default:
                    rawCharacter(static_cast<unsigned char>(c));
                    break;
            }
        }
        flushSurrogate();
        // Only the last paragraph is dropped when it has no runs, as after a closing \par; empty
        // paragraphs between others stay as blank lines.
        if (!out_.paragraphs.empty() && out_.paragraphs.back().runs.empty())
            out_.paragraphs.pop_back();
        return std::move(out_);
    }

  private:
    // ---- groups

    void openGroup() {
        pendingSkip_ = 0;
        if (stack_.size() >= kMaxDepth) {
            // Past kMaxDepth nothing is saved: the matching '}' only lowers this count, so style
            // changes made that deep are not undone.
            ++overflowDepth_;
            return;
        }
        stack_.push_back(state_);
    }

    void closeGroup() {
        pendingSkip_ = 0;
        if (overflowDepth_ > 0) {
            --overflowDepth_;
            return;
        }
        if (stack_.empty()) return;  // a stray closing brace
        // An entry without its final ';' is kept when the table's group closes.
        if (state_.destination == Destination::ColorTable) finishColorTable();
        state_ = stack_.back();
        stack_.pop_back();
    }

    // ---- escapes

    void escape() {
        if (pos_ >= in_.size()) return;  // a lone backslash at the end
        char c = in_[pos_];
        // Letters start a control word; any other character makes a control symbol or, after an
        // apostrophe, a hex escape.
        if (isLetter(c)) {
            controlWord();
        } else {
            ++pos_;
            if (c == '\'') {
                hexEscape();
            } else if (!skipsStandIn()) {
                controlSymbol(c);
            }
        }
    }

    void controlWord() {
        size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        // The parameter and one delimiting space belong to the word even when it is unknown or too
        // long.
        std::optional<long> parameter = readParameter();
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space
        if (word.size() > kMaxWordLength) return;
        const Keyword* keyword = find(word);
        // \bin's data is skipped whatever the destination, and is no stand-in.
        if (keyword && keyword->action == Action::Binary) {
            skipBinary(parameter.value_or(0));
            return;
        }
        if (skipsStandIn() || !keyword) return;
        act(*keyword, parameter);
    }

    std::optional<long> readParameter() {
        size_t start = pos_;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        if (pos_ >= in_.size() || !isDigit(in_[pos_])) {
            pos_ = start;  // a '-' not followed by digits is text
            return std::nullopt;
        }
        long value = 0;
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            value = std::min(kMaxParameter, value * 10 + (in_[pos_] - '0'));
            ++pos_;
        }
        return negative ? -value : value;
    }

    static const Keyword* find(std::string_view word) {
        for (const auto& k : kKeywords)
            if (k.word == word) return &k;
        return nullptr;
    }

    void hexEscape() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_]) >= 0) {
            value = value * 16 + hexValue(in_[pos_++]);
            ++digits;
        }
        if (digits < 2) return;  // truncated: nothing to show
        if (skipsStandIn()) return;
        // The byte is mapped through Windows-1252, as bytes of 0x80 and above in plain text are.
        character(FromCp1252(static_cast<unsigned char>(value)));
    }

    void controlSymbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                character(static_cast<unsigned char>(c));
                break;
            case '~':
                character(0x00A0);
                break;
            case '_':
                character(0x2011);
                break;
            case '*':
                // \* marks the rest of the current group as skipped whatever control word follows,
                // known or not.
                state_.destination = Destination::Skip;
                break;
            case '\r':
            case '\n':
                // A backslash before a line end is an RTF paragraph break.
                paragraph();
                break;
            default:
                break;  // optional hyphens, index marks and the unknown
        }
    }

    void skipBinary(long count) {
        // Negative or missing counts skip nothing, and the skip stops at the end of the input.
        size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        pos_ += std::min(n, in_.size() - pos_);
    }

    // ---- control word actions

    void act(const Keyword& k, std::optional<long> parameter) {
        // A skipping word takes effect in every destination, including inside the colour table.
        if (k.action == Action::SkipDestination) {
            state_.destination = Destination::Skip;
            return;
        }
        if (state_.destination == Destination::Skip) return;
        // In the colour table only \red, \green and \blue change anything; other words fall
        // through colorComponent.
        if (state_.destination == Destination::ColorTable) {
            colorComponent(k.action, parameter.value_or(0));
            return;
        }
        TextStyle& style = state_.style;
        // Toggles are on without a parameter or with a nonzero one: \b and \b1 set bold, \b0
        // clears it.
        bool on = parameter.value_or(1) != 0;
        switch (k.action) {
            case Action::Paragraph:
                paragraph();
                break;
            case Action::LineBreak:
                character('\n');
                break;
            case Action::Tab:
                character('\t');
                break;
            case Action::Bold:
                style.bold = on;
                break;
            case Action::Italic:
                style.italic = on;
                break;
            case Action::Underline:
                style.underline = on;
                break;
            case Action::UnderlineOff:
                style.underline = false;
                break;
            case Action::FontSize:
                style.pointSize = fontSize(parameter);
                break;
            case Action::ForeColor:
                // An index outside the table gives no colour, as does an automatic entry.
                style.color = tableColor(parameter.value_or(0));
                break;
            case Action::Plain:
                style = TextStyle{};
                break;
            case Action::Unicode:
                if (parameter) unicode(*parameter);
                break;
            case Action::UnicodeSkipCount:
                state_.unicodeSkipCount =
                    static_cast<int>(std::clamp(parameter.value_or(1), 0L, 16L));
                break;
            case Action::ColorTable:
                state_.destination = Destination::ColorTable;
                // A new table replaces any earlier one, so \cf indices refer to the last table
                // read.
                colors_.clear();
                beginColorEntry();
                break;
            case Action::Character:
                character(k.character);
                break;
            default:
                break;
        }
    }

    static double fontSize(std::optional<long> halfPoints) {
        if (!halfPoints || *halfPoints <= 0) return kDefaultPointSize;
        // The parameter is in half points: \fs24 gives 12 points, \fs500 is capped at 144.
        return std::min(kLargestPointSize, static_cast<double>(*halfPoints) / 2.0);
    }

    void unicode(long value) {
        if (value < 0) value += 65536;
        if (value < 0 || value > 0xFFFF) value = 0xFFFD;
        character(static_cast<char32_t>(value));
        pendingSkip_ = state_.unicodeSkipCount;
    }

    // The characters after \uN that stand in for it in older readers.
    bool skipsStandIn() {
        if (pendingSkip_ <= 0) return false;
        --pendingSkip_;
        return true;
    }

    // ---- colour table

    void beginColorEntry() { red_ = green_ = blue_ = -1; }

    void colorComponent(Action action, long value) {
        int v = static_cast<int>(std::clamp(value, 0L, 255L));
        if (action == Action::Red) red_ = v;
        if (action == Action::Green) green_ = v;
        if (action == Action::Blue) blue_ = v;
    }

    // A ';' ends an entry; one without components is the automatic colour.
    void endColorEntry() {
        // An entry with no component, such as the leading ';', is the automatic colour; a missing
        // component counts as 0, so \red255; gives 0xFF0000.
        if (red_ < 0 && green_ < 0 && blue_ < 0) {
            colors_.push_back(std::nullopt);
        } else {
            auto part = [](int c) { return static_cast<std::uint32_t>(std::max(c, 0)); };
            colors_.push_back(part(red_) << 16 | part(green_) << 8 | part(blue_));
        }
        beginColorEntry();
    }

    void finishColorTable() {
        if (red_ >= 0 || green_ >= 0 || blue_ >= 0) endColorEntry();
    }

    std::optional<std::uint32_t> tableColor(long index) const {
        if (index < 0 || static_cast<size_t>(index) >= colors_.size()) return std::nullopt;
        return colors_[static_cast<size_t>(index)];
    }

    // ---- text

    void rawCharacter(unsigned char c) {
        if (skipsStandIn()) return;
        if (state_.destination == Destination::ColorTable) {
            if (c == ';') endColorEntry();
            return;
        }
        if (c == '\t') {
            character('\t');
        } else if (c >= 0x20) {
            character(c < 0x80 ? c : FromCp1252(c));
        }
    }

    void character(char32_t c) {
        if (state_.destination != Destination::Text) return;
        if (c < 0x20 && c != '\t' && c != '\n') return;  // no control characters in the text
        // A high surrogate waits for its low half; an earlier one left alone is first written as
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF) {
            flushSurrogate();
            highSurrogate_ = c;
            return;
        }
        if (c >= 0xDC00 && c <= 0xDFFF && highSurrogate_) {
            c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
            highSurrogate_ = 0;
        }
        // Any high surrogate still held here was not followed by its low half, and becomes U+FFFD
        // before c.
        flushSurrogate();
        std::string utf8;
        AppendUtf8(utf8, c);
        append(utf8);
    }

    // A high surrogate with no low one after it.
    void flushSurrogate() {
        if (!highSurrogate_) return;
        highSurrogate_ = 0;
        std::string utf8;
        AppendUtf8(utf8, 0xFFFD);
        append(utf8);
    }

    void append(const std::string& utf8) {
        auto& runs = out_.paragraphs.back().runs;
        // Text joins the last run while the style is equal, so runs change only where the
        // formatting does.
        if (runs.empty() || !(runs.back().style == state_.style)) {
            runs.push_back(TextRun{utf8, state_.style});
        } else {
            runs.back().text += utf8;
        }
    }

    void paragraph() {
        if (state_.destination != Destination::Text) return;
        flushSurrogate();
        out_.paragraphs.emplace_back();
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<GroupState> stack_;
    GroupState state_;
    size_t overflowDepth_ = 0;
    int pendingSkip_ = 0;
    char32_t highSurrogate_ = 0;
    std::vector<std::optional<std::uint32_t>> colors_;
    // Components of the colour entry being read; -1 when not given.
    int red_ = -1, green_ = -1, blue_ = -1;
    StyledText out_;
};

}  // namespace

// Parses the whole string at once; an empty input gives no paragraphs.
StyledText ReadRtf(std::string_view rtf) { return Parser(rtf).run(); }

}  // namespace platform
