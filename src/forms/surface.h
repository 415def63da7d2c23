#pragma once

#include "caption.h"
#include "records.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

namespace forms {

class Form;

// The drawing surface of a container (a window's client area or a frame). It draws its own
// background, a frame's border and caption, then its light-weight controls from the bottom of
// the stacking order up; its windowed children lie above all that. The mouse goes to the
// topmost light-weight control under the pointer, over that control's whole box.
class Surface : public QWidget {
    Q_OBJECT
public:
    // frame: the frame's own record, or null for a window's client area.
    Surface(Form& form, const ControlRecord* frame, QWidget* parent);
    ~Surface() override;

    // Adds a light-weight control above those added before.
    void addLightweight(const ControlRecord& record);

    // Waits for the pictures of the light-weight controls added so far, which are read
    // meanwhile on other threads; throws Error for one that cannot be read.
    void takePictures();

    // The topmost light-weight control whose box holds the point, or null.
    const ControlRecord* lightweightAt(QPoint pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Item;
    void paintFrame(QPainter& painter);
    void paintItem(QPainter& painter, const Item& item) const;
    void updatePointer(QPoint pos);

    Form& m_form;
    const ControlRecord* m_frame;
    std::unique_ptr<CaptionLayout> m_frameCaption;
    std::vector<std::unique_ptr<Item>> m_items; // bottom first
    const ControlRecord* m_pressed = nullptr;
    bool m_swallowRelease = false;
};

// Resolves a stored colour, system colours against the widget's palette.
QColor resolveColor(Color color, Color fallback, const QWidget& widget);

} // namespace forms
