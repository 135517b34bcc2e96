#include "platform/gui/LongTask.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/threads/PostCall.h"

namespace platform {

namespace {

class SharedProgress : public TaskProgress {
  public:
    void SetFraction(double done) override { permille_.store(static_cast<int>(done * 1000)); }
    bool Cancelled() const override { return cancelled_.load(); }
    int permille() const { return permille_.load(); }
    void cancel() { cancelled_.store(true); }

  private:
    std::atomic<int> permille_{0};
    std::atomic<bool> cancelled_{false};
};

class InlineProgress : public TaskProgress {
  public:
    void SetFraction(double) override {}
    bool Cancelled() const override { return false; }
};

class DialogTaskRunner : public LongTaskRunner {
  public:
    void Run(const std::string& label, bool showProgress,
             const std::function<void(TaskProgress&)>& task) override {
        if (!showProgress) {
            InlineProgress progress;
            task(progress);
            return;
        }
        SharedProgress progress;
        QProgressDialog dialog(QString::fromStdString(label), "Cancel", 0, 1000);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(500);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog.wasCanceled()) progress.cancel();
            dialog.setValue(progress.permille());
        });
        poll.start(50);
        std::thread worker([&] {
            task(progress);
            PostCall(&loop, [&loop] { loop.quit(); });
        });
        loop.exec();
        worker.join();
    }
};

}  // namespace

std::unique_ptr<LongTaskRunner> MakeDialogTaskRunner() {
    return std::make_unique<DialogTaskRunner>();
}

}  // namespace platform
