#include "button.h"

#include "error.h"
#include "fonts.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace forms {

namespace {

// Return and the keypad's Enter, which comes with the keypad modifier.
bool isEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

QKeyEvent asSpace(const QKeyEvent& event)
{
    return QKeyEvent(event.type(), Qt::Key_Space, event.modifiers() & ~Qt::KeypadModifier,
                     QStringLiteral(" "), event.isAutoRepeat(), event.count());
}

// Gives handle the event, or for Enter the same event as Space.
template <class Handler> void handleAsSpace(QKeyEvent* event, Handler handle)
{
    if (!isEnter(*event)) {
        handle(event);
        return;
    }
    QKeyEvent space = asSpace(*event);
    handle(&space);
    event->setAccepted(space.isAccepted());
}

} // namespace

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

// Enter presses the focused button, as it does in the desktop's own dialogs; Qt gives Enter
// only to a default button, and no button here is one. It presses exactly as Space does: down
// while the key is held, clicked once as it comes up. So a handler that asks a question opens
// it after the key is up, and the key's repeats cannot answer it.
void CommandButton::keyPressEvent(QKeyEvent* event)
{
    handleAsSpace(event, [this](QKeyEvent* key) { QPushButton::keyPressEvent(key); });
}

void CommandButton::keyReleaseEvent(QKeyEvent* event)
{
    handleAsSpace(event, [this](QKeyEvent* key) { QPushButton::keyReleaseEvent(key); });
}

// QPushButton's own painting, with its caption drawn by the brush that keeps unsmoothed text
// whole at every depth. The style's steps for a push button are taken one by one so that the
// panel keeps the button's palette as it is: styles keep each panel they draw in Qt's pixmap
// cache under the palette's key, and a palette made anew for every paint would add a panel to
// that cache each time a button is drawn.
void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QStyleOptionButton caption = option;
    caption.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        caption.palette.setBrush(
            group, QPalette::ButtonText,
            textBrush(caption.palette.color(group, QPalette::ButtonText), font()));
    painter.drawControl(QStyle::CE_PushButtonLabel, caption);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace forms
