#pragma once
// The program-wide player state for the length of one test: reset to its
// program-start values when the scope opens (the launch's start values on
// top when asked), and reset again when it closes, so no test sees what
// another left. Declare it as a fixture's first member: it then opens before
// the fixture's SetUp and closes after its TearDown and its other members.
// GUI (test) thread only, like the state itself.

namespace testsupport {

class ScopedTrainer {
  public:
    enum class Start { ProgramStart, StartValues };
    explicit ScopedTrainer(Start start = Start::ProgramStart);
    ~ScopedTrainer();
    ScopedTrainer(const ScopedTrainer&) = delete;
    ScopedTrainer& operator=(const ScopedTrainer&) = delete;
};

}  // namespace testsupport
