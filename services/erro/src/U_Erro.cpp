#include "vargo/erro/U_Erro.h"

#include "erro_bitmaps_p.h"

#include "vargo/inconsistencia/U_ProcessarContabilizacaoInconsistencia.h"

#include "vargo/db/query.h"
#include "vargo/ui/abort.h"
#include "vargo/ui/translated_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <memory>

namespace vargo::erro {

TF_Erro* F_Erro = nullptr;

namespace {

// The marker of the online-accounting fault; searched case-sensitively.
const QString kMarcaContabil = QStringLiteral("CTB_ONLINE");

QString mensagemDe(std::exception_ptr error, bool& silencioso)
{
    silencioso = false;
    try {
        std::rethrow_exception(error);
    } catch (const vargo::ui::EAbort&) {
        silencioso = true;
    } catch (const vargo::db::DatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Not an exception class: there is no message to word.
    }
    return {};
}

void executa(const QStringList& partes)
{
    // One line, the parts joined without line breaks.
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().clear();
    q.sql().add(partes.join(QString()));
    q.execSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    // Texts follow a change of language: the window is created at load.
    const char* const ctx = staticMetaObject.className();
    vargo::ui::setTranslated(this, "windowTitle", ctx, QT_TR_NOOP("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(vargo::erro::fundo());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(vargo::erro::icone());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, QColor(0, 0, 128));
    memoPal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPal);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(this);
    vargo::ui::setTranslated(SpeedButton1, "text", ctx, QT_TR_NOOP("&OK"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette btnPal = SpeedButton1->palette();
    btnPal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    SpeedButton1->setPalette(btnPal);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    vargo::ui::setTranslated(Copiarinformaestcnicas1, "text", ctx, QT_TR_NOOP("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    Fechar1 = PopupMenu1->addAction(QString());
    vargo::ui::setTranslated(Fechar1, "text", ctx, QT_TR_NOOP("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    // The menu's shortcut works while the window is active, as the menu of
    // the memo's design does, not only while the menu is open.
    addAction(Fechar1);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
}

TF_Erro::~TF_Erro()
{
    if (F_Erro == this)
        F_Erro = nullptr;
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    // The memo's whole text ends with its own line break, so an empty line
    // follows it before the second header.
    QString memo;
    const QStringList linhas = Memo1->toPlainText().split(QLatin1Char('\n'));
    if (!Memo1->toPlainText().isEmpty())
        for (const QString& l : linhas)
            memo += l + QStringLiteral("\r\n");
    const QStringList lista{QStringLiteral("****** Mensagem Exibida ******"), memo, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& l : lista)
        texto += l + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(texto);
}

void TF_Erro::Translate(QObject*, std::exception_ptr error)
{
    if (!error)
        return;
    bool silencioso = false;
    const QString mensagem = mensagemDe(error, silencioso);
    if (silencioso)
        return;
    if (mensagem.contains(kMarcaContabil, Qt::CaseSensitive)) {
        processaInconsistencias();
        return;
    }

    sMensagemTecnica = mensagem;
    {
        vargo::db::Query q(vargo::db::kLibraryDatabase);
        q.sql().add(QStringLiteral("select vargo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.paramByName(QStringLiteral("1")).setAsString(mensagem);
        q.open();
        Memo1->setPlainText(q.fieldByName(QStringLiteral("mensagem")).asString());
    }
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

void TF_Erro::processaInconsistencias()
{
    // 1. Record; a failure here leaves the handler before anything else.
    executa({QStringLiteral("BEGIN"), QStringLiteral("  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
             QStringLiteral("END;")});

    // 2. List, when there is anything to list.
    std::exception_ptr falha;
    TF_ProcessarContabilizacaoInconsistencia* janela = nullptr;
    try {
        janela = new TF_ProcessarContabilizacaoInconsistencia();
        janela->Q_Inconsistencia->close();
        janela->Q_Inconsistencia->open();
        if (!janela->Q_Inconsistencia->isEmpty())
            janela->exec();
    } catch (...) {
        falha = std::current_exception();
    }

    // 3. Release and clear, also after a failure of step 2.
    if (janela)
        janela->Free();
    executa({QStringLiteral("BEGIN"), QStringLiteral("  VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
             QStringLiteral("  DELETE VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO;"), QStringLiteral("END;")});
    if (falha)
        std::rethrow_exception(falha);
}

void TF_Erro::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && Image1)
        Image1->setPixmap(vargo::erro::fundo());
}

void TF_Erro::keyPressEvent(QKeyEvent* event)
{
    // Only OK and "Fechar" close the window; Esc does not.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_arrastando = true;
        m_arrasto = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TF_Erro::mouseMoveEvent(QMouseEvent* event)
{
    if (m_arrastando && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_arrasto);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TF_Erro::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_arrastando = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace vargo::erro
