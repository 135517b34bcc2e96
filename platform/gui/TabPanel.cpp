/*
 * Puts a QTabBar over a framed area and keeps a list of member controls, each with its tab. The
 * bar's currentChanged signal drives showTab, which shows only the members of the chosen tab, and
 * resizeEvent lays the bar across the frame's top edge.
 */
#include "platform/gui/TabPanel.h"

#include <QFrame>
#include <QTabBar>

namespace platform {

TabPanel::TabPanel(QWidget* parent, std::string name, int index)
    : QWidget(parent), Control(std::move(name), index), bar_(new QTabBar(this)) {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame_ = frame;
    bar_->setDrawBase(false);
    bar_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int tab) { showTab(tab); });
}

void TabPanel::AddTab(const std::string& caption) {
    bar_->addTab(QString::fromStdString(caption));
    bar_->adjustSize();
    // Called directly, with no event, so that the widened bar is laid out at once.
    resizeEvent(nullptr);
}

int TabPanel::TabCount() const { return bar_->count(); }
std::string TabPanel::TabCaption(int tab) const { return bar_->tabText(tab).toStdString(); }

void TabPanel::Append(int tab, Control& control) {
    members_.push_back({&control, tab});
    // A control appended to a tab other than the current one starts hidden.
    control.SetVisible(tab == Value());
}

int TabPanel::TabOf(const Control& control) const {
    for (const Member& m : members_)
        if (m.control == &control) return m.tab;
    // A control appended twice reports the first tab it was put on.
    return -1;
}

int TabPanel::Value() const { return bar_->currentIndex(); }
void TabPanel::SetValue(int tab) { bar_->setCurrentIndex(tab); }

void TabPanel::showTab(int tab) {
    for (const Member& m : members_) m.control->SetVisible(m.tab == tab);
}

void TabPanel::resizeEvent(QResizeEvent*) {
    // The tabs centred on the top edge of the frame, as on the desktop the
    // panels were designed for.
    const int barHeight = bar_->sizeHint().height();
    const int barWidth = std::min(bar_->sizeHint().width(), width());
    bar_->setGeometry((width() - barWidth) / 2, 0, barWidth, barHeight);
    // The frame starts half the bar's height down, so the bar straddles its top edge; a 24-pixel
    // bar puts the frame at y 12.
    frame_->setGeometry(0, barHeight / 2, width(), height() - barHeight / 2);
    // The frame is created after the bar and would otherwise cover it.
    bar_->raise();
}

}  // namespace platform
