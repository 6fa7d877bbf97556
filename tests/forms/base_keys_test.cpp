// Enter and Esc in the base windows.
#include "support.h"

#include "vargo/forms/db_grid.h"
#include "vargo/forms/numedit.h"
#include "vargo/forms/tf_consult_form5.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/forms/tf_single_form5.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vargo::forms;

namespace {

enum class Kind { Single, Consult, Print };
enum class Control { Text, Text2, Memo, DbGrid, CxGrid, Last };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Single:
        return "TF_Single_Form5";
    case Kind::Consult:
        return "TF_Consult_Form5";
    case Kind::Print:
        return "TF_Print_Form5";
    }
    return "?";
}

// A base window of the given kind with, in tab order: two text fields, a
// memo, a data-aware grid (3 fields), a component grid and a last field.
struct Fixture {
    vargo::forms::test::RecordingHook hook;
    std::unique_ptr<QDialog> window;
    QLineEdit* text = nullptr;
    QLineEdit* text2 = nullptr;
    QPlainTextEdit* memo = nullptr;
    TDBGrid* dbGrid = nullptr;
    QTableView* cxGrid = nullptr;
    QLineEdit* last = nullptr;
    QStandardItemModel model{2, 3};

    explicit Fixture(Kind kind)
    {
        QVBoxLayout* body = nullptr;
        switch (kind) {
        case Kind::Single: {
            auto* w = new TF_Single_Form5;
            body = w->bodyLayout();
            window.reset(w);
            break;
        }
        case Kind::Consult: {
            auto* w = new TF_Consult_Form5;
            body = w->bodyLayout();
            window.reset(w);
            break;
        }
        case Kind::Print: {
            auto* w = new TF_Print_Form5;
            body = w->bodyLayout();
            window.reset(w);
            break;
        }
        }
        text = new QLineEdit(window.get());
        text2 = new QLineEdit(window.get());
        memo = new QPlainTextEdit(window.get());
        dbGrid = new TDBGrid(window.get());
        dbGrid->setModel(&model);
        cxGrid = new QTableView(window.get());
        cxGrid->setModel(&model);
        last = new QLineEdit(window.get());
        for (QWidget* c : std::initializer_list<QWidget*>{text, text2, memo, dbGrid, cxGrid, last})
            body->addWidget(c);
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(500, 700);
        vargo::forms::test::showActive(window.get());
    }

    QWidget* widget(Control c) const
    {
        switch (c) {
        case Control::Text:
            return text;
        case Control::Text2:
            return text2;
        case Control::Memo:
            return memo;
        case Control::DbGrid:
            return dbGrid;
        case Control::CxGrid:
            return cxGrid;
        case Control::Last:
            return last;
        }
        return nullptr;
    }
};

TEST(EnterKey, EachBaseAndControl)
{
    struct Case {
        const char* name;
        Kind kind;
        Control start;
        int startColumn; // for the data-aware grid
        Control expectFocus;
        int expectColumn; // -1: not checked
        bool expectLineBreak; // memo got the key
    };
    const Case cases[] = {
        {"text field moves on", Kind::Single, Control::Text, 0, Control::Text2, -1, false},
        {"text field moves on", Kind::Consult, Control::Text, 0, Control::Text2, -1, false},
        {"text field moves on", Kind::Print, Control::Text, 0, Control::Text2, -1, false},
        {"memo gets a line break", Kind::Single, Control::Memo, 0, Control::Memo, -1, true},
        {"memo gets a line break", Kind::Print, Control::Memo, 0, Control::Memo, -1, true},
        {"data grid last column wraps", Kind::Single, Control::DbGrid, 2, Control::DbGrid, 0, false},
        {"data grid last column wraps", Kind::Print, Control::DbGrid, 2, Control::DbGrid, 0, false},
        {"data grid steps right", Kind::Consult, Control::DbGrid, 0, Control::DbGrid, 1, false},
        {"component grid keeps the focus", Kind::Single, Control::CxGrid, 0, Control::CxGrid, -1, false},
        {"component grid keeps the focus", Kind::Consult, Control::CxGrid, 0, Control::CxGrid, -1, false},
        {"component grid moves on", Kind::Print, Control::CxGrid, 0, Control::Last, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + ": " + c.name);
        Fixture f(c.kind);
        QWidget* start = f.widget(c.start);
        start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(start->hasFocus());
        if (c.start == Control::DbGrid)
            f.dbGrid->setSelectedIndex(c.startColumn);
        QTest::keyClick(start, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.widget(c.expectFocus));
        if (c.expectColumn >= 0) {
            EXPECT_EQ(f.dbGrid->SelectedIndex(), c.expectColumn);
        }
        EXPECT_EQ(f.memo->toPlainText(), c.expectLineBreak ? QStringLiteral("\n") : QString());
        EXPECT_EQ(f.text->text(), QString());
        EXPECT_TRUE(f.hook.messages.empty());
    }
}

TEST(EnterKey, OtherKeysPassUnchanged)
{
    for (Kind kind : {Kind::Single, Kind::Print}) {
        Fixture f(kind);
        f.text->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(f.text, "ab");
        EXPECT_EQ(f.text->text(), "ab") << kindName(kind);
        EXPECT_TRUE(f.text->hasFocus()) << kindName(kind);
    }
}

TEST(EnterKey, DataGridWithoutRowsStillStepsItsColumn)
{
    Fixture f(Kind::Single);
    f.model.setRowCount(0);
    f.dbGrid->setFocus(Qt::OtherFocusReason);
    f.dbGrid->setSelectedIndex(1);
    QTest::keyClick(f.dbGrid, Qt::Key_Return);
    EXPECT_EQ(f.dbGrid->SelectedIndex(), 2);
    QTest::keyClick(f.dbGrid, Qt::Key_Return);
    EXPECT_EQ(f.dbGrid->SelectedIndex(), 0);
}

TEST(EnterKey, ANumericEditOutOfRangeKeepsTheFocus)
{
    for (Kind kind : {Kind::Single, Kind::Print}) {
        Fixture f(kind);
        auto* edit = new TNumEdit(f.window.get());
        f.window->layout()->addWidget(edit);
        edit->show();
        QWidget::setTabOrder(edit, f.last);
        int outOfRange = 0;
        edit->SetMinValue(1);
        edit->SetMaxValue(5);
        edit->OnOutOfRange = [&](QObject*) { ++outOfRange; };
        edit->SetValue(9);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(edit->hasFocus()) << kindName(kind);
        EXPECT_EQ(outOfRange, 1) << kindName(kind);
        EXPECT_EQ(edit->text(), "9,00") << kindName(kind);
        edit->SetValue(3);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.last) << kindName(kind);
    }
}

TEST(EscKey, ClosesGeneralWindowsFromAnyControl)
{
    for (Kind kind : {Kind::Single, Kind::Consult}) {
        for (Control c : {Control::Text, Control::Memo, Control::DbGrid, Control::CxGrid}) {
            Fixture f(kind);
            QWidget* start = f.widget(c);
            start->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(start, Qt::Key_Escape);
            EXPECT_FALSE(f.window->isVisible()) << kindName(kind) << " control " << int(c);
        }
    }
}

TEST(EscKey, DoesNothingInAReportWindow)
{
    for (Control c : {Control::Text, Control::Memo, Control::DbGrid}) {
        Fixture f(Kind::Print);
        QWidget* start = f.widget(c);
        start->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(start, Qt::Key_Escape);
        EXPECT_TRUE(f.window->isVisible()) << "control " << int(c);
    }
}

} // namespace
