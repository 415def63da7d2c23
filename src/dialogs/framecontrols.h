#pragma once

#include "forms/records.h"

// The information windows hold every visible control in a frame named Frame1; these make the
// rows of their records that differ only in place, size, order and text.
namespace dialogs {

inline constexpr forms::Color kRed = 0x000000FF;

inline forms::ControlRecord label(const char* name, int left, int top, int width, int height, int tabIndex,
                                  const char* caption, forms::Color foreColor = forms::kDefaultColor,
                                  forms::FontRecord font = {})
{
    return {.kind = forms::Kind::Label, .name = name, .container = "Frame1", .left = left, .top = top,
            .width = width, .height = height, .caption = caption, .foreColor = foreColor, .font = font,
            .tabIndex = tabIndex};
}

inline forms::ControlRecord button(const char* name, int left, int top, int width, int height, int tabIndex,
                                   const char* caption)
{
    return {.kind = forms::Kind::Button, .name = name, .container = "Frame1", .left = left, .top = top,
            .width = width, .height = height, .tabIndex = tabIndex,
            .bag = forms::commandBag(width, height, caption)};
}

// The press handler of a window's own closing button.
inline void closeOwnWindow(forms::Form& me)
{
    me.close();
}

} // namespace dialogs
