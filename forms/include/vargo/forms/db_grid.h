#pragma once
// Data-aware grid (our stand-in for the VCL's TDBGrid): a table view over a
// query's rows whose columns are the query's fields. Its selected column
// (SelectedIndex) exists even when there are no rows. A click on a column
// title emits TitleClick; a window binds it to its re-sort (CliqueTitulo).
//
// A plain QTableView in a window stands for a component grid instead
// (the DevExpress grid): the Enter rule of the base windows tells them apart.

#include <QTableView>

namespace vargo::forms {

class ISortableQuery;

class TDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // Number of fields (the model's columns).
    int FieldCount() const;
    // Field name of a column: the header's Qt::UserRole data when set, else
    // its display text.
    QString FieldName(int column) const;

    int SelectedIndex() const;
    // Selects `column` (keeping the current row, or the first row).
    void setSelectedIndex(int column);

    // The query that feeds the grid (not owned); null when none.
    ISortableQuery* DataSet() const { return m_dataSet; }
    void setDataSet(ISortableQuery* query) { m_dataSet = query; }

signals:
    void TitleClick(int column);

private:
    ISortableQuery* m_dataSet = nullptr;
    int m_selected = 0;
};

} // namespace vargo::forms
