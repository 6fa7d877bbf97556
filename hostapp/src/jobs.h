#pragma once
// The host's jobs: each reachable from the command line and the main window.

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <utility>
#include <vector>

struct HostOptions;
class HostSession;
namespace vargo::db {
class Connection;
}

/// One option a job takes. Every job declares its options; the command line
/// is read against them before the job runs, so that an unknown option, a
/// missing value, a value that looks like an option ("--output --agent") or
/// an option given twice is a usage error and nothing is run or written.
struct JobOption {
    enum class Takes {
        Nothing, ///< a flag: "--synthetic"
        Value, ///< "--output FILE" (or "--output=FILE")
        OptionalValue, ///< "--printer [QUEUE]": the next argument unless it is an option
    };
    QString name; ///< with its dashes: "--output"
    Takes takes = Takes::Value;
};

inline JobOption valueOption(const char* name)
{
    return {QString::fromLatin1(name), JobOption::Takes::Value};
}
inline JobOption flagOption(const char* name)
{
    return {QString::fromLatin1(name), JobOption::Takes::Nothing};
}

/// A job's command line read against its declared options.
class JobArgs {
public:
    JobArgs() = default;
    /// Reads `args` for the job `job`, which takes `options` and at most
    /// `maxPositional` other arguments. "--" ends the options: what follows
    /// is positional. "--name=VALUE" gives a value that may begin with "--".
    /// Throws std::invalid_argument naming the faulty argument.
    static JobArgs parse(const QString& job, const std::vector<JobOption>& options, int maxPositional,
                         const QStringList& args);

    /// The arguments that are no options, in order.
    QStringList positional;
    /// True when the option was given.
    bool has(const QString& name) const;
    /// The option's value (empty for a flag or an optional value left out),
    /// or `fallback` when it was not given.
    QString value(const QString& name, const QString& fallback = {}) const;

private:
    void requireDeclared(const QString& name) const;
    std::vector<JobOption> m_declared;
    std::vector<std::pair<QString, QString>> m_given;
};

struct JobContext {
    const HostOptions& options;
    JobArgs args; ///< the job's own arguments, read against its options
    QTextStream& out;
    QTextStream& err;
    HostSession* session = nullptr; ///< the open session of a job that needs the database
    QStringList failed = {}; ///< outputs the demo could not make, each "file: reason"
};

struct Job {
    QString name;
    QString usage; ///< arguments, for --help
    QString description;
    bool needsDatabase; ///< opens the host session and connects the library first
    std::function<int(JobContext&)> run; ///< exit code
    std::vector<JobOption> options = {}; ///< every option it takes (--help is always there)
    int arguments = 0; ///< how many arguments besides the options it takes at most
};

const std::vector<Job>& jobs();
const Job* findJob(const QString& name);

/// The job's arguments read against its declared options (JobArgs::parse).
JobArgs parseJobArgs(const Job& job, const QStringList& args);

/// Value of the option `name`, or `fallback` when it was not given.
QString optionValue(const JobArgs& args, const QString& name, const QString& fallback = {});
bool hasFlag(const JobArgs& args, const QString& name);

/// The library's shared connection ("Data_Base"); throws when it is not
/// connected.
vargo::db::Connection& libraryConnection();

/// Runs one statement through the library's shared connection; rows go out
/// tab-separated under a header line of field names.
int runSql(const QString& statement, QTextStream& out);
