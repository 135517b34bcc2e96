#pragma once
// The popup slider: a small strip with one vertical knob that opens beside
// one of the main window's value labels and sets the tempo, the semitones or
// the cents (Trainer::strSliderType) while the knob is dragged. It is a
// child overlay of the main window's content area, above the controls and
// taking no keyboard focus, so the main window's shortcuts keep working. It
// closes itself 5 s after it opened untouched, 1 s after the mouse left it,
// and at once (10 ms) when the main window is deactivated. GUI thread.

#include <QPointer>
#include <QWidget>

#include "platform/gui/Canvas.h"
#include "platform/gui/Timer.h"

class frmMainWindow;

class frmSliderWindow : public QWidget {
  public:
    static constexpr int kWidth = 25, kHeight = 164;

    explicit frmSliderWindow(frmMainWindow& main);
    ~frmSliderWindow() override;

    platform::Canvas* imgSlider = nullptr;  // the knob
    platform::Timer* Timer1 = nullptr;      // the auto-close

    // Screen position, in the terms of the main window's Left and Top (the
    // content area's origin).
    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // Shows the slider above the main window's controls and arms its
    // auto-close with the Period in force. With the main window partly off
    // the screen, it is moved into the part of the content area the screen
    // shows.
    void Show();
    void Close();
    bool IsClosed() const { return closed_; }

    void Timer1_Action();
    bool imgSlider_MouseDown(int x, int y);
    void imgSlider_MouseUp(int x, int y);
    void imgSlider_MouseDrag(int x, int y);
    void Event_MouseExit();
    void Event_MouseEnter();
    void Event_Open();
    void Event_Deactivate();
    void updateValues();
    void setSlider();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void keepOnScreen();

    frmMainWindow& main_;
    bool dragging_ = false;
    bool closed_ = false;
};

// The open popup slider, or a new one (whose auto-close is armed).
frmSliderWindow* frmSlider();
// The same for a given main window.
frmSliderWindow* openPopupSlider(frmMainWindow& main);
// The open popup slider, or nothing.
frmSliderWindow* openPopupSliderIfAny();
