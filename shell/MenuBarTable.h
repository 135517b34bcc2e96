#pragma once
// What the menu bar holds, top menu by top menu, in order.

#include <span>

#include "platform/gui/Menu.h"

namespace menutable {

struct Row {
    const char* parent;  // the top menu, or the submenu, that holds the item
    const char* name;
    const char* caption;  // "-" for a separator
    const char* shortcut = "";
    platform::MenuItemKind kind = platform::MenuItemKind::Plain;
    bool submenu = false;
};

struct TopMenu {
    const char* name;
    const char* caption;
    std::span<const Row> rows;
};

const TopMenu& fileMenu();
const TopMenu& hiddenMenu();
const TopMenu& fileMenu2();
const TopMenu& editMenu();
const TopMenu& playMenu();
const TopMenu& adjustmentsMenu();
const TopMenu& playlistMenu();
const TopMenu& helpMenu();

}  // namespace menutable
