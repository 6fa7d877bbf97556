#include "main_window.h"

#include "host_session.h"
#include "vargo/io/file_name.h"
#include "jobs.h"
#include "areas/areas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QSignalBlocker>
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
    setWindowTitle(tr("Vargo ERP"));
    resize(900, 600);
    QMenu* jobsMenu = menuBar()->addMenu(tr("&Trabalhos"));
    areaMenus(jobsMenu, session, this);
    jobsMenu->addAction(tr("Consulta S&QL..."), this, &HostMainWindow::openSqlConsole);
    jobsMenu->addSeparator();
    jobsMenu->addAction(tr("&Sair"), QKeySequence(QStringLiteral("Ctrl+Q")), this, &QWidget::close);
    auto* welcome = new QLabel(tr("Escolha um trabalho no menu Trabalhos."), this);
    welcome->setAlignment(Qt::AlignCenter);
    setCentralWidget(welcome);
    // The database stays in view: a permanent widget, which neither a
    // menu's tip nor a temporary message covers.
    auto* database = new QLabel(tr("Banco de dados: %1").arg(session.connection().displayName()), this);
    database->setObjectName(QStringLiteral("bancoDeDados"));
    statusBar()->addPermanentWidget(database, 1);

    // The session's current company, changed here for every window opened
    // afterwards (the library shares the host's connection and its company).
    auto* label = new QLabel(tr("&Empresa:"), this);
    m_company = new QComboBox(this);
    m_company->setObjectName(QStringLiteral("empresaAtual"));
    m_company->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_company->setToolTip(tr("Empresa em que as janelas abertas a seguir trabalham"));
    label->setBuddy(m_company);
    statusBar()->addPermanentWidget(label);
    statusBar()->addPermanentWidget(m_company);
    fillCompanies();
    connect(m_company, &QComboBox::activated, this, &HostMainWindow::companyChosen);
}

void HostMainWindow::closeEvent(QCloseEvent* event)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isWindow() && !w->windowFlags().testFlag(Qt::Popup))
            w->close();
    QMainWindow::closeEvent(event);
}

void HostMainWindow::fillCompanies()
{
    const QSignalBlocker quiet(m_company);
    m_company->clear();
    try {
        for (const CompanyEntry& e : m_session.permittedCompanies())
            m_company->addItem(QStringLiteral("%1 - %2").arg(e.first).arg(e.second), e.first);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    const std::optional<int> current = m_session.company();
    m_company->setCurrentIndex(current ? m_company->findData(*current) : -1);
    m_company->setEnabled(m_company->count() > 0);
}

void HostMainWindow::companyChosen(int index)
{
    const QVariant code = m_company->itemData(index);
    if (!code.isValid() || (m_session.company() && *m_session.company() == code.toInt()))
        return;
    try {
        m_session.setCompany(code.toInt());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
        fillCompanies(); // back to the company that is still current
    }
}

void HostMainWindow::openSqlConsole()
{
    QDialog dlg(this);
    dlg.setWindowTitle(tr("Consulta SQL"));
    dlg.resize(800, 500);
    auto* layout = new QVBoxLayout(&dlg);
    auto* splitter = new QSplitter(Qt::Vertical, &dlg);
    auto* editor = new QPlainTextEdit(splitter);
    editor->setPlaceholderText(QStringLiteral("select * from dual"));
    auto* table = new QTableWidget(splitter);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(splitter);
    auto* run = new QPushButton(tr("&Executar"), &dlg);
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
