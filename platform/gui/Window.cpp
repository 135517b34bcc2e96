#include "platform/gui/Window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>

#include "platform/files/FolderItem.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MouseRoute.h"
#include "platform/gui/StaticText.h"

namespace platform {

// The content area: paints the backdrop, reports presses on itself to the
// window; moves and releases go on to the window unhandled. It holds the
// keyboard only when the program gives it (SetFocus): a click on it, or on a
// control that takes no focus, leaves the focus where it was.
class Window::Content : public MouseRoutedWidget<QWidget> {
  public:
    explicit Content(Window& window) : MouseRoutedWidget(&window), window_(window) {
        setFocusPolicy(Qt::NoFocus);
    }
    PicturePtr backdrop;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!backdrop) return;
        QPainter p(this);
        p.drawImage(0, 0, backdrop->image());
    }
    void onMousePress(QMouseEvent& e) override {
        e.accept();
        window_.Event_MouseDown(int(e.position().x()), int(e.position().y()));
    }
    void onMouseMove(QMouseEvent& e) override { e.ignore(); }
    void onMouseRelease(QMouseEvent& e) override { e.ignore(); }

  private:
    Window& window_;
};

Window::Window() : content_(new Content(*this)) {
    setCentralWidget(content_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    content_->setFixedSize(100, 100);
}

Window::~Window() = default;

QWidget* Window::content() const { return content_; }

namespace {

// A check box or radio button designed two lines high: its caption breaks
// after the last word that still fits the first line. False when no break
// makes it fit.
bool breakCaption(QAbstractButton& button) {
    const QString caption = button.text();
    for (qsizetype space = caption.lastIndexOf(' '); space > 0;
         space = caption.lastIndexOf(' ', space - 1)) {
        button.setText(caption.left(space) + '\n' + caption.mid(space + 1));
        if (button.sizeHint().width() <= button.width()) return true;
    }
    button.setText(caption);
    return false;
}

// A caption drawn in a font wider than the one the window was designed
// with still shows whole: its control grows (a right-aligned label keeps
// its right edge, a centred one its centre), or a two-line check box or
// radio button breaks its caption between words.
void fitCaption(Control& c) {
    if (auto* label = dynamic_cast<StaticText*>(&c)) {
        const int needed = label->TextWidth();
        if (label->Multiline() || needed <= label->Width()) return;
        const int grow = needed - label->Width();
        const int left = label->Alignment() == TextAlign::Right    ? label->Left() - grow
                         : label->Alignment() == TextAlign::Center ? label->Left() - grow / 2
                                                                   : label->Left();
        label->SetPlace(left, label->Top(), needed, label->Height());
        return;
    }
    auto* button = dynamic_cast<QAbstractButton*>(c.widget());
    if (!button || button->text().isEmpty()) return;
    const bool choice = dynamic_cast<QCheckBox*>(button) || dynamic_cast<QRadioButton*>(button);
    // A push button's size hint holds the style's minimum width; its caption
    // needs only its text and the frame.
    const int needed = choice ? button->sizeHint().width()
                              : button->fontMetrics().horizontalAdvance(button->text()) + 8;
    if (needed <= button->width()) return;
    const bool twoLines = choice && button->height() >= 2 * button->fontMetrics().lineSpacing();
    if (twoLines && breakCaption(*button)) return;
    c.SetWidth(needed);
}

}  // namespace

void Window::Construct() {
    Layout();
    CreateControls();
    Event_Open();
    for (Control* c : controls_) fitCaption(*c);
    constructed_ = true;
    if (visible_) show();
}

bool Window::Event_KeyDown(const std::string&) { return false; }
void Window::Event_DropObject(DragItem&, int) {}
bool Window::Event_MouseDown(int, int) { return false; }

const PicturePtr& Window::Backdrop() const { return content_->backdrop; }

void Window::SetBackdrop(PicturePtr picture) {
    content_->backdrop = std::move(picture);
    content_->update();
}

std::string Window::Title() const { return windowTitle().toStdString(); }
void Window::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

// The window's geometry is its client area on the screen, without the frame,
// so that a place set before the window shows stays when the frame comes.
QPoint Window::contentOrigin() const {
    return geometry().topLeft() + content_->mapTo(this, QPoint(0, 0));
}
int Window::Left() const { return contentOrigin().x(); }
int Window::Top() const { return contentOrigin().y(); }

void Window::SetLeft(int left) {
    QRect g = geometry();
    g.moveLeft(g.x() + left - Left());
    setGeometry(g);
}

void Window::SetTop(int top) {
    QRect g = geometry();
    g.moveTop(g.y() + top - Top());
    setGeometry(g);
}

int Window::Width() const { return content_->width(); }
int Window::Height() const { return content_->height(); }
void Window::SetWidth(int width) { content_->setFixedSize(width, content_->height()); }
void Window::SetHeight(int height) { content_->setFixedSize(content_->width(), height); }

void Window::SetTitleBarButtons(bool close, bool minimize, bool maximize) {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (close) f |= Qt::WindowCloseButtonHint;
    if (minimize) f |= Qt::WindowMinimizeButtonHint;
    if (maximize) f |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(f);
}

void Window::SetVisible(bool visible) {
    visible_ = visible;
    if (constructed_) setVisible(visible);
}

void Window::SetFocus() { content_->setFocus(Qt::OtherFocusReason); }

void Window::AcceptFileDrop(const FileType& type) {
    fileDropTypes_.push_back(type);
    setAcceptDrops(true);
}

void Window::AcceptMacDataDrop(const std::string& type) {
    dataDropTypes_.insert(type);
    setAcceptDrops(true);
}

void Window::AddControl(Control& control) {
    controls_.push_back(&control);
    if (QWidget* w = control.widget()) w->installEventFilter(this);
}

Control* Window::FindControl(const std::string& name, int index) const {
    for (Control* c : controls_)
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

void Window::closeEvent(QCloseEvent* e) {
    if (Event_CancelClose()) {
        e->ignore();
        return;
    }
    Event_Close();
    e->accept();
}

bool Window::raiseKeyDown(const QKeyEvent& e) {
    std::string key = KeyText(e);
    KeyAutoRepeatScope repeat(e);
    return !key.empty() && Event_KeyDown(key);
}

void Window::keyPressEvent(QKeyEvent* e) {
    if (raiseKeyDown(*e)) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

static bool isTextEntry(const QObject* o) {
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QTextEdit*>(o) ||
           qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

// Keys for a focused control: KeyDown first, then the control; what the
// control leaves is not offered to the window a second time.
bool Window::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || isTextEntry(watched) ||
        isTextEntry(QApplication::focusWidget()))
        return QMainWindow::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (!raiseKeyDown(*key)) watched->event(e);
    e->accept();
    return true;
}

void Window::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (constructed_) Event_Moved();
}

bool Window::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && constructed_) Event_Activate();
    return QMainWindow::event(e);
}

static bool fileMatches(const FileType& type, const FolderItem& file) {
    if (type.Name == kAnyFileTypeName || type.Extensions.empty()) return true;
    return "." + file.Extension() == type.Extensions;
}

bool Window::acceptsDrop(const QMimeData& data) const {
    for (const QString& format : data.formats())
        if (dataDropTypes_.count(format.toStdString())) return true;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        FolderItem file(url.toLocalFile().toStdString());
        for (const FileType& type : fileDropTypes_)
            if (fileMatches(type, file)) return true;
    }
    return false;
}

void Window::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData() && acceptsDrop(*e->mimeData())) e->acceptProposedAction();
}

void Window::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData() && acceptsDrop(*e->mimeData())) e->acceptProposedAction();
}

void Window::dropEvent(QDropEvent* e) {
    if (!e->mimeData() || !acceptsDrop(*e->mimeData())) return;
    e->acceptProposedAction();
    DragItem item(*e->mimeData());
    const QPoint at = content_->mapFrom(this, e->position().toPoint());
    item.DropLeft = at.x();
    item.DropTop = at.y();
    Event_DropObject(item, int(e->dropAction()));
}

}  // namespace platform
