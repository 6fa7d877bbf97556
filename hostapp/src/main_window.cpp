#include "main_window.h"

#include "host_session.h"
#include "jobs.h"
#include "areas/areas.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

HostMainWindow::HostMainWindow(HostSession& session, QWidget* parent) : QMainWindow(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Vargo ERP"));
    resize(900, 600);
    QMenu* jobsMenu = menuBar()->addMenu(QStringLiteral("&Trabalhos"));
    areaMenus(jobsMenu, session, this);
    jobsMenu->addAction(QStringLiteral("Consulta &SQL..."), this, &HostMainWindow::openSqlConsole);
    jobsMenu->addSeparator();
    jobsMenu->addAction(QStringLiteral("&Sair"), QKeySequence(QStringLiteral("Ctrl+Q")), this, &QWidget::close);
    auto* welcome = new QLabel(QStringLiteral("Escolha um trabalho no menu Trabalhos."), this);
    welcome->setAlignment(Qt::AlignCenter);
    setCentralWidget(welcome);
    statusBar()->showMessage(QStringLiteral("Banco de dados: %1").arg(session.options().databasePath));
}

void HostMainWindow::openSqlConsole()
{
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Consulta SQL"));
    dlg.resize(800, 500);
    auto* layout = new QVBoxLayout(&dlg);
    auto* splitter = new QSplitter(Qt::Vertical, &dlg);
    auto* editor = new QPlainTextEdit(splitter);
    editor->setPlaceholderText(QStringLiteral("select * from dual"));
    auto* table = new QTableWidget(splitter);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(splitter);
    auto* run = new QPushButton(QStringLiteral("&Executar"), &dlg);
    run->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    layout->addWidget(run);
    connect(run, &QPushButton::clicked, &dlg, [&] {
        QString text;
        QTextStream out(&text);
        try {
            runSql(editor->toPlainText(), out);
        } catch (const std::exception& e) {
            QMessageBox::critical(&dlg, dlg.windowTitle(), QString::fromUtf8(e.what()));
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        table->clear();
        if (lines.isEmpty())
            return;
        const QStringList header = lines.first().split(QLatin1Char('\t'));
        table->setColumnCount(static_cast<int>(header.size()));
        table->setHorizontalHeaderLabels(header);
        table->setRowCount(static_cast<int>(lines.size() - 1));
        for (int r = 1; r < lines.size(); ++r) {
            const QStringList cells = lines[r].split(QLatin1Char('\t'));
            for (int col = 0; col < cells.size(); ++col)
                table->setItem(r - 1, col, new QTableWidgetItem(cells[col]));
        }
    });
    dlg.exec();
}
