/*
 * Runs the popup slider: a knob canvas dragged up and down inside a child widget of the main
 * window, with one single-shot timer that closes it. A drag moves the knob by the mouse's movement
 * since the press and clamps its top. slidermap then turns that top into a tempo, semitone or cent
 * value handed to the main window; setSlider goes the other way. The timer's period is the close
 * delay in force: 5 s from creation, 1 s once the mouse has entered, 10 ms on deactivation. The
 * open slider is held by a weak pointer, so a closed or deleted one is replaced by a new one.
 */
#include "windows/frmSlider.h"

#include <QEvent>
#include <QPainter>

#include "engine/Trainer.h"
#include "mainwindow/SkinPictures.h"
#include "mainwindow/frmMain.h"
#include "platform/gui/EventBinding.h"
#include "platform/gui/ScreenPlacement.h"
#include "platform/text/Text.h"
#include "windows/SliderMapping.h"

namespace {

// The knob fits within the strip's 25 px width (5 + 15 = 20).
constexpr int kKnobLeft = 5, kKnobTop = 63, kKnobWidth = 15, kKnobHeight = 37;
// Close delays in milliseconds.
constexpr int kOpenCloseMs = 5000, kLeftCloseMs = 1000, kDeactivatedCloseMs = 10;

QPointer<frmSliderWindow>& openSlider() {
    static QPointer<frmSliderWindow> open;  // weak: the slider's life is its own
    return open;
}

const platform::HandlerTable<frmSliderWindow>& handlers() {
    using W = frmSliderWindow;
    static const platform::HandlerTable<W> table = {
        {"Timer1_Action", platform::Handler(&W::Timer1_Action)},
        {"imgSlider_MouseDown", platform::Handler(&W::imgSlider_MouseDown)},
        {"imgSlider_MouseUp", platform::Handler(&W::imgSlider_MouseUp)},
        {"imgSlider_MouseDrag", platform::Handler(&W::imgSlider_MouseDrag)},
    };
    return table;
}

// The number a value label shows ("+3" gives 3).
int labelNumber(const platform::StaticText* label) {
    // A missing label counts as 0.
    return label ? static_cast<int>(platform::Val(label->Text())) : 0;
}

}  // namespace

frmSliderWindow::frmSliderWindow(frmMainWindow& main) : QWidget(main.content()), main_(main) {
    setFocusPolicy(Qt::NoFocus);
    // close() therefore deletes the widget, and the weak pointer then reads as empty.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    imgSlider = new platform::Canvas(this, "imgSlider");
    imgSlider->SetBackdrop(SliderGreen());
    imgSlider->SetPlace(kKnobLeft, kKnobTop, kKnobWidth, kKnobHeight);
    platform::BindEvents(*this, *imgSlider,
                         std::vector<std::string_view>{"MouseDown", "MouseDrag", "MouseUp"},
                         handlers());
    Timer1 = new platform::Timer(this, "Timer1");
    Timer1->SetPeriod(kOpenCloseMs);
    // Created disarmed; Event_Open or Show arms it with the 5 s period.
    Timer1->SetMode(platform::Timer::kOff);
    platform::BindEvents(*this, *Timer1, std::vector<std::string_view>{"Action"}, handlers());
    // The main window's deactivation is this slider's.
    main_.installEventFilter(this);
}

frmSliderWindow::~frmSliderWindow() {
    // Closed in the middle of a drag: no knob is held any more.
    if (dragging_) Trainer::intOffset = -1;
}

// x() is relative to the content area: with the main window's Left 100 and x 40, Left gives 140,
// and SetLeft(140) moves back to x 40.
int frmSliderWindow::Left() const { return main_.Left() + x(); }
int frmSliderWindow::Top() const { return main_.Top() + y(); }
void frmSliderWindow::SetLeft(int left) { move(left - main_.Left(), y()); }
void frmSliderWindow::SetTop(int top) { move(x(), top - main_.Top()); }

void frmSliderWindow::Show() {
    keepOnScreen();
    show();
    raise();
    Timer1->SetMode(platform::Timer::kSingle);
}

void frmSliderWindow::keepOnScreen() {
    const QWidget* area = parentWidget();
    const QRect areaOnScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
    const QRect shown = areaOnScreen.intersected(platform::AvailableAreaAt(areaOnScreen.center()));
    const QRect place(mapToGlobal(QPoint(0, 0)), size());
    // Moves the widget by the shift FitInside makes; a strip 10 px past the shown area's left edge
    // moves 10 px right.
    move(pos() + platform::FitInside(place, shown).topLeft() - place.topLeft());
}

void frmSliderWindow::Close() {
    // closed_ makes Close run once; eventFilter checks it too, so a closing slider gets no
    // deactivation timer.
    if (closed_) return;
    closed_ = true;
    Timer1->SetMode(platform::Timer::kOff);
    if (dragging_) {
        dragging_ = false;
        // -1 means no knob is held, which the drag handler checks before moving anything.
        Trainer::intOffset = -1;
    }
    close();  // deleted soon after
}

void frmSliderWindow::Event_Open() { Timer1->SetMode(platform::Timer::kSingle); }

void frmSliderWindow::Event_MouseEnter() {
    Timer1->SetMode(platform::Timer::kOff);
    // The timer is stopped and 1 s is set for the rearm on leaving.
    Timer1->SetPeriod(kLeftCloseMs);
}

void frmSliderWindow::Event_MouseExit() { Timer1->SetMode(platform::Timer::kSingle); }

void frmSliderWindow::Event_Deactivate() {
    Timer1->SetPeriod(kDeactivatedCloseMs);
    Timer1->SetMode(platform::Timer::kSingle);
}

void frmSliderWindow::Timer1_Action() {
    // Forgets the slider type before closing.
    Trainer::strSliderType.clear();
    Close();
}

bool frmSliderWindow::imgSlider_MouseDown(int, int y) {
    // Keeps the press point within the knob; a drag moves the knob by how far the mouse has moved
    // from it. Pressing at y 10 and dragging to y 16 moves top 63 to 69, before clamping.
    Trainer::intOffset = y;
    dragging_ = true;
    return true;
}

void frmSliderWindow::imgSlider_MouseUp(int, int) {
    Trainer::intOffset = -1;
    dragging_ = false;
}

void frmSliderWindow::imgSlider_MouseDrag(int, int y) {
    if (Trainer::intOffset == -1 || y == Trainer::intOffset) return;
    const int top = slidermap::clampTop(imgSlider->Top() + (y - Trainer::intOffset));
    if (top == imgSlider->Top()) return;  // the knob did not move: the value stands
    imgSlider->SetTop(top);
    updateValues();
}

void frmSliderWindow::updateValues() {
    const std::string& type = Trainer::strSliderType;
    const std::optional<int> v =
        slidermap::valueAt(type, imgSlider->Top(), labelNumber(main_.labSemi));
    // No value for this type and top: the main window's values stay as they are.
    if (!v) return;
    // Any type other than "speed" and "semi" sets the cents.
    if (type == "speed")
        main_.setSpeed(*v);
    else if (type == "semi")
        main_.setSemi(*v);
    else
        main_.setCent(*v);
}

void frmSliderWindow::setSlider() {
    const std::optional<int> top =
        slidermap::topFor(Trainer::strSliderType, Trainer::intSpeed, labelNumber(main_.labSemi),
                          labelNumber(main_.labCents));
    // With no top for these values, the knob stays where it is.
    if (top) imgSlider->SetTop(*top);
}

void frmSliderWindow::paintEvent(QPaintEvent*) {
    // Without a background picture nothing is painted.
    if (platform::PicturePtr back = sliderbackground()) {
        QPainter p(this);
        p.drawImage(0, 0, back->image());
    }
}

void frmSliderWindow::enterEvent(QEnterEvent*) { Event_MouseEnter(); }
void frmSliderWindow::leaveEvent(QEvent*) { Event_MouseExit(); }

bool frmSliderWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == &main_ && e->type() == QEvent::WindowDeactivate && !closed_) Event_Deactivate();
    // Returning false lets the main window handle every event as usual.
    return false;
}

frmSliderWindow* openPopupSlider(frmMainWindow& main) {
    QPointer<frmSliderWindow>& open = openSlider();
    // A closed slider may still exist until it is deleted, so it is replaced too.
    if (!open || open->IsClosed()) {
        open = new frmSliderWindow(main);
        open->Event_Open();
        open->show();  // visible when created
        open->raise();
    }
    return open.data();
}

frmSliderWindow* openPopupSliderIfAny() {
    QPointer<frmSliderWindow>& open = openSlider();
    return open && !open->IsClosed() ? open.data() : nullptr;
}

frmSliderWindow* frmSlider() { return openPopupSlider(*frmMain()); }
