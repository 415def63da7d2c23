/*
 * Keeps the QString description beside runtime_error's converted std::string copy.
 */
#include "error.h"

namespace forms {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

} // namespace forms
