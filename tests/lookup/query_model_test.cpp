// The grid model reads rows in batches as the view asks for them and never
// moves the query's own cursor.
#include "lookup_support.h"

#include "vargo/db/query.h"
#include "vargo/lookup/query_model.h"

#include <QHeaderView>
#include <QTableView>

using vargo::lookup::QueryModel;

namespace {

class ModeloLazy : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.connection().execNative(
            QStringLiteral("CREATE TABLE VARGO__MUITAS (N INTEGER, TEXTO VARCHAR2(20));"
                           "WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 1000)"
                           " INSERT INTO VARGO__MUITAS SELECT N, 'linha ' || N FROM S;"));
        q.sql().setText(QStringLiteral("SELECT N, TEXTO FROM VARGO.MUITAS ORDER BY N"));
        q.open();
    }
    EngineDb db;
    vargo::db::Query q{vargo::db::kLibraryDatabase};
};

TEST_F(ModeloLazy, ReadsBatchesOnDemandAndKeepsTheCursor)
{
    QueryModel m(&q);
    m.reset();
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.rowCount(), QueryModel::kLote);
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), "TEXTO");

    q.setRecNo(3);
    EXPECT_EQ(m.data(m.index(150, 1)).toString(), "linha 151");
    EXPECT_EQ(m.data(m.index(150, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(q.recNo(), 3) << "reading a cell does not move the query's cursor";

    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 2 * QueryModel::kLote);
    while (m.canFetchMore(QModelIndex()))
        m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_TRUE(m.completo());
    EXPECT_EQ(m.data(m.index(999, 0)).toString(), "1000");
    EXPECT_FALSE(m.data(m.index(1000, 0)).isValid());
    EXPECT_EQ(q.recNo(), 3);
}

TEST_F(ModeloLazy, AViewOnlyAsksForWhatItShows)
{
    QueryModel m(&q);
    QTableView v;
    v.resize(400, 300);
    v.setModel(&m);
    m.reset();
    v.show();
    QTest::qWait(20);
    EXPECT_EQ(m.rowCount(), QueryModel::kLote);
    v.scrollToBottom();
    QTest::qWait(20);
    EXPECT_GT(m.rowCount(), QueryModel::kLote) << "scrolling to the end fetches the next batch";
    EXPECT_LT(m.rowCount(), 1000);
}

TEST_F(ModeloLazy, ClosedOrChangedQueryShowsNothing)
{
    QueryModel m(&q);
    m.reset();
    q.close();
    EXPECT_FALSE(m.data(m.index(0, 0)).isValid()) << "no crash on a query closed behind the model";
    m.reset();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
}

// Column titles: an alias as the SQL gives it; a raw column name in
// capitals reads as words, with the system's accents, abbreviations kept.
TEST(RotuloCampo, RawNamesReadAsWords)
{
    const std::pair<const char*, const char*> casos[] = {
        {"NOME_FANTASIA", "Nome Fantasia"},
        {"CODIGO_REPRESENTANTE", "Código Representante"},
        {"RAZAO_SOCIAL", "Razão Social"},
        {"DATA_DE_EMISSAO", "Data de Emissão"},
        {"UF", "UF"},
        {"ID_ENTIDADE", "ID Entidade"},
        {"Razão Social", "Razão Social"},
        {"Descricao", "Descricao"},
        {"valor_total", "valor_total"},
    };
    for (const auto& [nome, titulo] : casos)
        EXPECT_EQ(vargo::lookup::rotuloCampo(QString::fromUtf8(nome)), QString::fromUtf8(titulo)) << nome;
}

} // namespace
