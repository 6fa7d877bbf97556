#pragma once
// What the grid re-sort needs of the query behind a grid: its SQL text as a
// list of lines and a way to open it again. The database layer's query class
// implements it (or an adapter does); the forms know nothing else of it.

#include <QString>
#include <QStringList>

namespace vargo::forms {

class ISortableQuery {
public:
    virtual ~ISortableQuery();
    virtual QStringList SQL() const = 0;
    // Replaces the SQL text (which closes the query).
    virtual void setSQL(const QStringList& lines) = 0;
    // Opens the query again; throws when the statement fails.
    virtual void Open() = 0;
};

// The SQL text re-sorted by `campo` (a field name, double-quoted in the
// output with inner double quotes doubled): everything from the last line
// holding "/* Clausula ORDER BY */" on is dropped (a marker on the first line
// counts as none, and then "/* Clausula WHERE */" is appended), then
// "/* Clausula ORDER BY */" and `ORDER BY "campo"` are appended.
QStringList OrdenaSqlPorCampo(const QStringList& sql, const QString& campo);

} // namespace vargo::forms
