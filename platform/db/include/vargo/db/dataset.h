#pragma once
// Datasets: a cursor over rows of named fields. Query reads its rows from the
// database; MemTable holds rows built in memory. Both can be edited in memory
// (edit, append, post, delete) without anything being written back.

#include "vargo/db/types.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace vargo::db {

class DataSet;
class Database;
class RowBuffer;

class Field {
public:
    QString fieldName() const { return m_name; }
    /// The column title grids and exports show: the field name.
    QString displayLabel() const { return m_name; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format) { m_format = format; }
    FieldType dataType() const { return m_type; }
    int index() const { return m_index; }
    int size() const { return m_size; }

    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    DateTime asDateTime() const;
    QByteArray asBytes() const;
    /// Text as grids show it: after the display format when there is one.
    QString displayText() const;

    /// Only while the dataset is in edit or insert state.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsDateTime(DateTime v) { setValue(v); }
    void clear() { setValue(QVariant()); }

private:
    friend class DataSet;
    Field(DataSet* owner, int index, QString name, FieldType type, int size);
    DataSet* m_owner;
    int m_index;
    QString m_name;
    QString m_format;
    FieldType m_type;
    int m_size;
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString objectName() const { return m_objectName; }
    void setObjectName(const QString& n) { m_objectName = n; }

    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    virtual void close();

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    /// Number of rows; for a query this reads the rest of the result.
    int recordCount();
    /// 1-based position of the current row, 0 when there is none.
    int recNo() const { return hasRow() ? m_rec + 1 : 0; }
    /// Moves to the 1-based row `n` (clamped to the rows there are).
    void setRecNo(int n);

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name);
    QStringList fieldNames() const;

    void edit();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    /// Moves to the first row whose fields equal the values (text compared
    /// without regard to case when `caseInsensitive`); false when none.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);

    /// Raw value of a cell of the current row (for grids and pipelines).
    QVariant valueAt(int fieldIndex) const;

    /// Memory the rows may take: the rows past it are kept in a temporary
    /// file (in the system's temporary folder, gone when the data set closes)
    /// and read back as the cursor reaches them; 0 keeps them all in memory.
    /// Counting, moving, editing and locating work the same either way.
    static constexpr qint64 kDefaultRowMemoryLimit = 16 * 1024 * 1024;
    void setRowMemoryLimit(qint64 bytes);
    qint64 rowMemoryLimit() const { return m_rowMemoryLimit; }
    /// Rows now kept in the temporary file.
    int spilledRowCount() const;

protected:
    void defineFields(std::vector<std::unique_ptr<Field>> fields);
    std::unique_ptr<Field> makeField(int index, const QString& name, FieldType type, int size = 0);
    void setActive(bool active);
    void resetCursor();
    /// Keeps a fetched row as it is typed (numbers, UTF-8 text, bytes).
    void appendRow(const RowBuffer& row);
    void clearRows();
    /// Reads one more row from the source; false when there are none.
    virtual bool fetchRow() { return false; }
    virtual bool isEditable() const { return true; }
    void attachTo(Database* db);
    void detach();
    [[noreturn]] void fail(const QString& message) const;

private:
    friend class Field;
    class Rows;
    struct Cell;
    int rowCount() const;
    bool hasRow() const { return m_rec >= 0 && m_rec < rowCount(); }
    /// The stored number or text of the current row; none while a row is
    /// edited or where only the QVariant reading applies.
    std::optional<Cell> cellAt(int fieldIndex) const;
    bool ensureRow(int index);
    void fetchAll();
    void requireBrowse(const char* op) const;

    QString m_objectName;
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_index; // upper-cased name → field index
    qint64 m_rowMemoryLimit = kDefaultRowMemoryLimit;
    std::unique_ptr<Rows> m_rows;
    std::vector<QVariant> m_editBuffer;
    int m_rec = -1;
    bool m_eof = true;
    bool m_bof = true;
    Database* m_database = nullptr;
};

} // namespace vargo::db
