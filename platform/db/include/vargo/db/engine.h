#pragma once
// The engine interface below the access layer: what a database engine (the
// embedded SQLite file, a PostgreSQL server) gives a Connection. Query,
// Database and the exports work only through it; engine-specific code lives
// behind it (platform/db) and in the composition root (db/engine).

#include "vargo/db/types.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vargo::db {

enum class EngineKind { SQLite, PostgreSQL };

/// What a fetched cell holds. Dates are DateTime numbers (days since
/// 1899-12-30) whatever the engine stores.
enum class CellType : std::uint8_t { Null, Integer, Float, Text, DateTime, Blob };

/// One fetched row: typed cells, text and blob bytes in one buffer. Reused
/// from row to row, so a fetch allocates only when a row is larger than any
/// before it.
class RowBuffer {
public:
    void reset(int columns);
    int size() const { return static_cast<int>(m_cells.size()); }

    void setNull(int c) { m_cells[static_cast<size_t>(c)] = {}; }
    void setInteger(int c, qint64 v);
    void setFloat(int c, double v);
    void setDateTime(int c, double v);
    void setText(int c, std::string_view utf8) { setBytes(c, CellType::Text, utf8); }
    void setBlob(int c, std::string_view bytes) { setBytes(c, CellType::Blob, bytes); }

    CellType type(int c) const { return m_cells[static_cast<size_t>(c)].type; }
    bool isNull(int c) const { return type(c) == CellType::Null; }
    qint64 integer(int c) const { return m_cells[static_cast<size_t>(c)].i; }
    /// Float and DateTime cells.
    double number(int c) const { return m_cells[static_cast<size_t>(c)].d; }
    /// Text (UTF-8) and Blob cells.
    std::string_view bytes(int c) const
    {
        const Cell& cell = m_cells[static_cast<size_t>(c)];
        return {m_bytes.data() + cell.offset, cell.length};
    }
    /// The cell as the QVariant the dataset layer keeps (null, qint64,
    /// double, QString, QByteArray; dates as their double).
    QVariant toVariant(int c) const;

private:
    struct Cell {
        CellType type = CellType::Null;
        union {
            qint64 i = 0;
            double d;
        };
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    void setBytes(int c, CellType type, std::string_view bytes);
    std::vector<Cell> m_cells;
    std::string m_bytes;
};

/// A result column: its name and the field type the dataset layer gives it
/// (from the declared type of a table column, else from the value).
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
};

/// A parameter value with the type it was set with (Param::setAsX).
struct ParamValue {
    FieldType type = FieldType::Unknown;
    QVariant value;
};

/// One native statement (already translated), prepared on a connection.
class EngineStatement {
public:
    virtual ~EngineStatement() = default;

    /// Names of the parameters (":name" without the colon, "1" for a
    /// positional one), in the order execute() and open() take their values.
    virtual const std::vector<QString>& parameterNames() const = 0;

    /// Runs the statement to its end for its effect; rows are discarded.
    virtual void execute(const std::vector<ParamValue>& values) = 0;
    /// Runs a statement that returns rows and positions before the first;
    /// rows are fetched lazily. False (and nothing run) when the statement
    /// returns no result set.
    virtual bool open(const std::vector<ParamValue>& values) = 0;
    /// The result's columns (after open()).
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    /// Reads the next row; false when there is none (the statement is then
    /// finished and holds nothing on the server).
    virtual bool fetch(RowBuffer& row) = 0;
    /// Rows changed by the last execute().
    virtual qint64 rowsAffected() const = 0;
    /// Ends what open() began (rows not read are dropped, locks and server
    /// cursors released), so that the statement can be kept and run again.
    virtual void release() = 0;
};

/// One open connection of an engine.
class EngineConnection {
public:
    virtual ~EngineConnection() = default;

    virtual EngineKind kind() const = 0;
    /// The database as messages and the status bar show it (a file name, or
    /// the server's URI without any password).
    virtual QString displayName() const = 0;
    /// The SQLite handle or the PGconn, for the composition root (db/).
    virtual void* nativeHandle() const = 0;
    /// The login role as the server names it; empty for the embedded engine.
    virtual QString serverUser() = 0;

    /// Prepares one native statement; null for text with no statement
    /// (blanks, comments). `parameterNames`, when given, names the
    /// statement's numbered parameters ($1, $2 ... on a server) as the
    /// source wrote them (":NAME"); without, the text names its own (":name").
    virtual std::unique_ptr<EngineStatement> prepare(const std::string& sql,
                                                     const std::vector<std::string>* parameterNames = nullptr)
        = 0;
    /// Runs native SQL (any number of statements, no parameters).
    virtual void exec(const std::string& sql) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    /// True while a transaction begun by the program is open.
    virtual bool inTransaction() const = 0;
    /// Statements only read while on (Connection::ReadOnlyScope counts).
    virtual void setQueryOnly(bool on) = 0;

    /// Stops the statement running now and fails every statement that runs,
    /// opens or fetches afterwards with a DatabaseError of kind Cancelled,
    /// until clearCancel(). Safe to call from a signal handler or another
    /// thread (an atomic flag, sqlite3_interrupt, PQcancel). Ending what
    /// is open (release, rollback) still works.
    virtual void cancel() = 0;
    virtual void clearCancel() = 0;
};

} // namespace vargo::db
