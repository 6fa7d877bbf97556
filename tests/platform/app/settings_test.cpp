// Installation settings: where secrets come from and which files are trusted.

#include "../../support/qt_print.h"
#include "vargo/app/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vargo::app::InstallationSettings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"VARGO_ROLE_PASSWORD", "VARGO_SERVER_NAME", "VARGO_USER_NAME", "VARGO_PASSWORD"})
            qunsetenv(v);
        path = dir.filePath("vargo.conf");
        qputenv("VARGO_CONFIG", path.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("VARGO_CONFIG"); }

    void writeConfig(QFile::Permissions perms)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nrole_password=DOARQUIVO\nuser_name=GERENTE\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(perms));
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(SettingsTest, NoFileAndNoEnvironmentGiveNothingBuiltIn)
{
    // The default file is optional: a home without one.
    qunsetenv("VARGO_CONFIG");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    const InstallationSettings s = InstallationSettings::load();
    qputenv("HOME", home);
    EXPECT_TRUE(s.rolePassword.isEmpty());
    EXPECT_TRUE(s.userName.isEmpty());
    EXPECT_TRUE(s.defaultCompany.isEmpty());
}

TEST_F(SettingsTest, AFileNamedOnPurposeMustBeARegularFile)
{
    // path does not exist yet; then a folder in its place.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        try {
            InstallationSettings::load();
            ADD_FAILURE() << "no error, round " << round;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
    }
}

TEST_F(SettingsTest, PrivateFileIsReadAndTheEnvironmentWins)
{
    writeConfig(QFile::ReadOwner | QFile::WriteOwner);
    InstallationSettings s = InstallationSettings::load();
    EXPECT_EQ(s.rolePassword, "DOARQUIVO");
    EXPECT_EQ(s.userName, "GERENTE");
    qputenv("VARGO_ROLE_PASSWORD", "DOAMBIENTE");
    s = InstallationSettings::load();
    EXPECT_EQ(s.rolePassword, "DOAMBIENTE");
    EXPECT_EQ(s.userName, "GERENTE");
    qunsetenv("VARGO_ROLE_PASSWORD");
}

TEST_F(SettingsTest, FileOthersCanReadIsRefused)
{
    writeConfig(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        InstallationSettings::load();
        FAIL() << "a world-readable file with secrets was trusted";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("chmod 600")) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("DOARQUIVO")) << "the secret is not shown";
    }
}
