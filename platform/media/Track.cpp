/*
 * Reports the channel count and, when metering is on, both channel levels; with metering off both
 * are 0 and lastError_ is -1.
 */
#include "platform/media/Movie.h"

namespace platform {

void Track::SoundLevelMeterInfo(int& channels, int& left, int& right) const {
    channels = channels_;
    if (!controls_->meteringEnabled.load()) {
        left = right = 0;
        lastError_ = -1;
        return;
    }
    left = controls_->levelLeft.load();
    right = controls_->levelRight.load();
    lastError_ = 0;
}

}  // namespace platform
