#pragma once
// Shared vocabulary of the database access layer: field types, the error type
// and the date-time representation every layer above uses.

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace vargo::db {

/// Name of the library's database component: the library's queries name it,
/// and the host's connection is adopted under it. (A constant, not a QString
/// object: the library's load constructor may run before dynamic
/// initialisation.)
inline constexpr QLatin1String kLibraryDatabase{"Data_Base"};

/// Data type of a field or parameter, as the layers above ask for it.
enum class FieldType { Unknown, String, Integer, Float, DateTime, Date, Blob };

/// Every failure of the access layer: a message for the user plus, where the
/// backend gave one, its native error code.
class DatabaseError : public std::runtime_error {
public:
    /// What went wrong, as far as callers act on it whatever the engine.
    enum class Kind {
        Other,
        ReadOnly, ///< a write where only reads are allowed (read-only file, ReadOnlyScope)
        Connection, ///< the server cannot be reached, refused the login, or the connection was lost
        Cancelled, ///< the statement was stopped (Connection::cancel: a time limit, an interrupt)
    };
    explicit DatabaseError(const QString& message, int nativeCode = 0, Kind kind = Kind::Other);
    QString message() const { return m_message; }
    int nativeCode() const { return m_nativeCode; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    int m_nativeCode;
    Kind m_kind;
};

/// Date-time values are doubles: days since 30 December 1899, the fraction
/// being the time of day. This is also how the database stores them, so
/// comparisons, BETWEEN and date arithmetic work on the stored numbers.
using DateTime = double;

DateTime toDateTime(const QDateTime& dt);
DateTime toDateTime(const QDate& d);
QDateTime fromDateTime(DateTime value);

} // namespace vargo::db
