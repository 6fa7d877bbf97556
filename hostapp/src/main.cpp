// vargo-host: loads the extension library, hands it the database session and
// runs its jobs, from a main window or headless from the command line.

#include "cli_numbers.h"
#include "host_session.h"
#include "jobs.h"
#include "main_window.h"
#include "statement_stop.h"
#include "vargo/app/application.h"
#include "vargo/app/settings.h"
#include "vargo/db/connection.h"
#include "vargo/io/file_name.h"
#include "vargo/io/staged_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QFile>
#include <cstdio>
#include <unistd.h>
#include <stdexcept>

#include "vargo/engine/engine.h"

namespace {

bool hasDisplay()
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (!qpa.isEmpty())
        return qpa != "offscreen" && qpa != "minimal";
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString defaultDatabase(const char* argv0)
{
    const QString env = vargo::io::fileNameFromBytes(qgetenv("VARGO_DB"));
    if (!env.isEmpty())
        return env;
    // The installation's database (server_name, VARGO_SERVER_NAME). Settings
    // that cannot be read are reported when the session loads them.
    try {
        const QString configured = vargo::app::InstallationSettings::load().serverName;
        if (!configured.isEmpty())
            return configured;
    } catch (const std::exception&) {
    }
    if (QFileInfo::exists(QStringLiteral("demo/vargo-demo.db")))
        return QStringLiteral("demo/vargo-demo.db");
    // build/bin/vargo-host → <source root>/demo/vargo-demo.db
    const QFileInfo self(vargo::io::fileNameFromBytes(argv0));
    return QDir(self.absolutePath()).filePath(QStringLiteral("../../demo/vargo-demo.db"));
}

void printHelp(QTextStream& out)
{
    out << "Usage: vargo-host [--db PATH|URI] [--language 1|2|3] [--company N] [JOB [ARGS...]]\n"
           "\n"
           "Without a job, opens the main window (a display is needed).\n"
           "\n"
           "Options:\n"
           "  --db PATH|URI    database file, or PostgreSQL server as postgresql://[user@]host[:port]/db\n"
           "                   (PGHOST, PGPORT, PGUSER, ~/.pgpass, PGPASSFILE and service files apply;\n"
           "                   never a password here). Default: VARGO_DB, else the installation's\n"
           "                   server_name, else the demo database, demo/vargo-demo.db\n"
           "  --language N     interface language: 1 Portuguese, 2 Spanish, 3 English\n"
           "  --company N      the session's company (default: the installation's default\n"
           "                   company, else the first company the user may work for)\n"
           "  --help           this text\n"
           "\n"
           "Jobs:\n";
    for (const Job& j : jobs())
        out << "  " << (j.name + QLatin1Char(' ') + j.usage).leftJustified(48) << ' ' << j.description << '\n';
    out << "\n"
           "Installation settings (environment or ~/.config/vargo/vargo.conf, mode 600):\n"
           "  VARGO_ROLE_PASSWORD, VARGO_USER_NAME, VARGO_DEFAULT_COMPANY, VARGO_SERVER_NAME,\n"
           "  VARGO_PASSWORD (the server login's password when ~/.pgpass has none),\n"
           "  VARGO_LOCK_TIMEOUT (seconds a server statement waits for another session's lock; 30)\n";
}

} // namespace

int main(int argc, char** argv)
{
    // A run stopped by a signal leaves no partial output file behind, and a
    // write past the file-size limit is an error of its job, not the end of
    // the process.
    vargo::io::installSignalCleanup();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Arguments are bytes: a file name that is not UTF-8 must reach the file
    // system as typed, so each argument is decoded losslessly.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << vargo::io::fileNameFromBytes(argv[i]);

    HostOptions options;
    options.databasePath = defaultDatabase(argv[0]);
    QString jobName;
    QStringList jobArgs;
    JobArgs parsedJobArgs;
    try {
        QStringList given;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            auto value = [&]() -> QString {
                if (given.contains(a))
                    throw std::invalid_argument((a + QStringLiteral(" given more than once")).toStdString());
                given << a;
                if (i + 1 >= args.size())
                    throw std::invalid_argument((a + QStringLiteral(" needs a value")).toStdString());
                if (args[i + 1].startsWith(QLatin1String("--")))
                    throw std::invalid_argument(
                        (a + QStringLiteral(" needs a value, got the option ") + vargo::io::displayName(args[i + 1]))
                            .toStdString());
                return args[++i];
            };
            if (!jobName.isEmpty()) {
                jobArgs << a;
            } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                printHelp(out);
                return 0;
            } else if (a == QLatin1String("--db")) {
                options.databasePath = value();
                if (vargo::db::Connection::uriHoldsPassword(options.databasePath))
                    throw std::invalid_argument(
                        "--db: the server address holds a password; passwords never go on the command line. "
                        "Put it in ~/.pgpass, in the file PGPASSFILE names, or in the installation settings "
                        "(password)");
            } else if (a == QLatin1String("--language")) {
                bool ok = false;
                options.language = value().toInt(&ok);
                if (!ok || options.language < 1 || options.language > 3)
                    throw std::invalid_argument("--language must be 1, 2 or 3");
            } else if (a == QLatin1String("--company")) {
                options.company = asciiCode(value(), QStringLiteral("--company"));
            } else if (a.startsWith(QLatin1String("--"))) {
                throw std::invalid_argument(("unknown option " + vargo::io::displayName(a)).toStdString());
            } else {
                jobName = a;
            }
        }
        if (!jobName.isEmpty() && !findJob(jobName))
            throw std::invalid_argument(("unknown job " + vargo::io::displayName(jobName) + " (see --help)").toStdString());
        if (!jobName.isEmpty()) {
            const Job& job = *findJob(jobName);
            const qsizetype end = jobArgs.indexOf(QStringLiteral("--"));
            const QStringList optionPart = end < 0 ? jobArgs : jobArgs.first(end);
            if (optionPart.contains(QStringLiteral("--help")) || optionPart.contains(QStringLiteral("-h"))) {
                out << "Usage: vargo-host [OPTIONS] " << job.name << ' ' << job.usage << "\n  " << job.description << '\n';
                return 0;
            }
            // The whole command line is checked before anything is opened,
            // run or written.
            parsedJobArgs = parseJobArgs(job, jobArgs);
        }
    } catch (const std::invalid_argument& e) {
        err << "vargo-host: " << e.what() << '\n';
        return 2;
    }

    if (jobName.isEmpty() && !hasDisplay()) {
        err << "vargo-host: no display; name a job to run headless\n\n";
        printHelp(err);
        return 2;
    }
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; headless sessions often have none.
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    vargo::app::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vargo-host"));
    try {
        vargo::engine::installEmbeddedEngine();
    } catch (const std::exception& e) {
        err << "vargo-host: error: " << e.what() << '\n';
        return 1;
    }

    try {
        if (!jobName.isEmpty()) {
            const Job& job = *findJob(jobName);
            JobContext ctx{options, parsedJobArgs, out, err};
            if (!job.needsDatabase)
                return job.run(ctx);
            HostSession session(options);
            session.connectLibrary();
            ctx.session = &session;
            const int rc = job.run(ctx);
            session.commit();
            out.flush();
            return rc;
        }
        HostSession session(options);
        session.connectLibrary();
        session.commit();
        HostMainWindow window(session);
        window.show();
        return app.exec();
    } catch (const std::invalid_argument& e) {
        out.flush();
        err << "vargo-host: " << e.what() << '\n';
        return 2;
    } catch (const JobInterrupted& e) {
        out.flush();
        err << "vargo-host: " << e.what() << '\n';
        return 130;
    } catch (const std::exception& e) {
        out.flush();
        err << "vargo-host: error: " << e.what() << '\n';
        return 1;
    }
}
