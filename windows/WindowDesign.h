#pragma once
// Design records of the secondary windows' controls and the steps that make
// a control from one: create it in the window's content area, add it under
// its design name, give it its designed properties and place, and only then
// bind its events, so that designed values raise no event. GUI thread.

#include <string_view>
#include <vector>

#include "platform/gui/BevelButton.h"
#include "platform/gui/EventBinding.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"

namespace windowdesign {

using Events = std::vector<std::string_view>;

struct Place {
    int left, top, width, height;
};

// The system font's normal size and the small size, in pixels.
inline constexpr int kSystemTextSize = 13;
inline constexpr int kSmallTextSize = 10;

struct LabelDesign {
    const char* name;
    Place place;
    const char* text = "";
    platform::TextAlign align = platform::TextAlign::Left;
    platform::Color color = 0x000000;
    int textSize = kSystemTextSize;
    bool bold = false;
    bool underline = false;
    bool multiline = false;
    bool visible = true;
    Events events = {};
};

struct ButtonDesign {
    const char* name;
    Place place;
    const char* caption;
    bool isDefault = false;
    bool visible = true;
    Events events = {"Action"};
};

template <class T>
T* adopt(platform::Window& window, T* control, const Place& p, bool visible = true) {
    window.AddControl(*control);
    control->SetPlace(p.left, p.top, p.width, p.height);
    control->SetVisible(visible);
    return control;
}

template <class W>
platform::StaticText* makeLabel(W& window, const LabelDesign& d,
                                const platform::HandlerTable<W>& handlers) {
    auto* label = new platform::StaticText(window.content(), d.name);
    label->SetText(d.text);
    label->SetAlignment(d.align);
    label->SetTextColor(d.color);
    label->SetTextSize(d.textSize);
    label->SetBold(d.bold);
    label->SetUnderline(d.underline);
    label->SetMultiline(d.multiline);
    adopt(window, label, d.place, d.visible);
    platform::BindEvents(window, *label, d.events, handlers);
    return label;
}

template <class W>
platform::BevelButton* makeBevelButton(W& window, const ButtonDesign& d,
                                       const platform::HandlerTable<W>& handlers) {
    auto* button = new platform::BevelButton(window.content(), d.name);
    button->SetCaption(d.caption);
    adopt(window, button, d.place, d.visible);
    platform::BindEvents(window, *button, d.events, handlers);
    return button;
}

template <class W>
platform::PushButton* makePushButton(W& window, const ButtonDesign& d,
                                     const platform::HandlerTable<W>& handlers) {
    auto* button = new platform::PushButton(window.content(), d.name);
    button->SetCaption(d.caption);
    button->SetDefault(d.isDefault);
    adopt(window, button, d.place, d.visible);
    platform::BindEvents(window, *button, d.events, handlers);
    return button;
}

}  // namespace windowdesign
