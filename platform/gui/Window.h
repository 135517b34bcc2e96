#pragma once
// A window of the program: a content area of fixed size that shows a
// backdrop picture and holds the window's controls by design name, the
// creation sequence (Layout, CreateControls, then the Open event), and the
// window events as methods a window class overrides.
// GUI thread only.

#include <QMainWindow>
#include <set>
#include <string>
#include <vector>

#include "platform/files/FileType.h"
#include "platform/gui/Control.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Picture.h"

namespace platform {

class Window : public QMainWindow {
  public:
    Window();
    ~Window() override;

    // The creation sequence: Layout, CreateControls, the Open event; then the
    // window shows itself when it was designed visible.
    void Construct();
    virtual void Layout() {}
    virtual void CreateControls() {}

    // The window events.
    virtual void Event_Open() {}
    // Asked first when the window is to close: true keeps it open, without
    // its Close event (a window that stays so may close itself later).
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}
    virtual bool Event_KeyDown(const std::string& key);  // true: the key is consumed
    virtual void Event_DropObject(DragItem& obj, int action);
    virtual void Event_Moved() {}
    virtual bool Event_MouseDown(int x, int y);  // a press on the window outside its controls
    virtual void Event_Activate() {}
    virtual void Event_EnableMenuItems() {}
    // The menus call this before they show.
    void RaiseEnableMenuItems() { Event_EnableMenuItems(); }

    // The content area: the parent of every control.
    QWidget* content() const;

    const PicturePtr& Backdrop() const;
    void SetBackdrop(PicturePtr picture);
    std::string Title() const;
    void SetTitle(const std::string& title);
    // Screen position of the content area's top left corner; moving the
    // window keeps its size.
    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // Size of the content area; the user cannot resize it, the program can.
    int Width() const;
    int Height() const;
    void SetWidth(int width);
    void SetHeight(int height);
    void SetTitleBarButtons(bool close, bool minimize, bool maximize);
    // Shown at the end of the creation sequence when visible.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    void SetFocus();

    // Accepts drops of files of the type (every file for the any-file type).
    void AcceptFileDrop(const FileType& type);
    // Accepts drops that carry data of the type.
    void AcceptMacDataDrop(const std::string& type);

    // The controls by design name; the members of a control array share it.
    // A key typed while a control other than a text entry has the focus goes
    // to the window's KeyDown event first; the control gets it only when
    // KeyDown leaves it.
    void AddControl(Control& control);
    Control* FindControl(const std::string& name, int index = kNoIndex) const;
    template <class T>
    T* Find(const std::string& name, int index = kNoIndex) const {
        return dynamic_cast<T*>(FindControl(name, index));
    }
    const std::vector<Control*>& Controls() const { return controls_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    class Content;
    QPoint contentOrigin() const;
    bool acceptsDrop(const QMimeData& data) const;
    bool raiseKeyDown(const QKeyEvent& e);

    Content* content_;
    std::vector<Control*> controls_;
    bool visible_ = true;
    bool constructed_ = false;
    std::vector<FileType> fileDropTypes_;
    std::set<std::string> dataDropTypes_;
};

}  // namespace platform
