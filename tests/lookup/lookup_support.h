#pragma once
// Driving the modal search dialogs in tests: a database with a small table,
// a callback run once a dialog is up (its start-up work done), message boxes
// answered and recorded, and errors of handlers recorded instead of shown.

#include "engine_db.h"

#include "vargo/ui/exception_hook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <functional>
#include <string>
#include <vector>

namespace lookup_test {

// VARGO.PESQ_TESTE: CODIGO, NOME, ATIVO. Row 4 holds a single quote; row 6 a
// name in lower case; row 7 a null name.
inline void criaTabela(EngineDb& db)
{
    db.connection().execNative(
        QStringLiteral("CREATE TABLE VARGO__PESQ_TESTE (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR2(60), ATIVO INTEGER);"
                       "INSERT INTO VARGO__PESQ_TESTE VALUES (1, 'ALFA', 1), (2, 'BETA', 1), (3, 'GAMA', 0),"
                       " (4, 'D''AVILA', 1), (5, 'BETA NOVA', 0), (6, 'delta', 1), (7, NULL, 1);"));
}

inline int contaLinhas(const QString& tabela)
{
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(QStringLiteral("SELECT COUNT(*) N FROM ") + tabela);
    q.open();
    return static_cast<int>(q.field(0).asInteger());
}

// Records the errors that reach the application's exception hook.
struct Erros {
    std::vector<std::string> mensagens;
    Erros()
    {
        vargo::ui::setApplicationExceptionHandler([this](QObject*, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                mensagens.emplace_back(ex.what());
            } catch (...) {
                mensagens.emplace_back("?");
            }
        });
    }
    ~Erros() { vargo::ui::setApplicationExceptionHandler({}); }
    Erros(const Erros&) = delete;
    Erros& operator=(const Erros&) = delete;
};

// Answers every message box with its default button and keeps its text.
class Mensagens : public QObject {
public:
    std::vector<QString> textos;
    Mensagens()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (mb->isVisible() && !m_vistas.contains(mb)) {
                    m_vistas << mb;
                    textos.push_back(mb->text());
                    QTimer::singleShot(0, mb, [mb] { mb->done(QMessageBox::Ok); });
                }
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_vistas;
};

// Runs `acao` once `dialogo` is the modal window and its pending start-up
// work has run; a dialog left open afterwards is cancelled and reported.
inline void quandoAberto(QDialog* dialogo, std::function<void()> acao)
{
    QTimer::singleShot(0, dialogo, [dialogo, acao] {
        for (int i = 0; i < 400 && QApplication::activeModalWidget() != dialogo; ++i)
            QTest::qWait(5);
        if (QApplication::activeModalWidget() != dialogo) {
            ADD_FAILURE() << "the dialog did not come up";
            return;
        }
        dialogo->activateWindow();
        QApplication::setActiveWindow(dialogo);
        QTest::qWait(10);
        acao();
        QTimer::singleShot(5000, dialogo, [dialogo] {
            if (dialogo->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialogo->reject();
            }
        });
    });
}

} // namespace lookup_test
