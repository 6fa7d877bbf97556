// TF_Consult_Form5 and TF_Single_Form5 handlers: Localizar, the grid re-sort
// and the create / show / destroy hooks.
#include "support.h"

#include "vargo/forms/db_grid.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/sortable_query.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_consult_form5.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vargo::forms;

namespace {

struct FakeQuery : ISortableQuery {
    QStringList lines;
    int opens = 0;
    bool failOpen = false;
    bool cursorBusyDuringOpen = false;
    QStringList SQL() const override { return lines; }
    void setSQL(const QStringList& l) override { lines = l; }
    void Open() override
    {
        ++opens;
        cursorBusyDuringOpen = QApplication::overrideCursor() != nullptr;
        if (failOpen)
            throw std::runtime_error("ORA-01785: ORDER BY item must be the number of a SELECT-list expression");
    }
};

TEST(CliqueTitulo, RewritesAndReopensUnderTheBusyCursor)
{
    FakeQuery q;
    q.lines = {"SELECT CODIGO FROM T"};
    TF_Consult_Form5::CliqueTitulo(q, "CODIGO");
    EXPECT_EQ(q.opens, 1);
    EXPECT_TRUE(q.cursorBusyDuringOpen);
    EXPECT_EQ(q.lines.last(), "ORDER BY \"CODIGO\"");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CliqueTitulo, FailedReopenKeepsTheRewriteAndRestoresTheCursor)
{
    FakeQuery q;
    q.lines = {"SELECT CODIGO FROM T"};
    q.failOpen = true;
    EXPECT_THROW(TF_Consult_Form5::CliqueTitulo(q, "NADA"), std::runtime_error);
    EXPECT_EQ(q.lines.last(), "ORDER BY \"NADA\"");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ConsultForm, LocalizarMovesTheFocusOffTheControl)
{
    vargo::forms::test::RecordingHook hook;
    TF_Consult_Form5 w;
    auto* edit = new TNumEdit(&w);
    w.bodyLayout()->addWidget(edit);
    int exits = 0;
    edit->OnExit = [&](QObject*) { ++exits; };
    vargo::forms::test::showActive(&w);
    edit->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(w.B_Localiza, Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(edit->hasFocus());
}

// A consultation window whose grid re-sorts on a title click.
class GridWindow : public TF_Consult_Form5 {
public:
    TDBGrid* DBGrid1;
    QStandardItemModel model{1, 2};
    FakeQuery query;

    GridWindow()
    {
        DBGrid1 = new TDBGrid(this);
        DBGrid1->setObjectName("DBGrid1");
        model.setHorizontalHeaderLabels({"Código", "Nome"});
        model.setHeaderData(0, Qt::Horizontal, "CODIGO", Qt::UserRole);
        model.setHeaderData(1, Qt::Horizontal, "NOME", Qt::UserRole);
        DBGrid1->setModel(&model);
        DBGrid1->setDataSet(&query);
        query.lines = {"SELECT CODIGO, NOME FROM VARGO.AGENTE"};
        bodyLayout()->addWidget(DBGrid1);
        connect(DBGrid1, &TDBGrid::TitleClick, this, [this](int column) { CliqueTitulo(DBGrid1, column); });
    }
};

TEST(ConsultForm, TitleClickResortsByTheColumnsField)
{
    GridWindow w;
    vargo::forms::test::showActive(&w);
    QHeaderView* header = w.DBGrid1->horizontalHeader();
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(w.query.opens, 1);
    EXPECT_EQ(w.query.lines,
              (QStringList{"SELECT CODIGO, NOME FROM VARGO.AGENTE", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                           "ORDER BY \"NOME\""}));
}

TEST(ConsultForm, GridWithoutAQueryIsLeftAlone)
{
    TF_Consult_Form5 w;
    TDBGrid grid;
    EXPECT_NO_THROW(w.CliqueTitulo(&grid, 0));
    EXPECT_NO_THROW(w.CliqueTitulo(nullptr, 0));
}

class HookedWindow : public TF_Single_Form5 {
public:
    std::vector<std::string>* log;
    explicit HookedWindow(std::vector<std::string>* l) : log(l) { log->push_back("create"); }
    ~HookedWindow() override { log->push_back("destructor"); }
    void FormShow(QObject* Sender) override
    {
        TF_Single_Form5::FormShow(Sender);
        log->push_back("show");
    }
    void FormDestroy(QObject* Sender) override
    {
        TF_Single_Form5::FormDestroy(Sender);
        log->push_back("destroy");
    }
};

TEST(SingleForm, HooksRunInOrder)
{
    std::vector<std::string> log;
    auto* w = new HookedWindow(&log);
    w->show();
    w->hide();
    w->show();
    w->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "show", "destroy", "destructor"}));
}

} // namespace
