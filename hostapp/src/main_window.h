#pragma once
// The host's main window: a menu that reaches every job.

#include <QMainWindow>

class HostSession;

class HostMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostMainWindow(HostSession& session, QWidget* parent = nullptr);

private:
    void openSqlConsole();
    HostSession& m_session;
};
