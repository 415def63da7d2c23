#pragma once

#include <QString>

#include <stdexcept>

namespace forms {

// The one error type of the run time: a failed platform call or a control that could not be
// made. Handlers never catch it; the run time's dispatch does.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

} // namespace forms
