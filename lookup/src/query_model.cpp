#include "vargo/lookup/query_model.h"

#include "vargo/db/dataset.h"

#include <climits>

namespace vargo::lookup {

using vargo::db::DataSet;
using vargo::db::FieldType;

namespace {

// Moves the cursor back where it was when the guard was made.
class CursorGuard {
public:
    explicit CursorGuard(DataSet* ds) : ds_(ds), rec_(ds->recNo()) {}
    ~CursorGuard()
    {
        if (rec_ > 0 && ds_->isActive() && ds_->state() == DataSet::State::Browse)
            ds_->setRecNo(rec_);
    }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    DataSet* ds_;
    int rec_;
};

bool navegavel(const DataSet* ds)
{
    // Moving the cursor while a row is being edited would post the edit
    // buffer into another row; the dialogs post every change at once.
    return ds && ds->isActive() && ds->state() == DataSet::State::Browse;
}

} // namespace

QueryModel::QueryModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), dataSet_(dataSet) {}

QueryModel::~QueryModel() = default;

int QueryModel::le(int ate)
{
    if (!navegavel(dataSet_))
        return 0;
    CursorGuard guard(dataSet_);
    dataSet_->setRecNo(ate);
    return dataSet_->recNo();
}

void QueryModel::reset()
{
    beginResetModel();
    const bool ativo = dataSet_ && dataSet_->isActive();
    colunas_ = ativo ? dataSet_->fieldCount() : 0;
    linhas_ = 0;
    completo_ = true;
    if (ativo) {
        linhas_ = le(kLote);
        completo_ = linhas_ < kLote;
    }
    endResetModel();
}

void QueryModel::atualizaLinhas(bool todas)
{
    if (!dataSet_ || !dataSet_->isActive() || colunas_ != dataSet_->fieldCount()) {
        reset();
        return;
    }
    if (todas && !completo_) {
        const int n = le(INT_MAX);
        if (n > linhas_) {
            beginInsertRows(QModelIndex(), linhas_, n - 1);
            linhas_ = n;
            endInsertRows();
        }
        completo_ = true;
    }
    if (linhas_ > 0 && colunas_ > 0)
        emit dataChanged(index(0, 0), index(linhas_ - 1, colunas_ - 1));
}

void QueryModel::setCampoMarca(int campo)
{
    campoMarca_ = campo;
    if (linhas_ > 0 && colunas_ > 0)
        emit dataChanged(index(0, 0), index(linhas_ - 1, colunas_ - 1));
}

void QueryModel::setCampoAtivo(int campo, const QColor& cor)
{
    campoAtivo_ = campo;
    corInativo_ = cor;
    if (linhas_ > 0 && colunas_ > 0)
        emit dataChanged(index(0, 0), index(linhas_ - 1, colunas_ - 1));
}

bool QueryModel::irPara(int linha)
{
    if (!navegavel(dataSet_) || linha < 0)
        return false;
    dataSet_->setRecNo(linha + 1);
    return dataSet_->recNo() == linha + 1;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : linhas_;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colunas_;
}

QVariant QueryModel::valor(int linha, int campo) const
{
    if (!navegavel(dataSet_) || campo < 0 || campo >= dataSet_->fieldCount())
        return {};
    CursorGuard guard(dataSet_);
    dataSet_->setRecNo(linha + 1);
    if (dataSet_->recNo() != linha + 1)
        return {};
    return dataSet_->valueAt(campo);
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= linhas_ || index.column() >= colunas_ || !navegavel(dataSet_)
        || index.column() >= dataSet_->fieldCount())
        return {};
    const int campo = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (campo == campoMarca_)
            return {};
        CursorGuard guard(dataSet_);
        dataSet_->setRecNo(index.row() + 1);
        if (dataSet_->recNo() != index.row() + 1 || campo >= dataSet_->fieldCount())
            return {};
        return dataSet_->field(campo).displayText();
    }
    case Qt::CheckStateRole:
        if (campo != campoMarca_)
            return {};
        return valor(index.row(), campo).toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const FieldType t = dataSet_->field(campo).dataType();
        if (t == FieldType::Integer || t == FieldType::Float)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        if (campoAtivo_ >= 0) {
            const QVariant v = valor(index.row(), campoAtivo_);
            // Numbers read as 1 or 1.0; both are the text "1" of an active row.
            const bool ativo = !v.isNull() && (v.toString() == QLatin1String("1") || v.toDouble() == 1.0);
            if (!ativo)
                return corInativo_;
        }
        return QColor(Qt::black);
    default:
        return {};
    }
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != campoMarca_ || !navegavel(dataSet_))
        return false;
    const bool marcado = value.toInt() == Qt::Checked;
    {
        CursorGuard guard(dataSet_);
        if (!irPara(index.row()))
            return false;
        dataSet_->edit();
        dataSet_->field(campoMarca_).setValue(QVariant(static_cast<qint64>(marcado ? 1 : 0)));
        dataSet_->post();
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == campoMarca_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colunas_ || !dataSet_ || !dataSet_->isActive()
        || section >= dataSet_->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::UserRole)
        return dataSet_->field(section).fieldName();
    if (role == Qt::DisplayRole)
        return section == campoMarca_ ? QString() : dataSet_->field(section).displayLabel();
    return {};
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !completo_ && navegavel(dataSet_);
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int alvo = linhas_ + kLote;
    const int n = le(alvo);
    completo_ = n < alvo;
    if (n > linhas_) {
        beginInsertRows(QModelIndex(), linhas_, n - 1);
        linhas_ = n;
        endInsertRows();
    }
}

} // namespace vargo::lookup
