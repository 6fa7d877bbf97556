#pragma once
// Stopping a statement a job runs: past its time limit (--timeout) or when
// the user presses Ctrl+C. The connection's statement is cancelled (SQLite's
// interrupt, PostgreSQL's cancel request) and the job ends with a message
// saying the statement was stopped and why; its output file is not written.

#include <QString>
#include <stdexcept>

namespace vargo::db {
class Connection;
class DatabaseError;
} // namespace vargo::db

/// The job's end after Ctrl+C stopped its statement (exit code 130, as a
/// shell reports a program ended by SIGINT).
class JobInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// While alive, a time limit (`seconds`, 0 for none) and SIGINT cancel the
/// statement running on `connection`. A second Ctrl+C ends the program as
/// usual (its temporary files removed). One at a time per process.
class StatementStop {
public:
    StatementStop(vargo::db::Connection& connection, int seconds);
    ~StatementStop();
    StatementStop(const StatementStop&) = delete;
    StatementStop& operator=(const StatementStop&) = delete;

    /// Runs `work`; a statement it runs that was stopped here becomes the
    /// job's error: std::runtime_error past the time limit, JobInterrupted
    /// after Ctrl+C, each saying the statement was stopped and why.
    template <typename F> auto run(const QString& job, F&& work) -> decltype(work())
    {
        try {
            return work();
        } catch (const std::exception& e) {
            rethrowIfStopped(job, e);
            throw;
        }
    }

private:
    void rethrowIfStopped(const QString& job, const std::exception& e) const;
    int m_seconds;
};

/// --timeout's value: whole seconds from 1 (no option: 0, no limit). Throws
/// std::invalid_argument.
int timeoutSeconds(const QString& text);
