#pragma once
// The host's jobs: each reachable from the command line and the main window.

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

struct HostOptions;
class HostSession;

struct JobContext {
    const HostOptions& options;
    QStringList args; ///< the job's own arguments
    QTextStream& out;
    QTextStream& err;
    HostSession* session = nullptr; ///< the open session of a job that needs the database
};

struct Job {
    QString name;
    QString usage; ///< arguments, for --help
    QString description;
    bool needsDatabase; ///< opens the host session and connects the library first
    std::function<int(JobContext&)> run; ///< exit code
};

const std::vector<Job>& jobs();
const Job* findJob(const QString& name);

/// Value following `--name` in `args`, or `fallback`; throws on a missing value.
QString optionValue(const QStringList& args, const QString& name, const QString& fallback = {});
bool hasFlag(const QStringList& args, const QString& name);

/// Runs one statement through the library's shared connection; rows go out
/// tab-separated under a header line of field names.
int runSql(const QString& statement, QTextStream& out);
