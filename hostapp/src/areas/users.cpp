// Host jobs of the server's logins: one login role per person, in the clerks'
// or the administrators' group, with the ERP's user and company rows kept in
// step. Run by an administrator; the password is read from standard input
// (asked twice, unshown, on a terminal) and reaches the server only as a
// SCRAM-SHA-256 verifier.
#include "areas.h"

#include "cli_numbers.h"
#include "host_session.h"
#include "vargo/app/settings.h"
#include "vargo/db/connection.h"
#include "vargo/db/engine.h"
#include "vargo/dbserver/pg_server.h"

#include <QRegularExpression>
#include <stdexcept>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// One line of standard input, without its line end.
std::string readLine()
{
    std::string line;
    // End of input with nothing read gives an empty line, which password() refuses. A last line
    // without a line end is still accepted.
    if (!std::getline(std::cin, line))
        line.clear();
    // Input with Windows line ends leaves a '\r' behind: "abc\r" becomes "abc". Just one is
    // removed, and other blanks stay part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Echo off while a password is typed on a terminal.
std::string askUnshown(QTextStream& err, const QString& prompt)
{
    err << prompt;
    // The stream is buffered; without the flush the program could wait for input before the prompt
    // is visible.
    err.flush();
    termios before{};
    // tcgetattr fails when standard input is no terminal; then no mode is changed and none is
    // restored.
    const bool tty = tcgetattr(STDIN_FILENO, &before) == 0;
    if (tty) {
        termios quiet = before;
        // Only echo is cleared, so line editing and Enter work as usual.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops unread input, so keys typed before the prompt don't end up in the
        // password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const std::string line = readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        // The user's Enter was not echoed, so the line break is written here to keep later output
        // off the prompt's line.
        err << "\n";
        err.flush();
    }
    return line;
}

// Piped input gives the password in one line, without a prompt or a repetition; a terminal is
// asked twice. An empty password is refused either way, as a std::invalid_argument.
std::string password(JobContext& c, const QString& login)
{
    if (!isatty(STDIN_FILENO)) {
        std::string p = readLine();
        if (p.empty())
            throw std::invalid_argument("user add: no password on standard input (one line)");
        return p;
    }
    const std::string p = askUnshown(c.err, QStringLiteral("Password for %1: ").arg(login));
    if (p.empty())
        throw std::invalid_argument("user add: the password is empty");
    if (askUnshown(c.err, QStringLiteral("Again: ")) != p)
        throw std::invalid_argument("user add: the two passwords differ");
    return p;
}

// "1,3": codes of ASCII digits separated by commas.
std::string companies(const QString& text)
{
    // Empty parts are kept, so in "1,,3" the gap is handed to asciiCode instead of being dropped
    // silently. Blanks around a code are trimmed: "1, 3" gives "1,3".
    QStringList codes;
    for (const QString& part : text.split(QLatin1Char(',')))
        codes << QString::number(asciiCode(part.trimmed(), QStringLiteral("--companies")));
    return codes.join(QLatin1Char(',')).toStdString();
}

QString login(const QStringList& args, qsizetype at)
{
    // The size is tested first, so at() stays in range. A word starting with "--" is taken for an
    // option that follows a forgotten name.
    if (args.size() <= at || args.at(at).startsWith(QLatin1String("--")))
        throw std::invalid_argument("user: the login name is missing (user add|grant|remove LOGIN ...)");
    // One letter plus up to 29 more characters makes the limit of 30: "ana_1" passes, "1ana" does
    // not. The static expression is built once.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    if (!name.match(args.at(at)).hasMatch())
        throw std::invalid_argument(
            QStringLiteral("user: invalid login name \"%1\": a letter, then letters, digits or \"_\", at most 30")
                .arg(args.at(at))
                .toStdString());
    return args.at(at);
}

int jobUser(JobContext& c)
{
    // value(0) yields an empty text when no action is given, which the test below refuses as well.
    const QString action = c.args.positional.value(0);
    if (action != QLatin1String("add") && action != QLatin1String("grant") && action != QLatin1String("remove")
        && action != QLatin1String("list"))
        throw std::invalid_argument("user takes add, grant, remove or list");
    if (!vargo::db::Connection::isServerUri(c.options.databasePath))
        throw std::invalid_argument("user: logins live on a server database (--db postgresql://...); on a file the "
                                    "session user is the installation's user_name");
    // Everything is checked before the server is asked.
    QString name;
    std::string codes;
    // Declared outside the try block because both the add branch and the handler use it.
    std::string secret;
    if (action != QLatin1String("list")) {
        name = login(c.args.positional, 1);
        const QString given = optionValue(c.args, QStringLiteral("--companies"));
        // For grant, a missing option and an empty list differ: only an explicit empty list may
        // take all companies away, so forgetting the option can't do it.
        if (action == QLatin1String("grant") && !c.args.has(QStringLiteral("--companies")))
            throw std::invalid_argument("user grant needs --companies LIST (an empty list takes every company away)");
        // An empty text must not reach companies(): split would return one empty part and pass it
        // to asciiCode. For add, codes then stays empty and is reported as "none".
        if (!given.isEmpty())
            codes = companies(given);
    }
    const auto settings = vargo::app::InstallationSettings::load();
    vargo::db::Connection::Options o;
    o.path = c.options.databasePath;
    // This is the password of the installation's settings, used for the administrator's
    // connection, not the one of the new login.
    o.password = settings.password;
    auto conn = vargo::db::Session::defaultSession().openConnection(o);
    // The cast relies on the isServerUri check above. The handle belongs to conn, which must
    // therefore outlive each use of pg.
    auto* pg = static_cast<PGconn*>(conn->engine().nativeHandle());
    const std::string where = conn->displayName().toStdString();
    try {
        if (action == QLatin1String("add")) {
            // Asked only once the connection stands, so an unreachable server is reported before
            // anyone types a password. Its std::invalid_argument is no runtime_error and passes
            // the handler below unchanged.
            secret = password(c, name);
            vargo::dbserver::addServerUser(pg, name.toStdString(), secret, hasFlag(c.args, QStringLiteral("--admin")),
                                           codes);
            std::fill(secret.begin(), secret.end(), '\0');
            c.out << "Added login " << name.toUpper() << " ("
                  << (hasFlag(c.args, QStringLiteral("--admin")) ? "vargo_admin" : "vargo_clerk") << ", companies "
                  << (codes.empty() ? QStringLiteral("none") : QString::fromStdString(codes)) << ")\n";
        } else if (action == QLatin1String("grant")) {
            // An empty codes is passed on deliberately: it withdraws every company.
            vargo::dbserver::grantServerUser(pg, name.toStdString(), codes);
            c.out << "Login " << name.toUpper() << " may work for companies "
                  << (codes.empty() ? QStringLiteral("none") : QString::fromStdString(codes)) << "\n";
        } else if (action == QLatin1String("remove")) {
            vargo::dbserver::removeServerUser(pg, name.toStdString());
            c.out << "Removed login " << name.toUpper() << "\n";
        } else {
            c.out << "LOGIN\tGRUPO\tEMPRESAS\n";
            // One tab-separated line per login under the header, in the order serverUsers returns
            // them.
            for (const auto& u : vargo::dbserver::serverUsers(pg))
                c.out << QString::fromStdString(u.login) << '\t' << QString::fromStdString(u.group) << '\t'
                      << QString::fromStdString(u.companies) << '\n';
        }
    } catch (const std::runtime_error& e) {
        std::fill(secret.begin(), secret.end(), '\0');
        // Puts the action and the server's display name before the reason, so the message tells
        // which server refused what.
        throw std::runtime_error("user " + action.toStdString() + " on " + where + ": " + e.what());
    }
    return 0;
}

} // namespace

std::vector<Job> usersJobs()
{
    // jobUser opens its own connection from the options and doesn't use c.session.
    return {{QStringLiteral("user"),
             QStringLiteral("add LOGIN [--companies 1,3] [--admin] | grant LOGIN --companies LIST | remove LOGIN | list"),
             QStringLiteral("manage the server's logins (as an administrator): add reads the password from standard "
                            "input or asks for it on a terminal"),
             false, jobUser, {valueOption("--companies"), flagOption("--admin")}, 2}};
}

void usersMenu(QMenu*, HostSession&, QWidget*)
{
}

// Adds nothing to written: a demo run leaves the server's logins alone.
void usersDemo(JobContext&, const QString&, QStringList&)
{
}
