#include "tests/support/LengthOnCue.h"

namespace testsupport {

LengthOnCue::LengthOnCue(std::shared_ptr<platform::Movie> movie, LengthArrives arrives)
    : movie_(std::move(movie)), arrives_(arrives) {
    quality_ = movie_->Quality();
    estimatedDuration_ = movie_->EstimatedDurationMBS();
    pitchCents_ = movie_->pitchControl();
}

std::optional<double> LengthOnCue::KnownDurationMBS() {
    const int question = questions_.fetch_add(1);
    switch (arrives_) {
        case LengthArrives::BeforeTheFirstQuestion:
            break;
        case LengthArrives::RightAfterTheFirstQuestion:
            if (question == 0) return std::nullopt;
            break;
        case LengthArrives::WhenReleased:
            if (!released_.load()) return std::nullopt;
            break;
    }
    return movie_->DurationMBS();
}

ScopedLengthCue::ScopedLengthCue(std::filesystem::path file, LengthArrives arrives) {
    platform::SetMovieOpenHook(
        [opened = opened_, file = std::move(file),
         arrives](std::shared_ptr<platform::Movie> movie) -> std::shared_ptr<platform::Movie> {
            if (movie->File().path() != file) return movie;
            auto cued = std::make_shared<LengthOnCue>(std::move(movie), arrives);
            const std::lock_guard lock(opened->mutex);
            opened->movies.push_back(cued);
            return cued;
        });
}

ScopedLengthCue::~ScopedLengthCue() { platform::SetMovieOpenHook({}); }

void ScopedLengthCue::Release() {
    const std::lock_guard lock(opened_->mutex);
    for (const std::weak_ptr<LengthOnCue>& movie : opened_->movies)
        if (const std::shared_ptr<LengthOnCue> m = movie.lock()) m->Release();
}

}  // namespace testsupport
