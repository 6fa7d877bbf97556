#pragma once
// Table model over a dataset for the search dialogs' grids. Rows are read
// from the dataset in batches as the view scrolls (canFetchMore/fetchMore),
// so a result of any size shows its first screen at once and rows nobody
// looked at are never read from the database.
//
// The model reads a cell by moving the dataset's cursor to the row and back
// again, so the dataset's current row stays where its owner left it.
// After the dataset is opened, closed or given new SQL, call reset().

#include <QAbstractTableModel>
#include <QColor>

namespace vargo::db {
class DataSet;
}

namespace vargo::lookup {

/// The title of a column: the field's label as the SQL gives it (an alias
/// such as "Razão Social" stays as it is); a raw column name in capitals
/// ("NOME_FANTASIA") reads as words ("Nome Fantasia"), with the accents of
/// the usual words of the system ("CODIGO" → "Código").
QString rotuloCampo(const QString& nome);
/// rotuloCampo in the session's language (the program's known titles are
/// translated; any other shows as written).
QString tituloCampo(const QString& nome);

class QueryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// Rows read per batch (a few screens of a grid).
    static constexpr int kLote = 200;

    explicit QueryModel(vargo::db::DataSet* dataSet, QObject* parent = nullptr);
    ~QueryModel() override;

    vargo::db::DataSet* dataSet() const { return m_dataSet; }

    /// Re-reads the fields and the first batch of rows.
    void reset();
    /// After the dataset's rows were edited or read further by its owner:
    /// shows every row the dataset has read so far and repaints the cells.
    /// `todas` reads the rest of the result first.
    void atualizaLinhas(bool todas = false);

    /// A field shown as a check box (value "1" checked, anything else not)
    /// that the user may tick; -1 for none. Ticks edit the dataset in memory.
    void setCampoMarca(int campo);
    /// Rows whose `campo` is not "1" are drawn in `cor`; -1 for none.
    void setCampoAtivo(int campo, const QColor& cor = QColor(Qt::red));

    /// Moves the dataset's cursor to `linha` (0-based); false when past the end.
    bool irPara(int linha);
    /// True when every row of the result has been read.
    bool completo() const { return m_completo; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// DisplayRole: the field's label; UserRole: the field's name.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    /// Reads up to `ate` rows in total; returns how many the dataset holds then.
    int le(int ate);
    QVariant valor(int linha, int campo) const;

    vargo::db::DataSet* m_dataSet;
    int m_linhas = 0;
    int m_colunas = 0;
    bool m_completo = true;
    int m_campoMarca = -1;
    int m_campoAtivo = -1;
    QColor m_corInativo;
};

} // namespace vargo::lookup
