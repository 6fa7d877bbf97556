// The session's current company as the host program sets it: chosen from
// --company, the installation's default or the user's first company, checked
// against the companies the user may work for, and the one the mirror
// layouts read their printing parameters for.

#include "host_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SessionCompany : public DemoDatabaseSuite { };

const QString kCurrent = QStringLiteral("select VARGO.PKG_VARGO.Get_Empresa EMPRESA from dual");

TEST_F(SessionCompany, TheLibrarySeesTheCompanyTheHostChose)
{
    struct Case {
        const char* name;
        QStringList options;
        std::vector<std::pair<QString, QString>> env;
        const char* company;
    };
    const Case cases[] = {
        {"none named: the user's first company", {}, {}, "1"},
        {"--company", {"--company", "4"}, {}, "4"},
        {"installation default", {}, {{"VARGO_DEFAULT_COMPANY", "3"}}, "3"},
        {"--company over the installation default", {"--company", "2"}, {{"VARGO_DEFAULT_COMPANY", "3"}}, "2"},
        {"a user with one company", {}, {{"VARGO_USER_NAME", "SUPERVISOR"}}, "2"},
    };
    for (const Case& c : cases) {
        const HostRun r = runHost(QStringList{"--db", db} + c.options + QStringList{"sql", kCurrent}, c.env);
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("EMPRESA\n%1\n").arg(QLatin1String(c.company))) << c.name;
    }
}

TEST_F(SessionCompany, CompaniesAndInvoiceNumbersAreRefusedUnlessTheyArePlainPermittedCodes)
{
    struct Case {
        const char* name;
        QStringList args;
        std::vector<std::pair<QString, QString>> env;
        int exitCode;
        const char* fragment;
    };
    const QStringList sql{"sql", kCurrent};
    const QStringList mirror{"mirror", "--layout", "palmeno", "--output", dir->filePath("x.txt"), "--invoices"};
    const Case cases[] = {
        {"a company the user may not work for",
         QStringList{"--db", db, "--company", "2"} + sql,
         {{"VARGO_USER_NAME", "VENDEDOR"}},
         2,
         "not a company user VENDEDOR may work for"},
        {"a company that does not exist", QStringList{"--db", db, "--company", "77"} + sql, {}, 2, "company 77"},
        {"installation default not permitted",
         QStringList{"--db", db} + sql,
         {{"VARGO_DEFAULT_COMPANY", "5"}, {"VARGO_USER_NAME", "VENDEDOR"}},
         2,
         "installation settings"},
        {"installation default not a code",
         QStringList{"--db", db} + sql,
         {{"VARGO_DEFAULT_COMPANY", "1.0"}},
         1,
         "digits 0-9"},
        {"NaN", {"--company", "nan", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"infinity", {"--company", "inf", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"fraction", {"--company", "1.5", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"sign", {"--company", "+1", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"negative", {"--company", "-1", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"Arabic-Indic digit",
         {"--company", QString::fromUtf8("\u0661"), "sql", "select 1 x from dual"},
         {},
         2,
         "--company takes a whole number"},
        {"exponent", {"--company", "1e0", "sql", "select 1 x from dual"}, {}, 2, "--company takes a whole number"},
        {"invoice fraction", QStringList{"--db", db} + mirror + QStringList{"1,2.5"}, {}, 2, "is not an invoice number"},
        {"invoice full-width digit",
         QStringList{"--db", db} + mirror + QStringList{QString::fromUtf8("\uFF11")},
         {},
         2,
         "is not an invoice number"},
        {"invoice sign", QStringList{"--db", db} + mirror + QStringList{"+3"}, {}, 2, "is not an invoice number"},
    };
    for (const Case& c : cases) {
        const HostRun r = runHost(c.args, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.fragment))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir->filePath("x.txt")));
}

// Each layout prints, for the demo company it belongs to, the blocks that
// company's printing parameters ask for, on every invoice of the run (the
// parameters are read again for each invoice, for the session company).
TEST_F(SessionCompany, MirrorsPrintTheBlocksOfTheSessionCompanysParameters)
{
    using Pages = QList<QStringList>;
    struct Case {
        const char* layout;
        const char* company;
        const char* why;
        std::function<void(const Pages&)> check;
    };
    const QString resumo = QStringLiteral("Nat. Op. Base Calculo ICMS");
    const auto semResumo = [&](const Pages& pages) {
        for (const QStringList& p : pages)
            EXPECT_FALSE(p.join('\n').contains(resumo));
    };
    const Case cases[] = {
        {"palmeno", "1", "seal line on every invoice (UTILIZA_SELO_FISCAL 1)",
         [](const Pages& pages) {
             ASSERT_EQ(pages.size(), 3);
             for (const QStringList& p : pages) {
                 ASSERT_GE(p.size(), 24);
                 EXPECT_TRUE(p[23].contains(QStringLiteral("ESTA NF ACOMPANHA SELO FISCAL N. SF"))) << p[23].toStdString();
             }
         }},
        {"corantil", "2", "the invoices' freight, not 0,00 (IMPRIME_FRETE_NOTA 1)",
         [](const Pages& pages) {
             const QString all = [&] {
                 QStringList t;
                 for (const auto& p : pages)
                     t << p.join('\n');
                 return t.join('\f');
             }();
             EXPECT_TRUE(all.contains(QStringLiteral("8.667,44")));
             EXPECT_TRUE(all.contains(QStringLiteral("4.617,37")));
         }},
        {"borvale", "3", "freight box and ICMS summary (IMPRIME_FRETE_NOTA 1, PERCENTUAL_BASE 0)",
         [&](const Pages& pages) {
             ASSERT_EQ(pages.size(), 3);
             ASSERT_GE(pages[0].size(), 45);
             EXPECT_TRUE(pages[0][44].contains(QStringLiteral("5.140,37"))) << pages[0][44].toStdString();
             for (const QStringList& p : pages)
                 EXPECT_TRUE(p.join('\n').contains(resumo));
         }},
        {"lavendro", "4", "no ICMS summary (PERCENTUAL_BASE -1)", semResumo},
        {"teviso", "5", "no ICMS summary (PERCENTUAL_BASE 30)", semResumo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ": " + c.why);
        const QString out = dir->filePath(QStringLiteral("%1.txt").arg(QLatin1String(c.layout)));
        const HostRun r = runHost(
            {"--db", db, "--company", c.company, "mirror", "--layout", c.layout, "--invoices", "1,2,3", "--output", out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Pages pages;
        for (const QString& page : QString::fromUtf8(f.readAll()).split('\f', Qt::SkipEmptyParts))
            pages << page.split('\n');
        c.check(pages);
    }
}

} // namespace
