/*
 * Looks up layout-record data by linear search: a control's stored setting by key, or a window's
 * handler by control name, array index and event; it also builds a button's stored settings from
 * its size in twips.
 */
#include "records.h"

#include "units.h"

#include <QImage>
#include <cstring>

namespace forms {

QVariant bagValue(const PropertyBag& bag, const char* key)
{
    // The first entry with the key wins, and a missing key gives an invalid QVariant.
    for (const BagEntry& e : bag) {
        if (std::strcmp(e.key, key) == 0)
            return e.value;
    }
    return {};
}

Handler FormClass::handlerFor(const char* control, int index, Event event) const
{
    for (const Binding& b : bindings) {
        // All three must match, so index -1 finds only bindings that are not in a control array.
        if (b.event == event && b.index == index && std::strcmp(b.control, control) == 0)
            return b.handler;
    }
    return nullptr;
}

PropertyBag commandBag(int widthTwips, int heightTwips, const char* caption)
{
    return {
        {"_extentx", himetric(widthTwips)},
        {"_extenty", himetric(heightTwips)},
        {"iconalign", 0},
        {"icon", QVariant::fromValue(QImage())},
        {"caption", QString::fromUtf8(caption)},
        {"font", QVariant::fromValue(FontRecord{})},
    };
}

} // namespace forms
