#pragma once

#include "records.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace forms {

// A caption laid out in its box: a new line at each CR LF and wherever the text reaches the
// right edge (at a blank or between two CJK characters), one line pitch apart; what falls
// outside the box is cut off when drawn.
class CaptionLayout {
public:
    CaptionLayout(const QString& text, const QFont& font, QSize box, Align align);
    ~CaptionLayout();

    QStringList lines() const;
    void draw(QPainter& painter, QPoint topLeft, const QColor& color) const;

private:
    QString m_text;
    QFont m_font;
    QSize m_box;
    int m_textHeight; // the rows of the box in which text shows
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
};

} // namespace forms
