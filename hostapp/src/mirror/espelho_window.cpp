#include "espelho_window.h"

#include "espelho_layouts.h"

#include "vargo/format/numbers.h"
#include "vargo/textprinter/previewdialog.h"
#include "vargo/ui/exception_hook.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The window's print dialog: the platform's, set up on the text printer's
// own printer.
class DialogoImpressao : public vargo::mirror::TPrintDialog {
public:
    DialogoImpressao(vargo::textprinter::TRDprint& rd, QWidget* parent) : m_rd(rd), m_parent(parent) { }
    bool Execute() override
    {
        m_rd.setSaida(vargo::textprinter::TRDprint::Saida::Impressora);
        QPrintDialog dialogo(m_rd.Impressora(), m_parent);
        return dialogo.exec() == QDialog::Accepted;
    }

private:
    vargo::textprinter::TRDprint& m_rd;
    QWidget* m_parent;
};

} // namespace

EspelhoWindow::EspelhoWindow(double empresa, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Espelho de Nota Fiscal de Saída"));
    resize(900, 560);
    m_janela.RDprint.setParent(this); // preview and progress windows over this one
    m_janela.PrintDialog1 = std::make_unique<DialogoImpressao>(m_janela.RDprint, this);

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(tr("&Layout:"), this));
    m_layouts = new QComboBox(this);
    for (const LayoutEspelho& l : layoutsEspelho())
        m_layouts->addItem(QLatin1String(l.titulo), QLatin1String(l.nome));
    qobject_cast<QLabel*>(topo->itemAt(0)->widget())->setBuddy(m_layouts);
    topo->addWidget(m_layouts);
    topo->addStretch();
    layout->addLayout(topo);

    m_grade = new QTableWidget(this);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->verticalHeader()->hide();
    // Tab leaves the grid for the buttons (arrows move inside it), so a
    // selection of several invoices survives the way to "Visualizar".
    m_grade->setTabKeyNavigation(false);
    layout->addWidget(m_grade);

    auto* botoes = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    botoes->addWidget(m_status);
    botoes->addStretch();
    auto* visualizar = new QPushButton(tr("&Visualizar"), this);
    visualizar->setObjectName(QStringLiteral("B_Visualizar"));
    auto* imprimir = new QPushButton(tr("&Imprimir"), this);
    auto* sair = new QPushButton(tr("&Sair"), this);
    botoes->addWidget(visualizar);
    botoes->addWidget(imprimir);
    botoes->addWidget(sair);
    layout->addLayout(botoes);
    connect(visualizar, &QPushButton::clicked, this, [this] { imprime(true); });
    connect(imprimir, &QPushButton::clicked, this, [this] { imprime(false); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grade, &QTableWidget::itemSelectionChanged, this,
            [this] { m_status->setText(tr("%1 nota(s) selecionada(s)").arg(selecionadas().size())); });

    m_janela.abreEmpresa(empresa);
    carrega();
}

void EspelhoWindow::carrega()
{
    vargo::db::Query& q = m_janela.Q_Nota_Saida;
    const QStringList colunas
        = {QStringLiteral("NOTA_SAIDA"),   QStringLiteral("SERIE"),       QStringLiteral("DATA_EMISSAO"),
           QStringLiteral("NOME_CLIENTE"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("TIPO_FRETE")};
    m_grade->setColumnCount(int(colunas.size()));
    m_grade->setHorizontalHeaderLabels(
        {tr("Nota"), tr("Série"), tr("Emissão"), tr("Cliente"), tr("Valor total"), tr("Frete")});
    const int posicao = q.recNo();
    m_grade->setRowCount(q.recordCount());
    int linha = 0;
    for (q.first(); !q.eof(); q.next(), ++linha) {
        for (int c = 0; c < colunas.size(); ++c) {
            vargo::db::Field& f = q.fieldByName(colunas[c]);
            auto* item = new QTableWidgetItem(c == 4 ? vargo::FormatFloat(QStringLiteral("###,###,##0.00"), f.asFloat())
                                                     : f.asString());
            if (c == 0)
                item->setData(Qt::UserRole, q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat());
            if (c == 0 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(linha, c, item);
        }
    }
    if (posicao > 0)
        q.setRecNo(posicao);
    m_grade->resizeColumnsToContents();
    m_status->setText(tr("%1 nota(s)").arg(linha));
}

QList<double> EspelhoWindow::selecionadas() const
{
    QList<double> chaves;
    for (int r = 0; r < m_grade->rowCount(); ++r)
        if (m_grade->item(r, 0) && m_grade->item(r, 0)->isSelected())
            chaves << m_grade->item(r, 0)->data(Qt::UserRole).toDouble();
    return chaves;
}

bool EspelhoWindow::imprime(bool visualizar)
{
    const QList<double> chaves = selecionadas();
    if (chaves.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), tr("Selecione ao menos uma nota fiscal."));
        return false;
    }
    // The grid's current invoice is the browse query's current row; its load
    // decides the observation source.
    m_janela.selecionaNota(m_grade->currentRow() >= 0 && m_grade->item(m_grade->currentRow(), 0)
                               ? m_grade->item(m_grade->currentRow(), 0)->data(Qt::UserRole).toDouble()
                               : chaves.first());
    m_janela.RDprint.OpcoesPreview.Preview = visualizar;
    m_janela.RDprint.OpcoesPreview.Titulo = tr("Espelho de Nota Fiscal - %1").arg(m_layouts->currentText());

    // Page generation runs in one call; a busy indicator keeps long batches
    // from looking like a hung window (printing shows its own progress).
    std::unique_ptr<QProgressDialog> progresso;
    if (chaves.size() > 20) {
        progresso = std::make_unique<QProgressDialog>(tr("Gerando o espelho de %1 notas...").arg(chaves.size()), QString(),
                                                      0, 0, this);
        progresso->setWindowModality(Qt::WindowModal);
        progresso->setMinimumDuration(0);
        progresso->show();
        QApplication::processEvents();
    }
    try {
        EspelhoHost::gravaSelecao(chaves);
        vargo::mirror::TF_Espelho_Nota_Saida* variavel = &m_janela;
        const LayoutEspelho& layout = layoutEspelho(m_layouts->currentData().toString());
        auto exportar = m_buscaExportacao ? m_buscaExportacao(layout) : exportacaoEspelho(layout);
        const auto trabalhoAnterior = m_janela.RDprint.ultimoTrabalho();
        // The indicator goes when the preview comes up.
        const QMetaObject::Connection c = connect(&m_janela.RDprint, &vargo::textprinter::TRDprint::previewAberto, this,
                                                  [&progresso] { progresso.reset(); });
        try {
            exportar(&variavel);
        } catch (...) {
            disconnect(c);
            throw;
        }
        disconnect(c);
        progresso.reset();
        EspelhoHost::limpaSelecao();
        // Printed on a queue: the job CUPS accepted.
        const auto& trabalho = m_janela.RDprint.ultimoTrabalho();
        if (!visualizar && trabalho && (!trabalhoAnterior || trabalhoAnterior->jobId != trabalho->jobId))
            m_status->setText(vargo::print::sentText(*trabalho));
        // After the preview (or the printing): the invoices whose mirror is
        // not legible, in one message.
        const QString excedentes = mensagemNotasExcedentes(m_janela, QLatin1String(layout.titulo));
        if (!excedentes.isEmpty())
            QMessageBox::warning(this, windowTitle(), excedentes);
    } catch (...) {
        progresso.reset();
        try {
            EspelhoHost::limpaSelecao();
        } catch (...) {
        }
        // The application's error window shows it (the library's, once the
        // session has handed it the connection).
        vargo::ui::handleException(this, std::current_exception());
        return false;
    }
    return true;
}
