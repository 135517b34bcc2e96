#pragma once
// What every control of a window has: its design name, its index in a
// control array, its events bound by name, and (for controls with a place in
// the window) position, size and visibility.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Events.h"

class QWidget;

namespace platform {

// The index of a control that belongs to no control array.
inline constexpr int kNoIndex = std::numeric_limits<std::int32_t>::min();

class Control {
  public:
    Control(std::string name, int index) : name_(std::move(name)), index_(index) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    int Index() const { return index_; }

    // The framework class of the control ("Canvas", "StaticText" ...).
    virtual std::string_view ClassName() const = 0;

    // Binds the named event to handler; false when the control raises no
    // event of that name or the handler's signature does not match it.
    bool Bind(std::string_view event, const EventHandler& handler);
    const std::vector<std::string>& BoundEvents() const { return bound_; }

    // The widget that shows the control; nothing for a timer.
    virtual QWidget* widget() { return nullptr; }
    const QWidget* widget() const { return const_cast<Control*>(this)->widget(); }

    // Place in the window's content area, in pixels. Controls without a
    // widget report 0 and ignore the setters.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetPlace(int left, int top, int width, int height);
    // The control's own visibility, whether or not its window is shown.
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

  protected:
    virtual bool bindEvent(std::string_view event, const EventHandler& handler) = 0;

  private:
    std::string name_;
    int index_;
    std::vector<std::string> bound_;
};

}  // namespace platform
