/*
 * Resets the shared player state when a ScopedTrainer is made and again when it is destroyed.
 */
#include "tests/support/TrainerScope.h"

#include "engine/Trainer.h"

namespace testsupport {

ScopedTrainer::ScopedTrainer(Start start) {
    Trainer::resetToProgramStart();
    // The start values go on top of a fresh reset, never on what an earlier test left.
    if (start == Start::StartValues) Trainer::setStartValues();
}

ScopedTrainer::~ScopedTrainer() { Trainer::resetToProgramStart(); }

}  // namespace testsupport
