// Tempo, semitones and cents: steps, direct values and resets, and the value
// and time labels. The player gets a new value at once, playing or not. All
// on the GUI thread.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/StoredValues.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"
#include "platform/audio/MoviePlayer.h"
#include "platform/media/Movie.h"
#include "playback/LabelTexts.h"

namespace {

constexpr double kTempoStep = 0.05;
constexpr double kSlowest = engine::kSlowestTempo, kFastest = engine::kFastestTempo;
constexpr std::int64_t kCentsPerSemitone = 100;

// After a step: the tempo rounded to whole percents must lie within the
// range, or it becomes the limit it passed. The stored value is otherwise
// kept unrounded, so that the limits stay reachable despite the rounding
// noise of repeated steps.
void holdTempoInRange() {
    const double percent = std::round(Trainer::intSpeed * 100) / 100;
    if (!(percent >= kSlowest)) {
        Trainer::intSpeed = kSlowest;
    } else if (percent > kFastest) {
        Trainer::intSpeed = kFastest;
    }
}

// "+50", "-2" and "0" as whole numbers; anything else reads as 0.
std::int64_t signedNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : 0;
}

}  // namespace

double playedTempo(double tempo) {
    if (std::isnan(tempo)) return kSlowest;
    return std::clamp(std::fabs(tempo), kSlowest, kFastest);
}

std::int32_t playedPitch(std::int64_t cents) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(cents, engine::kPitchRange.lo, engine::kPitchRange.hi));
}

std::string tempoLabelText(double tempo) {
    char buffer[32];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::round(playedTempo(tempo) * 10000) / 100,
                      std::chars_format::fixed, 2);
    if (error != std::errc()) return "100%";
    std::string text(buffer, end);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text + "%";
}

PitchLabelTexts pitchLabelTexts(std::int32_t cents) {
    const bool negative = cents < 0;
    const std::int64_t magnitude = negative ? -std::int64_t{cents} : cents;
    const std::int64_t semitones = magnitude / kCentsPerSemitone;
    const std::int64_t rest = magnitude - semitones * kCentsPerSemitone;
    auto signedText = [negative](std::int64_t part) {
        if (part == 0) return std::string("0");
        return (negative ? "-" : "+") + std::to_string(part);
    };
    return {.semitones = signedText(semitones), .cents = signedText(rest)};
}

void frmMainWindow::applyTempo() {
    const double tempo = playedTempo(Trainer::intSpeed);
    MoviePlayer1->player().SetRate(Trainer::intReverse == 1 ? -tempo : tempo);
}

void frmMainWindow::applyPitch() {
    if (const std::shared_ptr<platform::Movie>& movie = MoviePlayer1->Movie()) {
        movie->SetPitchMBS(playedPitch(Trainer::intPitch));
    }
}

void frmMainWindow::updateScreen() {
    labTempo->SetText(tempoLabelText(Trainer::intSpeed));
    // The labels show the pitch the player applies.
    updatePitch(playedPitch(Trainer::intPitch));
    if (Trainer::intCleared == 1) {
        labSelStart->SetText(Trainer::getTimecode(Trainer::intSelStart));
        labSelEnd->SetText(Trainer::getTimecode(Trainer::intSelEnd));
    } else {
        labSelStart->SetText("--:--:--");
        labSelEnd->SetText("--:--:--");
    }
    labPosition->SetText(Trainer::getTimecode(MoviePlayer1->player().Position()));
}

void frmMainWindow::doMinusSpeed() {
    Trainer::intSpeed -= kTempoStep;
    holdTempoInRange();
    applyTempo();
    updateScreen();
}

void frmMainWindow::doPlusSpeed() {
    Trainer::intSpeed += kTempoStep;
    holdTempoInRange();
    applyTempo();
    updateScreen();
}

void frmMainWindow::doMinusSemi() {
    Trainer::intPitch = playedPitch(std::int64_t{Trainer::intPitch} - kCentsPerSemitone);
    applyPitch();
    updateScreen();
}

void frmMainWindow::doPlusSemi() {
    Trainer::intPitch = playedPitch(std::int64_t{Trainer::intPitch} + kCentsPerSemitone);
    applyPitch();
    updateScreen();
}

void frmMainWindow::doMinusCent() {
    Trainer::intPitch = playedPitch(std::int64_t{Trainer::intPitch} - 1);
    applyPitch();
    updateScreen();
}

void frmMainWindow::doPlusCent() {
    Trainer::intPitch = playedPitch(std::int64_t{Trainer::intPitch} + 1);
    applyPitch();
    updateScreen();
}

void frmMainWindow::setSpeed(int percent) {
    Trainer::intSpeed = static_cast<double>(percent) / 100;
    applyTempo();
    updateScreen();
    storePlaylistSettings();
}

// The cents part comes from the cents label, with the sign of the pitch it
// shows.
void frmMainWindow::setSemi(int semitones) {
    const std::int64_t cents = signedNumber(labCents->Text());
    Trainer::intPitch = playedPitch(std::int64_t{semitones} * kCentsPerSemitone + cents);
    applyPitch();
    updateScreen();
    storePlaylistSettings();
}

// The semitone part comes from the semitone label, with its sign.
void frmMainWindow::setCent(int cents) {
    const std::int64_t semitones = signedNumber(labSemi->Text());
    Trainer::intPitch = playedPitch(semitones * kCentsPerSemitone + cents);
    applyPitch();
    updateScreen();
    storePlaylistSettings();
}

void frmMainWindow::updatePitch(int cents) {
    const PitchLabelTexts texts = pitchLabelTexts(cents);
    labSemi->SetText(texts.semitones);
    labCents->SetText(texts.cents);
}

void frmMainWindow::resetSemi() { setSemi(0); }

void frmMainWindow::resetCent() { setCent(0); }

void frmMainWindow::resetSpeed() {
    Trainer::intSpeed = 1.0;
    applyTempo();
    updateScreen();
}

void frmMainWindow::resetAll() {
    resetCent();
    resetSemi();
    resetSpeed();
}
