#pragma once
// A song player that only keeps its position: what the waveform strip moves.

#include <vector>

#include "engine/SongPlayerPosition.h"

namespace testsupport {

class FakeSongPlayer : public wave::SongPlayerPosition {
  public:
    bool hasMovie = true;
    double duration = 100.0;
    double position = 0.0;
    std::vector<double> seeks;  // every position written

    bool HasMovie() const override { return hasMovie; }
    double Duration() const override { return duration; }
    double Position() const override { return position; }
    void SetPosition(double seconds) override {
        position = seconds;
        seeks.push_back(seconds);
    }
};

}  // namespace testsupport
