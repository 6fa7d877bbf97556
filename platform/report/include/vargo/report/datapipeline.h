#pragma once

#include <QString>
#include <QVariant>

namespace vargo::report {

// The rows a report (or sub-report) walks. A pipeline is positioned on one row
// at a time; the engine moves it with first()/next() and, to let group footers
// see the last row of their group, steps back one row with prior() after it
// has looked at the following row. Adapters over query results keep the rows
// they have read so that prior() is cheap.
//
// Field names are compared without regard to case.
class DataPipeline {
public:
    explicit DataPipeline(QString name = {}) : m_name(std::move(name)) { }
    virtual ~DataPipeline();
    DataPipeline(const DataPipeline&) = delete;
    DataPipeline& operator=(const DataPipeline&) = delete;

    // Moves to the first row; false when there is none (eof() is then true).
    virtual bool first() = 0;
    // Moves to the following row; false (and eof() true) past the last one.
    virtual bool next() = 0;
    // Moves back one row; from the eof position it returns to the last row.
    virtual bool prior() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // Value of a field of the current row; an invalid QVariant when the field
    // does not exist or the pipeline is not on a row.
    virtual QVariant value(const QString& field) const = 0;
    // Text shown for a field by a component without display format or
    // formatter of its own. Defaults to defaultFormatValue() without pattern.
    virtual QString displayText(const QString& field) const;

    bool hasField(const QString& field) const;

    const QString& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace vargo::report
