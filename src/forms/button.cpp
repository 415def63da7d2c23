#include "button.h"

#include "error.h"
#include "fonts.h"

namespace forms {

CommandButton::CommandButton(const PropertyBag& bag, QWidget* parent)
    : QPushButton(parent), m_bag(bag)
{
    const QVariant caption = bagValue(bag, "caption");
    const QVariant font = bagValue(bag, "font");
    if (!caption.isValid() || !font.canConvert<FontRecord>())
        throw Error(QStringLiteral("The button control cannot be made: its settings are incomplete"));
    setText(caption.toString());
    setFont(makeFont(font.value<FontRecord>()));
    // No button of any window is its default or cancel button.
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace forms
