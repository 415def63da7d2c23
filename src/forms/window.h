#pragma once

#include "surface.h"

#include <vector>

namespace forms {

// A top-level window built from a record: its client area is a surface of a fixed size. It
// keeps the record's keyboard order and tells its form when the user closes it.
class FormWindow : public Surface {
    Q_OBJECT
public:
    FormWindow(Form& form, QWidget* parent = nullptr);

    // Controls that take the focus, in keyboard order (gaps in the stored numbers are fine).
    void setTabOrder(std::vector<QWidget*> order);
    void focusFirst();
    // The frame the window manager gives this window, asked for before it is first shown.
    QMargins frameMargins();
    // The outer window's top-left corner, frame included.
    QPoint framePos();
    void moveFrame(QPoint topLeft);
    // Over the other windows with the keyboard, back from minimised if need be.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Form& m_form;
    std::vector<QWidget*> m_tabOrder;
};

} // namespace forms
