#include "vargo/lookup/query_model.h"

#include "vargo/db/dataset.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <climits>

namespace vargo::lookup {

using vargo::db::DataSet;
using vargo::db::FieldType;

namespace {

// Moves the cursor back where it was when the guard was made.
class CursorGuard {
public:
    explicit CursorGuard(DataSet* ds) : m_ds(ds), m_rec(ds->recNo()) { }
    ~CursorGuard()
    {
        if (m_rec > 0 && m_ds->isActive() && m_ds->state() == DataSet::State::Browse)
            m_ds->setRecNo(m_rec);
    }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    DataSet* m_ds;
    int m_rec;
};

bool navegavel(const DataSet* ds)
{
    // Moving the cursor while a row is being edited would post the edit
    // buffer into another row; the dialogs post every change at once.
    return ds && ds->isActive() && ds->state() == DataSet::State::Browse;
}

} // namespace

QString rotuloCampo(const QString& nome)
{
    static const QRegularExpression bruto(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!bruto.match(nome).hasMatch())
        return nome;
    // Words of the system's tables that carry an accent.
    static const QHash<QString, QString> acentos = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("RAZAO"), QStringLiteral("Razão")},
        {QStringLiteral("NUMERO"), QStringLiteral("Número")},
        {QStringLiteral("EMISSAO"), QStringLiteral("Emissão")},
        {QStringLiteral("SERIE"), QStringLiteral("Série")},
        {QStringLiteral("SITUACAO"), QStringLiteral("Situação")},
        {QStringLiteral("COMISSAO"), QStringLiteral("Comissão")},
        {QStringLiteral("LIQUIDACAO"), QStringLiteral("Liquidação")},
        {QStringLiteral("OBSERVACAO"), QStringLiteral("Observação")},
        {QStringLiteral("ENDERECO"), QStringLiteral("Endereço")},
        {QStringLiteral("MUNICIPIO"), QStringLiteral("Município")},
        {QStringLiteral("PRECO"), QStringLiteral("Preço")},
        {QStringLiteral("UNITARIO"), QStringLiteral("Unitário")},
        {QStringLiteral("USUARIO"), QStringLiteral("Usuário")},
        {QStringLiteral("EQUIPE"), QStringLiteral("Equipe")},
    };
    // Joining words in small letters; other short words are abbreviations
    // ("UF", "ID") and stay in capitals.
    static const QStringList ligacoes = {QStringLiteral("DE"),  QStringLiteral("DA"),  QStringLiteral("DO"),
                                         QStringLiteral("DAS"), QStringLiteral("DOS"), QStringLiteral("E")};
    QStringList palavras;
    for (const QString& p : nome.split(u'_', Qt::SkipEmptyParts)) {
        const auto a = acentos.constFind(p);
        if (a != acentos.cend())
            palavras << *a;
        else if (!palavras.isEmpty() && ligacoes.contains(p))
            palavras << p.toLower();
        else if (p.size() <= 2)
            palavras << p;
        else
            palavras << p.left(1) + p.mid(1).toLower();
    }
    return palavras.isEmpty() ? nome : palavras.join(u' ');
}

// Column titles of the program's searches (the aliases their statements
// give, and the labels raw column names read as) in the session's language.
// A title not listed here shows as written.
[[maybe_unused]] static const char* const kTitulos[] = {
    QT_TRANSLATE_NOOP("Campos", "Código"),
    QT_TRANSLATE_NOOP("Campos", "Razão Social"),
    QT_TRANSLATE_NOOP("Campos", "Nome Fantasia"),
    QT_TRANSLATE_NOOP("Campos", "Cidade"),
    QT_TRANSLATE_NOOP("Campos", "Descrição"),
    QT_TRANSLATE_NOOP("Campos", "Unidade"),
    QT_TRANSLATE_NOOP("Campos", "Nome"),
    QT_TRANSLATE_NOOP("Campos", "Equipe"),
    QT_TRANSLATE_NOOP("Campos", "Situação"),
    QT_TRANSLATE_NOOP("Campos", "Data"),
    QT_TRANSLATE_NOOP("Campos", "Número"),
    QT_TRANSLATE_NOOP("Campos", "Série"),
    QT_TRANSLATE_NOOP("Campos", "Emissão"),
    QT_TRANSLATE_NOOP("Campos", "Valor"),
    QT_TRANSLATE_NOOP("Campos", "Usuário"),
    QT_TRANSLATE_NOOP("Campos", "Empresa"),
    QT_TRANSLATE_NOOP("Campos", "Código Representante"),
    QT_TRANSLATE_NOOP("Campos", "Código Cliente"),
    QT_TRANSLATE_NOOP("Campos", "Código Produto"),
    QT_TRANSLATE_NOOP("Campos", "Código Equipe"),
};

QString tituloCampo(const QString& nome)
{
    const QString rotulo = rotuloCampo(nome);
    const QByteArray fonte = rotulo.toUtf8();
    return QCoreApplication::translate("Campos", fonte.constData());
}

QueryModel::QueryModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
}

QueryModel::~QueryModel() = default;

int QueryModel::le(int ate)
{
    if (!navegavel(m_dataSet))
        return 0;
    CursorGuard guard(m_dataSet);
    m_dataSet->setRecNo(ate);
    return m_dataSet->recNo();
}

void QueryModel::reset()
{
    beginResetModel();
    const bool ativo = m_dataSet && m_dataSet->isActive();
    m_colunas = ativo ? m_dataSet->fieldCount() : 0;
    m_linhas = 0;
    m_completo = true;
    if (ativo) {
        m_linhas = le(kLote);
        m_completo = m_linhas < kLote;
    }
    endResetModel();
}

void QueryModel::atualizaLinhas(bool todas)
{
    if (!m_dataSet || !m_dataSet->isActive() || m_colunas != m_dataSet->fieldCount()) {
        reset();
        return;
    }
    if (todas && !m_completo) {
        const int n = le(INT_MAX);
        if (n > m_linhas) {
            beginInsertRows(QModelIndex(), m_linhas, n - 1);
            m_linhas = n;
            endInsertRows();
        }
        m_completo = true;
    }
    if (m_linhas > 0 && m_colunas > 0)
        emit dataChanged(index(0, 0), index(m_linhas - 1, m_colunas - 1));
}

void QueryModel::setCampoMarca(int campo)
{
    m_campoMarca = campo;
    if (m_linhas > 0 && m_colunas > 0)
        emit dataChanged(index(0, 0), index(m_linhas - 1, m_colunas - 1));
}

void QueryModel::setCampoAtivo(int campo, const QColor& cor)
{
    m_campoAtivo = campo;
    m_corInativo = cor;
    if (m_linhas > 0 && m_colunas > 0)
        emit dataChanged(index(0, 0), index(m_linhas - 1, m_colunas - 1));
}

bool QueryModel::irPara(int linha)
{
    if (!navegavel(m_dataSet) || linha < 0)
        return false;
    m_dataSet->setRecNo(linha + 1);
    return m_dataSet->recNo() == linha + 1;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_linhas;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_colunas;
}

QVariant QueryModel::valor(int linha, int campo) const
{
    if (!navegavel(m_dataSet) || campo < 0 || campo >= m_dataSet->fieldCount())
        return {};
    CursorGuard guard(m_dataSet);
    m_dataSet->setRecNo(linha + 1);
    if (m_dataSet->recNo() != linha + 1)
        return {};
    return m_dataSet->valueAt(campo);
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_linhas || index.column() >= m_colunas || !navegavel(m_dataSet)
        || index.column() >= m_dataSet->fieldCount())
        return {};
    const int campo = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (campo == m_campoMarca)
            return {};
        CursorGuard guard(m_dataSet);
        m_dataSet->setRecNo(index.row() + 1);
        if (m_dataSet->recNo() != index.row() + 1 || campo >= m_dataSet->fieldCount())
            return {};
        return m_dataSet->field(campo).displayText();
    }
    case Qt::CheckStateRole:
        if (campo != m_campoMarca)
            return {};
        return valor(index.row(), campo).toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const FieldType t = m_dataSet->field(campo).dataType();
        if (t == FieldType::Integer || t == FieldType::Float)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        if (m_campoAtivo >= 0) {
            const QVariant v = valor(index.row(), m_campoAtivo);
            // Numbers read as 1 or 1.0; both are the text "1" of an active row.
            const bool ativo = !v.isNull() && (v.toString() == QLatin1String("1") || v.toDouble() == 1.0);
            if (!ativo)
                return m_corInativo;
        }
        return QColor(Qt::black);
    default:
        return {};
    }
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != m_campoMarca || !navegavel(m_dataSet))
        return false;
    const bool marcado = value.toInt() == Qt::Checked;
    {
        CursorGuard guard(m_dataSet);
        if (!irPara(index.row()))
            return false;
        m_dataSet->edit();
        m_dataSet->field(m_campoMarca).setValue(QVariant(static_cast<qint64>(marcado ? 1 : 0)));
        m_dataSet->post();
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_campoMarca)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas || !m_dataSet || !m_dataSet->isActive()
        || section >= m_dataSet->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::UserRole)
        return m_dataSet->field(section).fieldName();
    if (role == Qt::DisplayRole)
        return section == m_campoMarca ? QString() : tituloCampo(m_dataSet->field(section).displayLabel());
    return {};
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_completo && navegavel(m_dataSet);
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int alvo = m_linhas + kLote;
    const int n = le(alvo);
    m_completo = n < alvo;
    if (n > m_linhas) {
        beginInsertRows(QModelIndex(), m_linhas, n - 1);
        m_linhas = n;
        endInsertRows();
    }
}

} // namespace vargo::lookup
