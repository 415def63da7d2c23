#include "caption.h"

#include "fonts.h"

#include <QPainter>
#include <QTextOption>

namespace forms {

CaptionLayout::CaptionLayout(const QString& text, const QFont& font, QSize box, Align align)
    : m_text(text), m_font(font), m_box(box)
{
    const int pitch = linePitch(font);
    // Where a classic 12-pixel face had its baseline: 10 pixels down a 12-pixel line.
    const int ascent = pitch - pitch / 6;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(false);

    int y = 0;
    for (const QString& paragraph : text.split(QStringLiteral("\r\n"))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(box.width());
            const qreal x = align == Align::Center ? (box.width() - line.naturalTextWidth()) / 2 : 0;
            line.setPosition(QPointF(x, y + ascent - line.ascent()));
            y += pitch;
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
    // The classic face kept the top pixel row of a line blank, where ours has the tops of its
    // capitals and tall letters. A box that ends one row into a line, as a strip one pixel high
    // does, showed nothing of that line, and shows nothing of it here either.
    m_textHeight = box.height() % pitch == 1 ? box.height() - 1 : box.height();
}

CaptionLayout::~CaptionLayout() = default;

QStringList CaptionLayout::lines() const
{
    QStringList out;
    for (const auto& layout : m_paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            out << layout->text().mid(line.textStart(), line.textLength());
        }
    }
    return out;
}

void CaptionLayout::draw(QPainter& painter, QPoint topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(QPen(textBrush(color, m_font), 0));
    painter.setClipRect(QRect(topLeft, QSize(m_box.width(), m_textHeight)), Qt::IntersectClip);
    for (const auto& layout : m_paragraphs)
        layout->draw(&painter, topLeft);
    painter.restore();
}

} // namespace forms
