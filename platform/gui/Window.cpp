#include "platform/gui/Window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

#include "platform/files/FolderItem.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MouseRoute.h"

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

void Window::Construct() {
    Layout();
    CreateControls();
    Event_Open();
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
