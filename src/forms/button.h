#pragma once

#include "records.h"

#include <QPushButton>

namespace forms {

// The button control: a push button made from its stored settings ("caption", "font",
// "_extentx", "_extenty", "iconalign", "icon"). Its press is the one event it raises.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const ControlRecord& record, QWidget* parent);

    const PropertyBag& settings() const { return m_bag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const PropertyBag& m_bag;
};

} // namespace forms
