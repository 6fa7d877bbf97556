#include "jobs.h"

#include "areas/areas.h"

#include "host_session.h"
#include "statement_stop.h"
#include "vargo/db/database.h"
#include "vargo/db/query.h"
#include "vargo/io/file_name.h"
#include "vargo/io/staged_file.h"
#include "vargo/ui/language_dispatcher.h"
#include "window_tour.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "vargo/app/settings.h"
#include "vargo/dbserver/dbserver.h"
#include "vargo/dbserver/pg_server.h"

namespace {

bool returnsRows(const QString& statement)
{
    // First word after comments and blanks.
    static const QRegularExpression lead(QStringLiteral(R"(^(\s+|--[^\n]*\n|/\*.*?\*/)*)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString s = statement;
    s.remove(lead);
    return s.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("with"), Qt::CaseInsensitive);
}

QString cellText(const QString& s)
{
    // Tabs and line breaks inside a value would break the row layout, and
    // other control characters (an escape sequence in a customer's name)
    // would reach the terminal: blanks for the first, \xHH for the rest.
    QString t;
    t.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == u'\t' || u == u'\r' || u == u'\n')
            t += QLatin1Char(' ');
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            t += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            t += ch;
    }
    return t;
}

int jobSql(JobContext& c)
{
    if (c.args.positional.size() != 1)
        throw std::invalid_argument("sql takes exactly one statement");
    const int seconds = timeoutSeconds(optionValue(c.args, QStringLiteral("--timeout")));
    StatementStop stop(libraryConnection(), seconds);
    return stop.run(QStringLiteral("sql"), [&] { return runSql(c.args.positional.first(), c.out); });
}

int jobDemoDb(JobContext& c)
{
    const QString output = optionValue(c.args, QStringLiteral("--output"));
    if (output.isEmpty())
        throw std::invalid_argument("demo-db needs --output PATH");
    bool ok = false;
    const int scale = optionValue(c.args, QStringLiteral("--scale"), QStringLiteral("1")).toInt(&ok);
    if (!ok || scale < 1 || scale > 1000)
        throw std::invalid_argument("--scale must be a whole number from 1 to 1000");
    const uint seed = optionValue(c.args, QStringLiteral("--seed"), QStringLiteral("20251")).toUInt(&ok);
    if (!ok)
        throw std::invalid_argument("--seed must be a whole number");
    int last = -1;
    auto progress = [&](int percent) {
        if (percent / 10 != last / 10) {
            c.err << "demo-db: " << percent << "%\n";
            c.err.flush();
        }
        last = percent;
    };
    const std::string target = output.toStdString();
    if (vargo::dbserver::isPostgresUri(target)) {
        // A server database: secrets come from ~/.pgpass (PGPASSFILE) or the
        // installation settings, never from the command line.
        if (vargo::dbserver::uriHasPassword(target))
            throw std::invalid_argument("demo-db: the connection URI carries a password; put it in ~/.pgpass "
                                        "(or the file PGPASSFILE names) instead");
        const auto settings = vargo::app::InstallationSettings::load();
        vargo::dbserver::PostgresDemoOptions o;
        o.scale = scale;
        o.seed = seed;
        o.server.rolePassword = settings.rolePassword.toStdString();
        o.loginPassword = settings.password.toStdString();
        o.reuseRoles = hasFlag(c.args, QStringLiteral("--reuse-roles"));
        o.progress = progress;
        o.note = [&](const std::string& line) { c.err << "demo-db: " << QString::fromStdString(line) << "\n"; };
        vargo::dbserver::fillPostgresDemo(target, o);
        c.out << "Filled " << output << " (scale " << scale << ")\n";
        return 0;
    }
    vargo::dbserver::generateDemo(vargo::io::fileNameBytes(output).toStdString(), scale, seed, progress);
    c.out << "Created " << vargo::io::displayName(output) << " (scale " << scale << ")\n";
    return 0;
}

int jobDemo(JobContext& c)
{
    const QString dir = optionValue(c.args, QStringLiteral("--output-dir"), QStringLiteral("demo-output"));
    if (!vargo::io::makePath(dir))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(vargo::io::displayName(dir)).toStdString());
    QStringList written;
    auto sqlToFile = [&](const QString& file, const QString& statement) {
        const QString path = QDir(dir).filePath(file);
        demoOutput(c, written, path, [&] {
            try {
                vargo::io::writeAtomically(path, [&](QIODevice& d) {
                    QTextStream ts(&d);
                    runSql(statement, ts);
                    ts.flush();
                    if (ts.status() != QTextStream::Ok)
                        throw vargo::io::WriteError(path, d.errorString());
                });
            } catch (const vargo::io::WriteError& e) {
                throw std::runtime_error(
                    QStringLiteral("Cannot write %1: %2").arg(vargo::io::displayName(path), e.reason()).toStdString());
            }
            return 0;
        });
    };
    sqlToFile(
        QStringLiteral("session.tsv"),
        QStringLiteral("select 1 as ligado, user as usuario, to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') as data_servidor "
                       "from dual"));
    areaDemos(c, dir, written);
    c.out << "Demo outputs:\n";
    for (const QString& p : written)
        c.out << "  " << vargo::io::displayName(QFileInfo(p).filePath()) << "\n";
    if (c.failed.isEmpty())
        return 0;
    c.out.flush();
    c.err << "demo: " << c.failed.size() << " output(s) failed:\n";
    for (const QString& f : c.failed)
        c.err << "  " << f << '\n';
    return 1;
}

// Every window of the program, in each language, as a PNG file:
// <window>-<pt|es|en>.png. The language is switched through the library's
// dispatcher, as DBSync selects it.
int jobScreenshots(JobContext& c)
{
    const QString dir = optionValue(c.args, QStringLiteral("--output-dir"));
    if (dir.isEmpty())
        throw std::invalid_argument("screenshots needs --output-dir DIR");
    if (!vargo::io::makePath(dir))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(vargo::io::displayName(dir)).toStdString());
    vargo::ui::LanguageDispatcher* idioma = vargo::ui::LanguageDispatcher::main();
    if (!idioma)
        throw std::runtime_error("screenshots: the library has no language dispatcher");
    const int antes = idioma->activeLanguage();
    const auto volta = qScopeGuard([&] { idioma->setActiveLanguage(antes); });
    int n = 0;
    for (int l = 1; l <= 3; ++l) {
        idioma->setActiveLanguage(l);
        tourWindows(*c.session, [&](const QString& name, QWidget* w) {
            const QString path = QDir(dir).filePath(name + QLatin1Char('-') + languageCode(l) + QStringLiteral(".png"));
            const QImage image = w->grab().toImage();
            try {
                vargo::io::writeAtomically(path, [&](QIODevice& d) {
                    if (image.isNull() || !image.save(&d, "PNG"))
                        throw vargo::io::WriteError(path, QStringLiteral("the picture could not be written"));
                });
            } catch (const vargo::io::WriteError& e) {
                throw std::runtime_error(
                    QStringLiteral("Cannot write %1: %2").arg(vargo::io::displayName(path), e.reason()).toStdString());
            }
            c.out << vargo::io::displayName(path) << " (" << image.width() << "x" << image.height() << ")\n";
            c.out.flush();
            ++n;
        });
    }
    c.out << n << " screenshot(s) in " << vargo::io::displayName(dir) << "\n";
    return 0;
}

} // namespace

vargo::db::Connection& libraryConnection()
{
    vargo::db::Database* db = vargo::db::Session::defaultSession().findDatabase(vargo::db::kLibraryDatabase);
    if (!db || !db->connected())
        throw vargo::db::DatabaseError(QStringLiteral("Data_Base is not connected (run DBSync first)"));
    return *db->handle();
}

int runSql(const QString& statement, QTextStream& out)
{
    vargo::db::Query q(vargo::db::kLibraryDatabase);
    q.sql().setText(statement);
    if (!returnsRows(statement)) {
        q.execSQL();
        out << q.rowsAffected() << " row(s) affected\n";
        return 0;
    }
    q.open();
    QStringList header;
    for (int i = 0; i < q.fieldCount(); ++i)
        header << cellText(q.field(i).fieldName());
    out << header.join(QLatin1Char('\t')) << '\n';
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << cellText(q.field(i).asString());
        out << row.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

JobArgs JobArgs::parse(const QString& job, const std::vector<JobOption>& options, int maxPositional, const QStringList& args)
{
    const auto usage = [&](const QString& what) {
        return std::invalid_argument((job + QStringLiteral(": ") + what + QStringLiteral(" (see --help)")).toStdString());
    };
    // "--name" or "--name=value"; a statement that begins with an SQL
    // comment ("-- note\nselect ...") has blanks in its first word.
    const auto looksLikeOption = [](const QString& a) {
        if (a.size() <= 2 || !a.startsWith(QLatin1String("--")))
            return false;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        for (const QChar ch : QStringView(a).left(eq < 0 ? a.size() : eq))
            if (ch.isSpace())
                return false;
        return true;
    };
    JobArgs parsed;
    parsed.m_declared = options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (optionsEnded || !looksLikeOption(a)) {
            if (!optionsEnded && a == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            if (parsed.positional.size() >= maxPositional)
                throw usage(maxPositional == 0 ? QStringLiteral("unexpected argument '%1'; this job takes options only")
                                                     .arg(vargo::io::displayName(a))
                                               : QStringLiteral("unexpected argument '%1'").arg(vargo::io::displayName(a)));
            parsed.positional << a;
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const auto declared
            = std::find_if(options.begin(), options.end(), [&](const JobOption& o) { return o.name == name; });
        if (declared == options.end())
            throw usage(QStringLiteral("unknown option %1").arg(vargo::io::displayName(name)));
        if (parsed.has(name))
            throw usage(QStringLiteral("%1 given more than once").arg(name));
        QString value;
        switch (declared->takes) {
        case JobOption::Takes::Nothing:
            if (eq >= 0)
                throw usage(QStringLiteral("%1 takes no value").arg(name));
            break;
        case JobOption::Takes::Value:
            if (eq >= 0) {
                value = a.mid(eq + 1);
            } else if (i + 1 >= args.size()) {
                throw usage(QStringLiteral("%1 needs a value").arg(name));
            } else if (looksLikeOption(args[i + 1])) {
                throw usage(QStringLiteral("%1 needs a value, got the option %2 (write %1=VALUE for a value that "
                                           "begins with --)")
                                .arg(name, vargo::io::displayName(args[i + 1])));
            } else {
                value = args[++i];
            }
            break;
        case JobOption::Takes::OptionalValue:
            if (eq >= 0)
                value = a.mid(eq + 1);
            else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                value = args[++i];
            break;
        }
        parsed.m_given.emplace_back(name, value);
    }
    return parsed;
}

void JobArgs::requireDeclared(const QString& name) const
{
    // An option the job reads must be one it declares, or the command line
    // could never give it.
    for (const JobOption& o : m_declared)
        if (o.name == name)
            return;
    throw std::logic_error(("option " + name + " is read but not declared by its job").toStdString());
}

bool JobArgs::has(const QString& name) const
{
    requireDeclared(name);
    for (const auto& [n, v] : m_given)
        if (n == name)
            return true;
    return false;
}

QString JobArgs::value(const QString& name, const QString& fallback) const
{
    requireDeclared(name);
    for (const auto& [n, v] : m_given)
        if (n == name)
            return v;
    return fallback;
}

JobArgs parseJobArgs(const Job& job, const QStringList& args)
{
    return JobArgs::parse(job.name, job.options, job.arguments, args);
}

QString optionValue(const JobArgs& args, const QString& name, const QString& fallback)
{
    return args.value(name, fallback);
}

bool hasFlag(const JobArgs& args, const QString& name)
{
    return args.has(name);
}

const std::vector<Job>& jobs()
{
    static const std::vector<Job> list = [] {
        std::vector<Job> l = {
            {QStringLiteral("sql"),
             QStringLiteral("[--timeout SECONDS] STATEMENT"),
             QStringLiteral("run one statement on the library's shared connection; rows tab-separated under a header"),
             true,
             jobSql,
             {valueOption("--timeout")},
             1},
            {QStringLiteral("demo-db"),
             QStringLiteral("--output PATH|URI [--scale N] [--seed S] [--reuse-roles]"),
             QStringLiteral("create a demo database (scale 1: the default demo; 100: about 100,000 settled sale lines); "
                            "on a server also the demo's logins"),
             false,
             jobDemoDb,
             {valueOption("--output"), valueOption("--scale"), valueOption("--seed"), flagOption("--reuse-roles")}},
            {QStringLiteral("demo"),
             QStringLiteral("[--output-dir DIR]"),
             QStringLiteral("run every headless job on the database, writing into DIR (default demo-output)"),
             true,
             jobDemo,
             {valueOption("--output-dir")}},
            {QStringLiteral("screenshots"),
             QStringLiteral("--output-dir DIR"),
             QStringLiteral("open every window on the database in Portuguese, Spanish and English and save a PNG of "
                            "each, named <window>-<pt|es|en>.png"),
             true,
             jobScreenshots,
             {valueOption("--output-dir")}},
        };
        for (Job& j : areaJobs())
            l.push_back(std::move(j));
        return l;
    }();
    return list;
}

const Job* findJob(const QString& name)
{
    for (const Job& j : jobs())
        if (j.name == name)
            return &j;
    return nullptr;
}
