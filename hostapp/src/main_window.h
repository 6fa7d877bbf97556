#pragma once
// The host's main window: a menu that reaches every job.

#include <QMainWindow>

class HostSession;
class QComboBox;

class HostMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostMainWindow(HostSession& session, QWidget* parent = nullptr);

    /// The status bar's company chooser: the companies the user may work for.
    QComboBox* companyChooser() const { return m_company; }

protected:
    /// The program ends with its main window: the windows it opened
    /// without a modal loop (the non-modal commission window) close too.
    void closeEvent(QCloseEvent* event) override;

private:
    void openSqlConsole();
    void fillCompanies();
    void companyChosen(int index);
    HostSession& m_session;
    QComboBox* m_company = nullptr;
};
