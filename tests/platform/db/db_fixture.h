#pragma once
#include "vargo/db/connection.h"
#include "vargo/db/database.h"

#include "../../support/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh database file with a small table, and the default session's
// "Data_Base" component adopting a connection to it.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("t.db");
        vargo::db::Connection::Options o;
        o.path = path;
        o.userName = "TESTER";
        o.create = true;
        conn = vargo::db::Session::defaultSession().openConnection(o);
        conn->execNative("CREATE TABLE T (ID NUMBER(10), NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE, FOTO BLOB);"
                         "INSERT INTO T VALUES (1,'um',1.5,45000,NULL),(2,'dois',NULL,45001.5,x'00ff'),"
                         "(3,'três',3.25,NULL,NULL);");
        database = std::make_unique<vargo::db::Database>();
        database->setDatabaseName(vargo::db::kLibraryDatabase);
        database->setHandle(conn.get());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<vargo::db::Connection> conn;
    std::unique_ptr<vargo::db::Database> database;
};
