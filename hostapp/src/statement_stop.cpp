#include "statement_stop.h"

#include "cli_numbers.h"
#include "vargo/db/connection.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

enum Reason : int { None, TimedOut, Interrupted };

std::atomic<vargo::db::Connection*> g_connection{nullptr};
std::atomic<int> g_reason{None};
struct sigaction g_previousInt;
struct sigaction g_previousAlarm;

// Async-signal-safe: atomics, the engine's cancel (an atomic flag and
// sqlite3_interrupt or PQcancel), sigaction and raise.
void onSignal(int sig)
{
    if (sig == SIGINT && g_reason.load() == Interrupted) {
        // The second Ctrl+C: the program's usual end.
        ::sigaction(SIGINT, &g_previousInt, nullptr);
        ::raise(SIGINT);
        return;
    }
    if (g_reason.load() == None || sig == SIGINT)
        g_reason.store(sig == SIGINT ? Interrupted : TimedOut);
    if (vargo::db::Connection* c = g_connection.load())
        c->cancel();
}

} // namespace

StatementStop::StatementStop(vargo::db::Connection& connection, int seconds) : m_seconds(seconds)
{
    g_reason.store(None);
    connection.clearCancel();
    g_connection.store(&connection);
    struct sigaction act { };
    act.sa_handler = onSignal;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGINT, &act, &g_previousInt);
    ::sigaction(SIGALRM, &act, &g_previousAlarm);
    if (seconds > 0)
        ::alarm(static_cast<unsigned>(seconds));
}

StatementStop::~StatementStop()
{
    ::alarm(0);
    ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    if (vargo::db::Connection* c = g_connection.exchange(nullptr))
        c->clearCancel();
}

void StatementStop::rethrowIfStopped(const QString& job, const std::exception&) const
{
    switch (g_reason.load()) {
    case TimedOut:
        throw std::runtime_error(QStringLiteral("%1: the statement was stopped: it ran longer than --timeout %2 second(s)")
                                     .arg(job)
                                     .arg(m_seconds)
                                     .toStdString());
    case Interrupted:
        throw JobInterrupted(QStringLiteral("%1: the statement was stopped: interrupted (Ctrl+C)").arg(job).toStdString());
    default:
        return;
    }
}

int timeoutSeconds(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const qint64 n = asciiWholeNumber(text, QStringLiteral("--timeout"));
    if (n < 1 || n > 31 * 24 * 3600)
        throw std::invalid_argument(
            QStringLiteral("--timeout takes whole seconds from 1 to 2678400, got '%1'").arg(text).toStdString());
    return static_cast<int>(n);
}
