#pragma once
// What the secondary windows (About, Help, Preferences, the update check)
// share. Each belongs to the main window, which deletes it at the latest
// when it goes; a closed window is gone. Each is a single instance reached
// through an accessor that returns the open window or makes a new one, so
// that the opening after a close runs the window's Open event again. GUI
// thread only.

#include <QPointer>

#include "platform/gui/Window.h"

class frmMainWindow;

class SecondaryWindow : public platform::Window {
  public:
    explicit SecondaryWindow(frmMainWindow& main);

    // Shows the window in front and gives it the focus. Opening, it comes
    // inside the screen's available area, frame included (moved as little as
    // it takes from where its Open event placed it; centred on the main
    // window, as the framework places a window over its parent, when its Open
    // event did not place it). Shown again, it stays where it is.
    void Show();
    // Closes the window; it is deleted soon after.
    void Close();
    bool IsClosed() const { return closed_; }

  protected:
    frmMainWindow& mainWindow() const { return main_; }
    // Places the window centred on the main window: Left = main Left + (main
    // Width / 2 - own Width / 2), Top likewise with the heights.
    void centreOnMainWindow();
    void closeEvent(QCloseEvent* e) override;

  private:
    void placeOnScreen();

    frmMainWindow& main_;
    bool closed_ = false;
};

// The open window of class W, or a new one (made, laid out, its controls
// created and its Open event raised) belonging to main.
template <class W>
W* openSecondaryWindow(frmMainWindow& main) {
    static QPointer<W> open;  // weak: the window's life is its own
    if (!open || open->IsClosed()) {
        open = new W(main);
        open->Construct();
    }
    return open.data();
}
