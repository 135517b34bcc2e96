#pragma once
// The Qt application with the one report of unhandled errors: an error that
// escapes an event handler is reported there instead of ending the program
// through the event loop.

#include <QApplication>
#include <QIcon>
#include <exception>
#include <functional>
#include <string>

namespace platform {

class GuiApplication : public QApplication {
  public:
    GuiApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's icon in every size the resources folder holds it
// (AppIcon16.png ... AppIcon256.png); a null icon when it holds none.
QIcon ApplicationIcon();

// Hides every window of the program now, on the screen too: the display
// hears of it before the caller goes on, whether or not the event loop runs
// again. GUI thread.
void HideEveryWindowNow();

// Reports an error that nothing handled: standard error and a message box.
void ReportUnhandledError(const std::string& what);
// The text of the exception in flight (for catch (...) blocks).
std::string DescribeCurrentException();

// Where reports go; tests point it elsewhere. An empty function restores the
// standard report.
void SetUnhandledErrorReporter(std::function<void(const std::string&)> reporter);

}  // namespace platform
