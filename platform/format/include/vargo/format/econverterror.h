#pragma once

#include <QString>

#include <stdexcept>

namespace vargo {

// Raised when a text cannot be turned into a number or a date-time, or when a
// date-time value lies outside the calendar range. The message names the
// offending text, e.g. "'abc' is not a valid floating point value".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace vargo
