#pragma once
// A worker of one play that runs on the GUI thread: a timer calls its pass
// at a fixed period until a pass says it has ended. Of each kind of driver
// only the newest runs: starting one ends the one started before it. An
// error inside a pass ends the driver silently.

#include <QObject>
#include <QTimer>

namespace engine {

class PlaybackDriver : public QObject {
  public:
    ~PlaybackDriver() override;

    // One pass; false once the driver has ended. Run() calls it by timer;
    // tests may call it directly.
    virtual bool Pass() = 0;
    bool IsRunning() const { return timer_.isActive(); }

  protected:
    // newest: the kind's slot for its running driver.
    explicit PlaybackDriver(PlaybackDriver*& newest);
    // Starts the timer: the first pass at once, then one every
    // NextPeriodMs() milliseconds. The driver deletes itself when it ends or
    // a newer driver of its kind starts.
    void Run();
    virtual int NextPeriodMs() const = 0;

  private:
    void Tick();
    void End();

    PlaybackDriver*& newest_;
    QTimer timer_;
};

}  // namespace engine
