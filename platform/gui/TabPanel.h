#pragma once
// A tab panel: a row of tabs over a framed area. The controls of each tab
// stay children of the window's content area at their own places; the panel
// shows the controls of the chosen tab and hides the others. Create the
// panel before its controls so that they lie above it. GUI thread.

#include <QWidget>
#include <vector>

#include "platform/gui/Control.h"

class QTabBar;

namespace platform {

class TabPanel : public QWidget, public Control {
  public:
    TabPanel(QWidget* parent, std::string name, int index = kNoIndex);

    std::string_view ClassName() const override { return "TabPanel"; }
    QWidget* widget() override { return this; }

    void AddTab(const std::string& caption);
    int TabCount() const;
    std::string TabCaption(int tab) const;
    // Puts the control on the tab; it shows only while that tab is chosen.
    void Append(int tab, Control& control);
    int TabOf(const Control& control) const;  // -1 when on no tab
    int Value() const;                        // the chosen tab
    void SetValue(int tab);

  protected:
    bool bindEvent(std::string_view, const EventHandler&) override { return false; }
    void resizeEvent(QResizeEvent* e) override;

  private:
    void showTab(int tab);

    QTabBar* bar_;
    QWidget* frame_;
    struct Member {
        Control* control;
        int tab;
    };
    std::vector<Member> members_;
};

}  // namespace platform
