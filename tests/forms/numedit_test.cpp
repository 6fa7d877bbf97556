// TNumEdit on real widgets: typing, sign, separator, range check, focus and
// painting.
#include "support.h"

#include "vargo/forms/numedit.h"

#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using vargo::forms::TNumEdit;

namespace {

// Counts beeps instead of sounding them.
class ProbeEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

struct NumEditTest : ::testing::Test {
    vargo::forms::test::RecordingHook hook;
    QWidget window;
    ProbeEdit* edit = nullptr;
    QLineEdit* next = nullptr;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new ProbeEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.resize(200, 80);
        vargo::forms::test::showActive(&window);
        next->setFocus(Qt::OtherFocusReason);
    }

    // Focuses the edit (its text becomes the fixed text, all selected), then
    // clears the selection with the caret at `caret` (-1: end).
    void focusWith(const QString& text, int caret = -1)
    {
        edit->setText(text);
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->deselect();
        edit->setCursorPosition(caret < 0 ? int(edit->text().size()) : caret);
    }

    void type(const QString& keys) { QTest::keyClicks(edit, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit, k, m); }
};

TEST_F(NumEditTest, TypingFillsDecimalsThenRefuses)
{
    edit->setFocus(Qt::TabFocusReason); // "0,00", all selected: typing replaces it
    ASSERT_EQ(edit->selectedText(), "0,00");
    type("12,34");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(edit->beeps, 0);
    type("5");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(edit->beeps, 1);
}

TEST_F(NumEditTest, DigitRightAfterTheSeparatorTakesTheLastPlace)
{
    focusWith("12,34", 3);
    type("5");
    EXPECT_EQ(edit->text(), "12,53");
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, BackspaceAtTheEndRemovesADecimal)
{
    focusWith("12,34");
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12,3");
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, SeparatorKeysWithASeparatorAlreadyThere)
{
    struct Case {
        const char* name;
        const char* typed;
    };
    for (const Case& c : {Case{"comma", ","}, Case{"point becomes the separator", "."}}) {
        focusWith("12,34", 1);
        type(c.typed);
        EXPECT_EQ(edit->text(), "12,34") << c.name;
        EXPECT_EQ(edit->cursorPosition(), 3) << c.name;
        EXPECT_EQ(edit->beeps, 0) << c.name;
    }
}

TEST_F(NumEditTest, SeparatorTypedEarlyCutsToTheDecimalPlaces)
{
    edit->SetDecimals(2);
    edit->setFocus(Qt::TabFocusReason);
    edit->setText("12345");
    edit->deselect();
    edit->setCursorPosition(1);
    type(".");
    EXPECT_EQ(edit->text(), "1,23");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(NumEditTest, MinusTogglesTheSignBesideTheSameDigit)
{
    focusWith("12,34", 2);
    type("-");
    EXPECT_EQ(edit->text(), "-12,34");
    EXPECT_EQ(edit->cursorPosition(), 3);
    type("-");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, MinusOnZeroDoesNothing)
{
    focusWith("0,00");
    type("-");
    EXPECT_EQ(edit->text(), "0,00");
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, MinusOverTheWholeTextReplacesIt)
{
    edit->SetValue(12.34L);
    edit->setFocus(Qt::TabFocusReason); // entering selects everything
    ASSERT_EQ(edit->selectedText(), "12,34");
    type("-");
    EXPECT_EQ(edit->text(), "-");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(NumEditTest, RefusedKeysBeepAndTypeNothing)
{
    struct Case {
        const char* name;
        int decimals;
        QString start;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString typed; // keyClicks text when not empty
    };
    const Case cases[] = {
        {"letter", 2, "12", -1, Qt::Key_unknown, {}, "a"},
        {"space", 2, "12", -1, Qt::Key_unknown, {}, " "},
        {"separator with no decimals", 0, "12", -1, Qt::Key_unknown, {}, ","},
        {"digit in front of the minus", 2, "-12,34", 0, Qt::Key_unknown, {}, "5"},
        {"Ctrl+A", 2, "12", -1, Qt::Key_A, Qt::ControlModifier, ""},
        {"Ctrl+Z", 2, "12", -1, Qt::Key_Z, Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        edit->SetDecimals(c.decimals);
        focusWith(c.start, c.caret);
        const QString before = edit->text();
        edit->beeps = 0;
        if (!c.typed.isEmpty())
            type(c.typed);
        else
            key(c.key, c.mods);
        EXPECT_EQ(edit->text(), before) << c.name;
        EXPECT_EQ(edit->beeps, 1) << c.name;
        next->setFocus(Qt::OtherFocusReason);
    }
}

TEST_F(NumEditTest, MinusInFrontOfTheMinusStillToggles)
{
    focusWith("-12,34", 0);
    type("-");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, KeyPressEventMayReplaceOrDropTheKey)
{
    edit->OnKeyPress = [](QObject*, QChar& k) {
        if (k == u'x')
            k = u'9';
        else if (k == u'7')
            k = QChar();
    };
    edit->setFocus(Qt::TabFocusReason);
    type("1x7");
    EXPECT_EQ(edit->text(), "19");
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, TypingStopsWhenTheBoxIsFull)
{
    edit->setFixedWidth(40);
    edit->setFocus(Qt::TabFocusReason);
    type("11111111111111111111");
    const QString text = edit->text();
    EXPECT_GT(text.size(), 0);
    EXPECT_LT(text.size(), 20);
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), 40);
}

TEST_F(NumEditTest, ParsesTheTextAsTheValue)
{
    struct Case {
        const char* name;
        QString text;
        QChar decimalSeparator;
        long double value;
    };
    const Case cases[] = {
        {"formatted negative", "-1.234,5", u',', -1234.5L},
        {"minus elsewhere ignored", "12-3", u',', 123},
        {"empty", "", u',', 0},
        {"only a minus", "-", u',', 0},
        {"second separator skipped", "1,2,3", u',', 1.23L},
        {"point as separator", "1.234,5", u'.', 1.2345L},
        {"the component name", "NumEdit1", u',', 0},
        {"letters skipped", "a1b2", u',', 12},
    };
    for (const Case& c : cases) {
        edit->SetSeparators(c.decimalSeparator, c.decimalSeparator == u',' ? u'.' : u',');
        edit->setText(c.text);
        EXPECT_DOUBLE_EQ(double(edit->Value()), double(c.value)) << c.name;
    }
}

TEST_F(NumEditTest, ShowsSeparatorsOnlyWithoutTheFocus)
{
    edit->SetValue(1234.5L);
    EXPECT_EQ(edit->PaintedText(), "1.234,50");
    EXPECT_EQ(edit->text(), "1234,50");
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->PaintedText(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->PaintedText(), "1.234,50");
    edit->SetShowSeparator(false);
    EXPECT_EQ(edit->PaintedText(), "1234,50");
    edit->SetShowSeparator(true);
    edit->SetDecimals(0);
    EXPECT_EQ(edit->text(), "1235");
    EXPECT_EQ(edit->PaintedText(), "1.235");
}

TEST_F(NumEditTest, EnteringNormalisesTheText)
{
    edit->setText("1.234,5");
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");
}

TEST_F(NumEditTest, FirstClickSelectsAllTheNextPlacesTheCaret)
{
    edit->SetValue(42);
    const QPoint inside(edit->width() - 12, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "42,00");
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, RangeCheckOnLeaving)
{
    struct Case {
        const char* name;
        long double min, max, value;
        bool withHandler;
        bool passes;
    };
    const Case cases[] = {
        {"below the range, beeps", 1, 100, 0, false, false},
        {"below the range, handler instead of a beep", 1, 100, 0, true, false},
        {"above the range", 1, 100, 100.01L, false, false},
        {"on the upper limit", 1, 100, 100, false, true},
        {"only a maximum: negative is out", 0, 100, -5, false, false},
        {"only a maximum: inside", 0, 100, 50, false, true},
        {"no range", 0, 0, -1e9L, false, true},
    };
    for (const Case& c : cases) {
        ProbeEdit* e = edit;
        e->beeps = 0;
        int exits = 0;
        int outOfRange = 0;
        e->SetMinValue(c.min);
        e->SetMaxValue(c.max);
        e->OnExit = [&](QObject*) { ++exits; };
        e->OnOutOfRange = c.withHandler ? TNumEdit::NotifyEvent([&](QObject* s) {
            EXPECT_EQ(s, e);
            ++outOfRange;
        })
                                        : TNumEdit::NotifyEvent();
        e->SetValue(c.value);
        e->setFocus(Qt::TabFocusReason);
        e->deselect();
        next->setFocus(Qt::TabFocusReason);
        if (c.passes) {
            EXPECT_TRUE(next->hasFocus()) << c.name;
            EXPECT_EQ(exits, 1) << c.name;
            EXPECT_EQ(e->beeps, 0) << c.name;
        } else {
            EXPECT_TRUE(e->hasFocus()) << c.name;
            EXPECT_EQ(exits, 0) << c.name;
            EXPECT_EQ(e->beeps, c.withHandler ? 0 : 1) << c.name;
            EXPECT_EQ(outOfRange, c.withHandler ? 1 : 0) << c.name;
            EXPECT_EQ(e->selectedText(), e->text()) << c.name;
            // Leave for the next case with the range lifted.
            e->SetMinValue(0);
            e->SetMaxValue(0);
            next->setFocus(Qt::TabFocusReason);
        }
        e->OnExit = nullptr;
        e->OnOutOfRange = nullptr;
    }
}

TEST_F(NumEditTest, OutOfRangeHandlerMayAbortSilently)
{
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->OnOutOfRange = [](QObject*) { throw std::runtime_error("shown by the handler"); };
    edit->SetValue(0);
    edit->setFocus(Qt::TabFocusReason);
    next->setFocus(Qt::TabFocusReason); // the error goes to the hook, not through Qt
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0], "shown by the handler");
}

TEST_F(NumEditTest, EnterAndExitEventsRunOncePerVisit)
{
    int enters = 0;
    int exits = 0;
    edit->OnEnter = [&](QObject*) { ++enters; };
    edit->OnExit = [&](QObject*) { ++exits; };
    edit->setFocus(Qt::TabFocusReason);
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

// Dark pixels of the painted text lie on the side of the alignment.
TEST_F(NumEditTest, PaintsTheFormattedTextOnTheAlignedSide)
{
    edit->setFixedWidth(180);
    edit->SetValue(7);
    struct Case {
        const char* name;
        Qt::Alignment align;
        bool left;
    };
    for (const Case& c : {Case{"right", Qt::AlignRight, false}, Case{"left", Qt::AlignLeft, true},
                          Case{"centre", Qt::AlignHCenter, false}}) {
        edit->SetAlignment(c.align);
        const QImage img = edit->grab().toImage();
        int minX = img.width(), maxX = -1;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << c.name << ": no text painted";
        if (c.align == Qt::AlignHCenter)
            EXPECT_LE(std::abs((minX + maxX) / 2 - img.width() / 2), 3) << c.name;
        else if (c.left)
            EXPECT_LT(maxX, img.width() / 2) << c.name;
        else
            EXPECT_GT(minX, img.width() / 2) << c.name;
    }
}

TEST_F(NumEditTest, DisabledTextIsGrey)
{
    edit->SetValue(8);
    auto darkest = [this] {
        const QImage img = edit->grab().toImage();
        int best = 255;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x)
                best = std::min(best, qGray(img.pixel(x, y)));
        return best;
    };
    const int enabled = darkest();
    edit->setEnabled(false);
    const int disabled = darkest();
    EXPECT_LT(enabled, 80);
    EXPECT_GT(disabled, enabled + 40);
}

TEST_F(NumEditTest, Screenshots)
{
    edit->setFixedWidth(140);
    edit->SetValue(1234567.5L);
    const QImage unfocused = edit->grab().toImage();
    edit->setFocus(Qt::TabFocusReason);
    edit->deselect();
    const QImage focused = edit->grab().toImage();
    EXPECT_NE(unfocused, focused); // "1.234.567,50" against "1234567,50"
    const QString dir = qEnvironmentVariable("VARGO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        unfocused.save(dir + "/numedit_unfocused.png");
        focused.save(dir + "/numedit_focused.png");
    }
}

} // namespace
