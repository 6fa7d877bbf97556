#pragma once

#include <QString>

#include <stdexcept>

namespace vargo::report {

// Raised for every failure of the report engine: a bad layout (unknown field,
// component without a pipeline), an unwritable output file, a printer that
// cannot be opened. The message names the report, band and component involved.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Raised when a run is stopped on request (a progress handler that asks to
// stop); nothing of the run is output.
class ReportCancelled : public ReportError {
public:
    using ReportError::ReportError;
};

} // namespace vargo::report
