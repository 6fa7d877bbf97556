// The error window on a real database: the wording comes from
// vargo.pkg_erro.mensagem_erro, the accounting path records, lists and
// clears VARGO_FIS.INCONSISTENCIA_CONTABILIZACAO.

#include "../../support/engine_db.h"
#include "../../support/qt_print.h"
#include "../../support/modal_responder.h"

#include "vargo/erro/U_Erro.h"
#include "vargo/inconsistencia/U_ProcessarContabilizacaoInconsistencia.h"

#include "vargo/ui/abort.h"
#include "vargo/ui/exception_hook.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using vargo::erro::F_Erro;
using vargo::erro::TF_Erro;

using vargo::db::DatabaseError;
using vargo::testing::ModalResponder;

namespace {

std::exception_ptr erro(const QString& message)
{
    return std::make_exception_ptr(DatabaseError(message));
}

class ErroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into VARGO_FIS.EMPRESA (codigo_empresa, razao_social) values (1, 'Frigorífico Palmeno Ltda')");
        db.exec("begin vargo.pkg_vargo.set_empresa(1); end;");
        F_Erro = new TF_Erro();
    }
    void TearDown() override
    {
        delete F_Erro;
        vargo::ui::setApplicationExceptionHandler({});
    }
    int linhasNaTabela()
    {
        vargo::db::Query q;
        q.sql().add("select count(*) n from vargo_fis.inconsistencia_contabilizacao");
        q.open();
        return static_cast<int>(q.fieldByName("n").asInteger());
    }
    void registra(const QString& chave, const QString& descricao)
    {
        vargo::db::Query q;
        q.sql().add("begin vargo_fis.pkg_inconsistencia_contabil.registra_inconsistencia(:c, 'NFS', 'DOC-1', :d); end;");
        q.paramByName("c").setAsString(chave);
        q.paramByName("d").setAsString(descricao);
        q.execSQL();
    }

    EngineDb db;
};

// What a modal window was when the responder saw it, then closes it.
struct Seen {
    QString objectName;
    QString memo;
    QStringList grid; // first column of every grid row
    QString footer;
};

ModalResponder* closeAndRecord(std::vector<Seen>& seen)
{
    return new ModalResponder([&seen](QWidget* w) {
        Seen s;
        s.objectName = w->objectName();
        if (auto* erro = qobject_cast<TF_Erro*>(w)) {
            s.memo = erro->Memo1->toPlainText();
            erro->SpeedButton1->click();
        } else if (auto* lista = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) {
            auto* m = lista->cxGrid1->model();
            for (int r = 0; r < m->rowCount(); ++r)
                s.grid << m->index(r, 2).data().toString();
            s.footer = lista->cxGrid1Rodape->text();
            lista->close();
        } else {
            w->close();
        }
        seen.push_back(s);
    });
}

} // namespace

TEST_F(ErroTest, NormalErrorShowsTheDatabaseWordingModally)
{
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    F_Erro->Translate(nullptr, erro("ORA-00001: unique constraint (VARGO.PK_X) violated"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objectName, "F_Erro");
    EXPECT_EQ(seen[0].memo, "Registro já cadastrado. Verifique os dados informados.");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint (VARGO.PK_X) violated");
    EXPECT_EQ(F_Erro->result(), QDialog::Accepted);
}

TEST_F(ErroTest, ApplicationErrorsKeepTheirOwnTextAndLineBreaks)
{
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    // A program error (not a database error) takes the same path.
    F_Erro->Translate(nullptr, std::make_exception_ptr(std::runtime_error("ORA-20001: Linha um")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].memo, "Linha um");
}

TEST_F(ErroTest, NullWordingLeavesTheMemoEmptyAndStillShows)
{
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    F_Erro->Translate(nullptr, erro("ORA-00001: first"));
    F_Erro->Translate(nullptr, erro("nothing the table words"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].memo, "") << "the memo is replaced, not appended to";
}

TEST_F(ErroTest, MarkerIsCaseSensitive)
{
    struct Case {
        const char* name;
        const char* message;
        bool accounting;
    };
    const Case cases[] = {
        {"upper case after a database prefix", "ORA-20100: CTB_ONLINE: a contabilização falhou", true},
        {"upper case anywhere", "falhou (CTB_ONLINE)", true},
        {"lower case", "ORA-20100: ctb_online: a contabilização falhou", false},
        {"mixed case", "Ctb_Online", false},
    };
    for (const Case& c : cases) {
        registra("1", "Conta de receita não cadastrada");
        F_Erro->sMensagemTecnica = "antes";
        std::vector<Seen> seen;
        {
            std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
            F_Erro->Translate(nullptr, erro(QString::fromUtf8(c.message)));
        }
        ASSERT_EQ(seen.size(), 1u) << c.name;
        if (c.accounting) {
            EXPECT_EQ(seen[0].objectName, "F_ProcessarContabilizacaoInconsistencia") << c.name;
            EXPECT_EQ(seen[0].grid, QStringList{"1"}) << c.name;
            EXPECT_EQ(F_Erro->sMensagemTecnica, "antes") << c.name << ": the accounting path leaves it";
            EXPECT_EQ(linhasNaTabela(), 0) << c.name << ": cleared after the list";
        } else {
            EXPECT_EQ(seen[0].objectName, "F_Erro") << c.name;
            EXPECT_EQ(F_Erro->sMensagemTecnica, QString::fromUtf8(c.message)) << c.name;
            // Clear what this case left pending.
            db.exec("begin vargo_fis.pkg_inconsistencia_contabil.zera_inconsistencia; end;");
        }
    }
}

TEST_F(ErroTest, AccountingWithoutRowsShowsNothingAndStillClears)
{
    // Nothing pending: grava records no row, so the list is never shown.
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    F_Erro->Translate(nullptr, erro("ORA-20100: CTB_ONLINE: nada"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(linhasNaTabela(), 0);
}

TEST_F(ErroTest, AccountingFaultOnPurposeThroughTheHook)
{
    // The real path: a window event runs the simulated posting, the error
    // reaches the hook, the hook reaches Translate.
    vargo::ui::setApplicationExceptionHandler([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    vargo::ui::runGuarded(nullptr, [] {
        vargo::db::Query q;
        q.sql().add("BEGIN VARGO_FIS.PKG_INCONSISTENCIA_CONTABIL.SIMULA_CTB_ONLINE(:seq); END;");
        q.paramByName("seq").setAsInteger(-12345);
        q.execSQL();
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objectName, "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(seen[0].footer, "Total:1");
    EXPECT_EQ(linhasNaTabela(), 0);
    EXPECT_EQ(F_Erro->sMensagemTecnica, "");
}

TEST_F(ErroTest, ListWindowCreationFailureStillClears)
{
    registra("7", "Histórico padrão não cadastrado");
    // The window's creation reads the company's name; without its table the
    // creation fails, the error leaves Translate, the table is cleared anyway.
    db.connection().execNative("DROP TABLE VARGO_FIS__EMPRESA");
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    EXPECT_THROW(F_Erro->Translate(nullptr, erro("CTB_ONLINE")), DatabaseError);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(linhasNaTabela(), 0);
}

TEST_F(ErroTest, RecordingFailureStopsBeforeTheList)
{
    db.connection().execNative("DROP TABLE VARGO_FIS__INCONSISTENCIA_CONTABILIZACAO");
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    EXPECT_THROW(F_Erro->Translate(nullptr, erro("CTB_ONLINE")), DatabaseError);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ErroTest, TranslationFailureLeavesTheHandler)
{
    db.connection().execNative("DROP TABLE VARGO__ERRO_MENSAGEM");
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    EXPECT_ANY_THROW(F_Erro->Translate(nullptr, erro("ORA-00001: x")));
    EXPECT_TRUE(seen.empty());
}

TEST_F(ErroTest, SilentAbortShowsNothing)
{
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    F_Erro->Translate(nullptr, std::make_exception_ptr(vargo::ui::EAbort()));
    vargo::ui::setApplicationExceptionHandler([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    vargo::ui::runGuarded(nullptr, [] { vargo::ui::Abort(); });
    QTest::qWait(30);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ErroTest, CopyCommand)
{
    const QString h1 = QStringLiteral("****** Mensagem Exibida ******\r\n");
    const QString h2 = QStringLiteral("****** Mensagem Técnica ******\r\n");
    // Before any error: the two headers with empty texts.
    F_Erro->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), h1 + "\r\n\r\n" + h2 + "\r\n");

    // A wording of two lines: each becomes a line of the copied text.
    db.exec("insert into vargo.erro_mensagem (sequencial, codigo_erro, padrao, mensagem, prioridade) "
            "values (100, null, 'segundo', 'Linha A' || chr(10) || 'Linha B', 1)");
    std::vector<Seen> seen;
    std::unique_ptr<ModalResponder> r(closeAndRecord(seen));
    F_Erro->Translate(nullptr, erro("ORA-00001: primeiro"));
    F_Erro->Translate(nullptr, erro("o segundo erro"));
    ASSERT_EQ(seen.size(), 2u);
    F_Erro->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), h1 + "Linha A\r\nLinha B\r\n\r\n\r\n" + h2 + "o segundo erro\r\n");
}

TEST_F(ErroTest, EnterClosesEscDoesNot)
{
    int rounds = 0;
    int waits = 0;
    ModalResponder r([&rounds, &waits](QWidget* w) {
        // Keys go to the window once it is the active one (activation is
        // asynchronous; a slow run may see the window before it has it).
        if (rounds == 0 && !w->isActiveWindow() && ++waits < 300) {
            w->activateWindow();
            return;
        }
        ++rounds;
        if (rounds == 1) {
            w->activateWindow();
            F_Erro->Memo1->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_TRUE(w->isVisible()) << "Esc leaves the window open";
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        } else {
            F_Erro->SpeedButton1->click(); // Enter did not close it: end the test
        }
    });
    F_Erro->Translate(nullptr, erro("ORA-00001: x"));
    EXPECT_EQ(rounds, 1) << "Enter in the memo closed it";
    EXPECT_EQ(F_Erro->result(), QDialog::Accepted);
}

// The borderless window moves by dragging its body; a drag in the memo
// selects text there and leaves the window where it is.
TEST_F(ErroTest, DraggingTheBodyMovesTheWindow)
{
    QPoint antes, depois, depoisMemo;
    ModalResponder r([&](QWidget* w) {
        antes = w->pos();
        QTest::mousePress(F_Erro->Image1, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseMove(F_Erro->Image1, QPoint(140, 90));
        QTest::mouseRelease(F_Erro->Image1, Qt::LeftButton, {}, QPoint(140, 90));
        depois = w->pos();
        QWidget* memo = F_Erro->Memo1->viewport();
        QTest::mousePress(memo, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(memo, QPoint(60, 30));
        QTest::mouseRelease(memo, Qt::LeftButton, {}, QPoint(60, 30));
        depoisMemo = w->pos();
        F_Erro->SpeedButton1->click();
    });
    F_Erro->Translate(nullptr, erro("ORA-00001: x"));
    EXPECT_EQ(depois - antes, QPoint(100, 50));
    EXPECT_EQ(depoisMemo, depois);
    EXPECT_TRUE(F_Erro->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(ErroTest, Design)
{
    EXPECT_EQ(F_Erro->windowTitle(), "Mensagem");
    EXPECT_TRUE(F_Erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(F_Erro->size(), QSize(479, 208));
    EXPECT_EQ(F_Erro->Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(F_Erro->Memo1->isReadOnly());
    EXPECT_EQ(F_Erro->SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(F_Erro->SpeedButton1->text(), "&OK");
    EXPECT_EQ(F_Erro->Image2->geometry(), QRect(164, 14, 53, 57));
    EXPECT_EQ(F_Erro->Image1->pixmap().size(), QSize(479, 209));
    EXPECT_EQ(F_Erro->Image2->pixmap().size(), QSize(48, 49));
    EXPECT_EQ(F_Erro->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
    // VARGO_GRAB=<folder> keeps a picture of the window for a look by eye.
    if (qEnvironmentVariableIsSet("VARGO_GRAB")) {
        F_Erro->Memo1->setPlainText("Registro já cadastrado. Verifique os dados informados.");
        F_Erro->grab().save(qEnvironmentVariable("VARGO_GRAB") + "/f_erro.png");
    }
}
