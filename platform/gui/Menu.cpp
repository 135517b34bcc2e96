#include "platform/gui/Menu.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <functional>

#include "platform/gui/Application.h"

namespace platform {

static QAction::MenuRole roleOf(MenuItemKind kind, const std::string& text) {
    switch (kind) {
        case MenuItemKind::AppleMenuItem:
            return text.rfind("About", 0) == 0 ? QAction::AboutRole
                                               : QAction::ApplicationSpecificRole;
        case MenuItemKind::PrefsMenuItem:
            return QAction::PreferencesRole;
        case MenuItemKind::QuitMenuItem:
            return QAction::QuitRole;
        case MenuItemKind::Plain:
            break;
    }
    return QAction::NoRole;
}

MenuItem::MenuItem(std::string name, std::string text, MenuItemKind kind)
    : name_(std::move(name)), text_(std::move(text)), kind_(kind) {
    // A separator shows as a line only, without its "-" caption.
    holder_ = std::make_unique<QAction>(IsSeparator() ? QString() : QString::fromStdString(text_));
    action_ = holder_.get();
    action_->setObjectName(QString::fromStdString(name_));
    action_->setSeparator(IsSeparator());
    action_->setMenuRole(roleOf(kind_, text_));
    const std::string itemName = name_;
    QObject::connect(action_, &QAction::triggered,
                     [itemName] { Application::DispatchMenuItem(itemName); });
}

MenuItem::~MenuItem() {
    // Children first: their actions leave this item's menu before it goes.
    children_.clear();
}

void MenuItem::SetText(const std::string& text) {
    text_ = text;
    action_->setText(QString::fromStdString(text));
    if (menu_) menu_->setTitle(QString::fromStdString(text));
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
    shortcut_ = shortcut;
    std::string key = shortcut;
    if (key.rfind("Cmd+", 0) == 0) key = "Ctrl+" + key.substr(4);
    action_->setShortcut(QKeySequence(QString::fromStdString(key)));
}

bool MenuItem::Visible() const { return action_->isVisible(); }
void MenuItem::SetVisible(bool visible) { action_->setVisible(visible); }
bool MenuItem::Enabled() const { return action_->isEnabled(); }
void MenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

MenuItem* MenuItem::Append(std::unique_ptr<MenuItem> child) {
    if (!menu_) {
        // Becoming a menu: the menu's own action stands for this item.
        bool visible = action_->isVisible(), enabled = action_->isEnabled();
        menu_ = std::make_unique<QMenu>(QString::fromStdString(text_));
        menu_->setObjectName(QString::fromStdString(name_));
        QAction* menuAction = menu_->menuAction();
        menuAction->setObjectName(QString::fromStdString(name_));
        menuAction->setVisible(visible);
        menuAction->setEnabled(enabled);
        // Wherever the plain action already shows (the parent's menu, the
        // bar), the menu's action takes its place.
        for (QObject* holder : action_->associatedObjects()) {
            if (auto* widget = qobject_cast<QWidget*>(holder)) {
                widget->insertAction(action_, menuAction);
                widget->removeAction(action_);
            }
        }
        holder_.reset();  // the menu's own action stands for the item from now on
        action_ = menuAction;
        QObject::connect(menu_.get(), &QMenu::aboutToShow,
                         [] { Application::RaiseEnableMenuItems(); });
    }
    MenuItem* raw = child.get();
    children_.push_back(std::move(child));
    menu_->addAction(raw->action());
    childAppended(*raw);
    return raw;
}

void MenuItem::childAppended(MenuItem&) {}

MenuItem* MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

MenuItem* MenuItem::Child(const std::string& name) const {
    for (const auto& c : children_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

MenuItem* MenuItem::_Lookup(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->Name() == name) return c.get();
        if (MenuItem* found = c->_Lookup(name)) return found;
    }
    return nullptr;
}

void MenuItem::PopUp() {
    if (!menu_) return;
    Application::RaiseEnableMenuItems();
    // The pop-up must show even though the menu's own entry in the bar is hidden.
    menu_->exec(QCursor::pos());
}

MenuBar::MenuBar() : MenuItem("MenuBar1", "") {}

MenuBar::~MenuBar() {
    // A window that took the bar deletes it with itself; one nobody took is ours.
    if (bar_ && !bar_->parent()) delete bar_.data();
}

QMenuBar* MenuBar::qMenuBar() {
    if (!bar_) {
        bar_ = new QMenuBar();
        for (int i = 0; i < Count(); ++i) bar_->addAction(Item(i)->action());
    }
    return bar_;
}

// The keys with which a text field edits its text.
static bool isTextEditingKey(const QKeySequence& key) {
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
          QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Delete})
        if (QKeySequence::keyBindings(edit).contains(key)) return true;
    return false;
}

// Adds the items with a shortcut that answer in window (shares says which)
// to it. The bar is the program's, not one window's: Quit answers in each
// window that shares its keys, and in a dialog the program waits behind.
static void addShortcutItems(const MenuItem& item, QWidget* window,
                             const std::function<bool(const MenuItem&)>& shares) {
    for (int i = 0; i < item.Count(); ++i) {
        const MenuItem* child = item.Item(i);
        if (!child->KeyboardShortcut().empty() && shares(*child))
            window->addAction(child->action());
        addShortcutItems(*child, window, shares);
    }
}

void MenuBar::AttachShortcuts(QWidget* window) {
    if (window) addShortcutItems(*this, window, [](const MenuItem&) { return true; });
}

// The editing keys stay with the window holding the bar; in the others the
// focused field edits with them itself (copying from the Help text, say).
void MenuBar::ShareShortcuts(QWidget* window) {
    if (!window) return;
    addShortcutItems(*this, window, [](const MenuItem& item) {
        return !isTextEditingKey(item.action()->shortcut());
    });
}

void MenuBar::ShareQuitShortcut(QWidget* window) {
    if (!window) return;
    addShortcutItems(*this, window, [](const MenuItem& item) {
        return item.Kind() == MenuItemKind::QuitMenuItem;
    });
}

void MenuBar::childAppended(MenuItem& child) {
    if (bar_) bar_->addAction(child.action());
}

}  // namespace platform
