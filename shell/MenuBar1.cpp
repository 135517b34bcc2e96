/*
 * Builds the whole menu bar from the menutable rows. The constructor appends the eight top menus
 * through buildTopMenu in a fixed order. MenuBar1 makes the single bar on its first call and keeps
 * it in a file-local pointer until releaseMenuBar1 destroys it.
 */
#include "shell/MenuBar1.h"

#include <memory>
#include <stdexcept>

#include "shell/MenuBarTable.h"

namespace {

// Appends a top menu and everything below it, as the table gives it. A
// submenu is appended before its own items, so that their parent is found.
void buildTopMenu(platform::MenuBar& bar, const menutable::TopMenu& top) {
    auto menu = std::make_unique<platform::MenuItem>(top.name, top.caption);
    menu->AutoEnable = true;
    menu->SetKeyboardShortcut("");
    bar.Append(std::move(menu));
    for (const auto& row : top.rows) {
        auto item = std::make_unique<platform::MenuItem>(row.name, row.caption, row.kind);
        item->AutoEnable = true;
        // Separators and submenu headers get no shortcut; every other row gets the table's, which
        // is empty by default.
        if (!item->IsSeparator() && !row.submenu) item->SetKeyboardShortcut(row.shortcut);
        platform::MenuItem* parent = bar.Child(top.name);
        // A row whose parent is not the top menu is looked for one level down, so submenus nest
        // only one deep: TempoIncreaseTempo, with parent AdjustmentsTempo, lands under
        // AdjustmentsMenu's AdjustmentsTempo.
        if (parent && std::string(row.parent) != top.name) parent = parent->Child(row.parent);
        // Thrown when a row comes before its submenu's own row or names a parent that does not
        // exist.
        if (!parent) throw std::runtime_error(std::string("menu parent not found: ") + row.parent);
        parent->Append(std::move(item));
    }
}

std::unique_ptr<MenuBar1Class> instance;

}  // namespace

MenuBar1Class::MenuBar1Class() {
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled7();
    Untitled9();
}

void MenuBar1Class::Untitled0() { buildTopMenu(*this, menutable::fileMenu()); }
void MenuBar1Class::Untitled1() { buildTopMenu(*this, menutable::hiddenMenu()); }
void MenuBar1Class::Untitled2() { buildTopMenu(*this, menutable::fileMenu2()); }
void MenuBar1Class::Untitled3() { buildTopMenu(*this, menutable::editMenu()); }
void MenuBar1Class::Untitled4() { buildTopMenu(*this, menutable::playMenu()); }
void MenuBar1Class::Untitled5() { buildTopMenu(*this, menutable::adjustmentsMenu()); }
void MenuBar1Class::Untitled7() { buildTopMenu(*this, menutable::playlistMenu()); }
void MenuBar1Class::Untitled9() { buildTopMenu(*this, menutable::helpMenu()); }

MenuBar1Class* MenuBar1() {
    if (!instance) instance = std::make_unique<MenuBar1Class>();
    return instance.get();
}

void releaseMenuBar1() { instance.reset(); }
