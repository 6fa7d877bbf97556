#pragma once
// Short-lived SQL queries on a named database component. The SQL text is a
// list of lines; parameters (":name", ":1") are taken from the text and bound
// by type. Rows are read from the database as the cursor moves.

#include "vargo/db/dataset.h"
#include "vargo/db/database.h"

#include <QStringList>
#include <memory>

namespace vargo::db {

class Query;

/// The SQL text as a list of lines. Any change closes the query and rebuilds
/// the parameter list (keeping the values of parameters that remain).
class SqlLines {
public:
    void clear();
    void add(const QString& line);
    void insert(int index, const QString& line);
    void removeAt(int index);
    void setText(const QString& text);
    QString text() const; ///< every line followed by a line break
    int count() const { return static_cast<int>(m_lines.size()); }
    QString at(int index) const { return m_lines.at(index); }
    int indexOf(const QString& line) const { return static_cast<int>(m_lines.indexOf(line)); }
    const QStringList& lines() const { return m_lines; }
    void setLines(const QStringList& lines);

private:
    friend class Query;
    explicit SqlLines(Query* owner) : m_owner(owner) { }
    void changed();
    Query* m_owner;
    QStringList m_lines;
};

class Param {
public:
    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    bool isBound() const { return m_type != FieldType::Unknown; }

    void setAsFloat(double v) { set(FieldType::Float, v); }
    void setAsInteger(qint64 v) { set(FieldType::Integer, v); }
    void setAsString(const QString& v) { set(FieldType::String, v); }
    void setAsDate(DateTime v) { set(FieldType::Date, v); }
    void setAsDateTime(DateTime v) { set(FieldType::DateTime, v); }
    void setAsBlob(const QByteArray& v) { set(FieldType::Blob, v); }
    /// A typed null.
    void clear(FieldType type = FieldType::String) { set(type, QVariant()); }

private:
    friend class Query;
    explicit Param(QString name) : m_name(std::move(name)) { }
    void set(FieldType t, const QVariant& v)
    {
        m_type = t;
        m_value = v;
    }
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
};

class Query : public DataSet {
public:
    explicit Query(const QString& databaseName = vargo::db::kLibraryDatabase, Session& session = Session::defaultSession());
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);

    SqlLines& sql() { return m_sql; }
    const SqlLines& sql() const { return m_sql; }

    int paramCount() const { return static_cast<int>(m_params.size()); }
    Param& param(int index) { return *m_params.at(static_cast<size_t>(index)); }
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);

    /// Runs the text and positions on the first row. The last statement of
    /// the translated text must return rows.
    void open();
    /// Runs the text for its effect; no rows are kept.
    void execSQL();
    void close() override;
    /// Rows changed by the last execSQL.
    int rowsAffected() const { return m_rowsAffected; }

    /// With cached updates on, rows can be edited, appended and deleted in
    /// memory; nothing is ever written back to the database.
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }

    /// Parameter names in order of first appearance in `text` (quotes and
    /// comments skipped).
    static QStringList parseParamNames(const QString& text);

protected:
    bool fetchRow() override;
    bool isEditable() const override { return m_cachedUpdates; }

private:
    friend class SqlLines;
    struct Cursor;
    void sqlChanged();
    Database& resolveDatabase();
    Connection::Translation translated(Connection& conn);
    void bindValues(const EngineStatement& st, std::vector<ParamValue>& values);
    void runToEnd(Connection& conn, const Connection::Translation& t, size_t index);

    QString m_databaseName;
    Session* m_session;
    SqlLines m_sql{this};
    std::vector<std::unique_ptr<Param>> m_params;
    std::unique_ptr<Cursor> m_cursor;
    bool m_cachedUpdates = false;
    int m_rowsAffected = 0;
};

/// A dataset whose rows live only in memory (summary tables of reports,
/// pick lists). Define its fields, open it, then append rows.
class MemTable : public DataSet {
public:
    void addFieldDef(const QString& name, FieldType type, int size = 0);
    void open();
    /// Removes every row; the table stays open.
    void emptyTable();

private:
    struct Def {
        QString name;
        FieldType type;
        int size;
    };
    std::vector<Def> m_defs;
};

} // namespace vargo::db
