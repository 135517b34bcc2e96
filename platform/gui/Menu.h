#pragma once
// Menu items and the menu bar, on Qt's menus and actions. Items are found by
// name; choosing one dispatches to the handler recorded under its name with
// the application (platform/gui/Application.h).

#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace platform {

// The application-menu kinds map to Qt's menu roles.
enum class MenuItemKind { Plain, AppleMenuItem, PrefsMenuItem, QuitMenuItem };

class MenuItem {
  public:
    MenuItem(std::string name, std::string text, MenuItemKind kind = MenuItemKind::Plain);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return name_; }
    MenuItemKind Kind() const { return kind_; }
    bool IsSeparator() const { return text_ == "-"; }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    // Empty, or "Cmd+" and a letter; bound to Ctrl and the letter here.
    const std::string& KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const std::string& shortcut);
    bool AutoEnable = true;
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // Children in order. Appending turns the item into a menu.
    MenuItem* Append(std::unique_ptr<MenuItem> child);
    int Count() const { return static_cast<int>(children_.size()); }
    MenuItem* Item(int index) const;
    // A direct child by name, or nullptr.
    MenuItem* Child(const std::string& name) const;
    // An item by name anywhere below this one, or nullptr.
    MenuItem* _Lookup(const std::string& name) const;

    // Shows the item's children as a pop-up menu at the mouse position and
    // returns once it closes; the chosen item is dispatched by name.
    void PopUp();

    // The Qt objects behind the item (the menu exists once it has children).
    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_.get(); }

  protected:
    virtual void childAppended(MenuItem& child);

  private:
    std::string name_;
    std::string text_;
    std::string shortcut_;
    MenuItemKind kind_;
    QAction* action_ = nullptr;  // holder_'s action, or menu_'s own once the item is a menu
    std::unique_ptr<QAction> holder_;
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// The bar: its top menus are its children.
class MenuBar : public MenuItem {
  public:
    MenuBar();
    ~MenuBar() override;
    // The Qt bar showing the top menus; a window takes it with setMenuBar,
    // after which the window owns it.
    QMenuBar* qMenuBar();
    // Makes the items with a keyboard shortcut answer their keys in window
    // (the one holding the bar), also those of menus that the bar does not
    // show.
    void AttachShortcuts(QWidget* window);
    // Makes the same items answer in another window of the program, but for
    // a text field's editing keys (Ctrl+C ...), which its fields take.
    void ShareShortcuts(QWidget* window);
    // Makes the Quit item (of the kind QuitMenuItem) answer its key in
    // window, a dialog the program waits behind, whose other keys stay its
    // own.
    void ShareQuitShortcut(QWidget* window);

  protected:
    void childAppended(MenuItem& child) override;

  private:
    QPointer<QMenuBar> bar_;
};

}  // namespace platform
