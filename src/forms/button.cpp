#include "button.h"

#include "error.h"
#include "fonts.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace forms {

CommandButton::CommandButton(const ControlRecord& record, QWidget* parent)
    : QPushButton(parent), m_bag(record.bag)
{
    const QVariant caption = bagValue(m_bag, "caption");
    const QVariant font = bagValue(m_bag, "font");
    if (!caption.isValid() || !font.canConvert<FontRecord>())
        throw Error(QStringLiteral("无法创建按钮控件 %1:它的设置不完整。").arg(QLatin1String(record.name)));
    setText(caption.toString());
    setFont(makeFont(font.value<FontRecord>()));
    // No button of any window is its default or cancel button.
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

// QPushButton's own painting, with its caption drawn by the brush that keeps unsmoothed text
// whole at every depth.
void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setBrush(
            group, QPalette::ButtonText,
            textBrush(option.palette.color(group, QPalette::ButtonText), font()));
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace forms
