/*
 * Draws a sunken line one pixel thick using QFrame's horizontal-line shape.
 */
#include "platform/gui/Separator.h"

namespace platform {

Separator::Separator(QWidget* parent, std::string name, int index)
    : QFrame(parent), Control(std::move(name), index) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
}

}  // namespace platform
