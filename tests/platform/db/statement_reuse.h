#pragma once
// Runs of the same statement text on one connection, which binds the
// statement it kept from the last run again: each run sees its own values and
// the rows as they are now, whatever the run before left behind. Needs a
// table T whose column ID holds 1, 2 and 3 (and nothing else).

#include "vargo/db/query.h"

#include <gtest/gtest.h>
#include <vector>

inline std::vector<qint64> readIds(vargo::db::Query& q)
{
    std::vector<qint64> ids;
    for (; !q.eof(); q.next())
        ids.push_back(q.field(0).asInteger());
    return ids;
}

inline void checkStatementReuse(vargo::db::Session& session, const QString& dbName)
{
    using vargo::db::Query;
    const QString from = QStringLiteral("SELECT ID FROM T WHERE ID >= :LO ORDER BY ID");
    Query a(dbName, session), b(dbName, session);
    a.sql().add(from);
    b.sql().add(from);

    // A run left after its first row, then the text again with another value.
    a.paramByName("LO").setAsInteger(1);
    a.open();
    EXPECT_EQ(a.field(0).asInteger(), 1);
    a.close();
    a.paramByName("LO").setAsInteger(2);
    a.open();
    EXPECT_EQ(readIds(a), (std::vector<qint64>{2, 3}));
    a.close();

    // The same text open twice at once, read in turns.
    a.paramByName("LO").setAsInteger(1);
    b.paramByName("LO").setAsInteger(3);
    a.open();
    b.open();
    std::vector<qint64> seenA, seenB;
    while (!a.eof() || !b.eof()) {
        if (!a.eof()) {
            seenA.push_back(a.field(0).asInteger());
            a.next();
        }
        if (!b.eof()) {
            seenB.push_back(b.field(0).asInteger());
            b.next();
        }
    }
    EXPECT_EQ(seenA, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(seenB, (std::vector<qint64>{3}));
    a.close();
    b.close();

    // One write text run twice, then the read sees both rows.
    Query ins(dbName, session);
    ins.sql().add(QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
    for (qint64 id : {4, 5}) {
        ins.paramByName("ID").setAsInteger(id);
        ins.execSQL();
        EXPECT_EQ(ins.rowsAffected(), 1);
    }
    a.paramByName("LO").setAsInteger(4);
    a.open();
    EXPECT_EQ(readIds(a), (std::vector<qint64>{4, 5}));
    a.close();

    // A column added between two runs of "SELECT *" is there in the second.
    Query all(dbName, session);
    all.sql().add(QStringLiteral("SELECT * FROM T WHERE ID = 1"));
    all.open();
    const int before = all.fieldCount();
    all.close();
    Query alter(dbName, session);
    alter.sql().add(QStringLiteral("ALTER TABLE T ADD COLUMN EXTRA INTEGER"));
    alter.execSQL();
    all.open();
    EXPECT_EQ(all.fieldCount(), before + 1);
    EXPECT_TRUE(all.fieldByName(QStringLiteral("EXTRA")).isNull());
    all.close();

    // More texts than the connection keeps, twice over: every run its own rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 40; ++k) {
            Query q(dbName, session);
            q.sql().add(QStringLiteral("SELECT ID + %1 AS N FROM T WHERE ID = :LO").arg(k));
            q.paramByName("LO").setAsInteger(1 + (k + pass) % 3);
            q.open();
            ASSERT_FALSE(q.eof());
            EXPECT_EQ(q.field(0).asInteger(), 1 + (k + pass) % 3 + k) << "text " << k << ", pass " << pass;
        }
    }
}
