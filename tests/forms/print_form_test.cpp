// TF_Print_Form5: the click guard, preview, printer set-up and languages.
#include "support.h"

#include "vargo/forms/numedit.h"
#include "vargo/forms/report_preview.h"
#include "vargo/forms/speed_button.h"
#include "vargo/forms/tf_print_form5.h"
#include "vargo/report/report.h"
#include "vargo/ui/abort.h"
#include "vargo/ui/language_dispatcher.h"
#include "vargo/ui/language_translator.h"

#include <QPrintDialog>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vargo::forms;

namespace {

// A report window as the derived windows write one: its own
// B_VisualizaClick, run through the base's guard.
class ReportWindow : public TF_Print_Form5 {
public:
    // The members count and record what reaches the handlers, so a test can tell an ignored click,
    // which leaves runs unchanged, from one that ran.
    int runs = 0;
    int shows = 0;
    QObject* lastSender = nullptr;
    std::vector<std::string>* log = nullptr;
    std::function<void()> during; // what the report does while it "generates"

    void B_VisualizaClick(QObject* Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        ++runs;
        lastSender = Sender;
        if (log)
            log->push_back("report");
        // This step comes last, after the run has been counted and logged, so a report that throws
        // still counts as a run. One failed and one good click therefore give 2.
        if (during)
            during();
    }
    // The print button runs the same handler; the sender tells them apart.
    void B_ImprimeClick(QObject* Sender) override { B_VisualizaClick(Sender); }
    void FormShow(QObject* Sender) override
    {
        TF_Print_Form5::FormShow(Sender);
        ++shows;
    }
};

struct PrintFormTest : ::testing::Test {
    // The hook is declared before the window, so it is in place before the window exists and is
    // removed only after the window is gone.
    vargo::forms::test::RecordingHook hook;
    ReportWindow window;

    void SetUp() override { vargo::forms::test::showActive(&window); }
    void click(TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(PrintFormTest, ASecondClickWhileTheReportRunsIsIgnored)
{
    // The report clicks its own button while it is still running. Without the guard each run would
    // start another and the nesting would not end.
    window.during = [this] { click(window.B_Visualiza); };
    click(window.B_Visualiza);
    EXPECT_EQ(window.runs, 1);
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front();
    window.during = nullptr;
    click(window.B_Visualiza); // and the guard is open again afterwards
    EXPECT_EQ(window.runs, 2);
}

TEST_F(PrintFormTest, PrintWhilePreviewRunsIsIgnoredToo)
{
    // The nested click is on the other button, so the result of one run shows that both buttons
    // share the same guard.
    window.during = [this] { click(window.B_Imprime); };
    click(window.B_Visualiza);
    EXPECT_EQ(window.runs, 1);
}

TEST_F(PrintFormTest, TheFlagIsClearedWhenTheReportFails)
{
    // An exception from a mouse click ends at the hook, which records its text. The second click
    // then has to run, which shows that the failure did not leave the guard closed.
    window.during = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    click(window.B_Visualiza);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0], "ORA-00942: table or view does not exist");
    window.during = nullptr;
    click(window.B_Visualiza);
    EXPECT_EQ(window.runs, 2);
}

TEST_F(PrintFormTest, ClickPropagatesErrorsToADirectCaller)
{
    window.during = [] { throw std::runtime_error("boom"); };
    // Click() called from code hands the exception to its caller, unlike a mouse click, where it
    // goes to the hook. The second call shows that the guard opened again here too.
    EXPECT_THROW(window.B_Visualiza->Click(), std::runtime_error);
    window.during = nullptr;
    EXPECT_NO_THROW(window.B_Visualiza->Click());
    EXPECT_EQ(window.runs, 2);
}

TEST_F(PrintFormTest, SilentAbortShowsNothing)
{
    // Abort stops the report after it was counted, so runs is 1, but unlike an ordinary error it
    // leaves no message in the hook.
    window.during = [] { vargo::ui::Abort(); };
    click(window.B_Visualiza);
    EXPECT_EQ(window.runs, 1);
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(PrintFormTest, TheSenderPassesThroughTheGuard)
{
    click(window.B_Imprime);
    EXPECT_EQ(window.lastSender, window.B_Imprime);
    click(window.B_Visualiza);
    EXPECT_EQ(window.lastSender, window.B_Visualiza);
}

TEST_F(PrintFormTest, TheFocusedControlLeavesBeforeTheReportRuns)
{
    std::vector<std::string> log;
    auto* edit = new TNumEdit(&window);
    window.bodyLayout()->addWidget(edit);
    edit->show(); // the window is already visible
    edit->OnExit = [&](QObject*) { log.push_back("exit"); };
    window.log = &log;
    // The edit needs the focus first, or it would have nothing to leave and OnExit would not run.
    // The log then shows its exit ahead of the report, so work done on exit is finished when the
    // report starts.
    edit->setFocus(Qt::TabFocusReason);
    click(window.B_Visualiza);
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "report"}));
    EXPECT_FALSE(edit->hasFocus());
}

TEST_F(PrintFormTest, AControlThatRefusesItsValueStopsTheReport)
{
    auto* edit = new TNumEdit(&window);
    window.bodyLayout()->addWidget(edit);
    edit->show(); // the window is already visible
    int outOfRange = 0;
    edit->SetMinValue(1);
    edit->SetMaxValue(100);
    edit->OnOutOfRange = [&](QObject*) { ++outOfRange; };
    // The value 0 lies below the minimum of 1, so the edit refuses to be left. The click then has
    // one effect, a single OnOutOfRange call: no run, no message, and the focus stays.
    edit->setFocus(Qt::TabFocusReason); // value 0: out of range
    click(window.B_Visualiza);
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(window.runs, 0);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(PrintFormTest, AHandlerAssignedLaterRunsUnguarded)
{
    int runs = 0;
    // Assigning OnClick replaces the guarded handler. The first call makes runs 1 and clicks
    // again; the nested call makes it 2 and stops there, so the test for 1 is what ends the
    // nesting.
    window.B_Visualiza->OnClick = [&](QObject*) {
        if (++runs == 1)
            click(window.B_Visualiza);
    };
    click(window.B_Visualiza);
    EXPECT_EQ(runs, 2);
}

TEST_F(PrintFormTest, HiddenButtonsStayHiddenWhenBound)
{
    window.B_Exportar->OnClick = [](QObject*) {};
    window.B_Envia->OnClick = [](QObject*) {};
    EXPECT_FALSE(window.B_Exportar->isVisible());
    EXPECT_FALSE(window.B_Envia->isVisible());
    EXPECT_TRUE(window.B_Visualiza->isVisible());
}

TEST_F(PrintFormTest, SairClosesAndFormShowRunsOnEachShow)
{
    // SetUp has already shown the window once, so the count starts at 1 and the next show makes it
    // 2.
    EXPECT_EQ(window.shows, 1);
    click(window.B_Sair);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.shows, 2);
    window.ToolButton6Click(nullptr);
    EXPECT_FALSE(window.isVisible());
}

struct FakePreview : IReportPreview {
    // The members are static because the factory creates the object and Preview releases it, so
    // the test never holds one. They keep their values from one Preview call to the next, which is
    // why fail is set back to false after use.
    static inline int alive = 0;
    static inline vargo::report::Report* shown = nullptr;
    static inline bool fail = false;
    FakePreview() { ++alive; }
    ~FakePreview() override { --alive; }
    void Execute(vargo::report::Report* Report) override
    {
        shown = Report;
        if (fail)
            throw std::runtime_error("page 3: band overflow");
    }
};

TEST_F(PrintFormTest, PreviewRunsAFreshWindowAndReleasesIt)
{
    setReportPreviewFactory([] { return std::make_unique<FakePreview>(); });
    vargo::report::Report report(QStringLiteral("ppRelatorio"));
    window.Preview(nullptr, &report);
    EXPECT_EQ(FakePreview::shown, &report);
    EXPECT_EQ(FakePreview::alive, 0);

    FakePreview::fail = true;
    // The count of live objects must return to 0 after the exception too, which shows that the
    // preview is released on the failing path.
    EXPECT_THROW(window.Preview(nullptr, &report), std::runtime_error);
    EXPECT_EQ(FakePreview::alive, 0);
    FakePreview::fail = false;

    // With an empty factory there is no window to create, and Preview throws a logic_error that
    // names the method. FAIL is reached only if Preview returns.
    setReportPreviewFactory({});
    try {
        window.Preview(nullptr, &report);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("TF_Print_Form5::Preview"), std::string::npos);
    }
}

TEST_F(PrintFormTest, ConfiguraShowsThePrinterDialog)
{
    bool shown = false;
    // The timer is set before the call because the dialog blocks until it is closed. It fires
    // inside the dialog's own loop, notes the dialog's type and closes it, which lets the call
    // return.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = qobject_cast<QPrintDialog*>(modal) != nullptr;
            modal->close();
        }
    });
    window.B_ConfiguraClick(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(window.PrintDialog1()->testOption(QAbstractPrintDialog::PrintPageRange));
}

TEST(PrintFormLanguage, FollowsTheMainDispatcher)
{
    struct Case {
        int language;
        const char* caption;
        const char* visualiza;
        const char* visualizaHint;
        const char* imprime;
        const char* imprimeHint;
        const char* envia;
        const char* enviaHint;
        const char* sair;
        const char* sairHint;
    };
    const Case cases[] = {
        {1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "Imprimir o relatório", "&Envia",
         "Enviar E-mail", "&Sair", "Fechar a janela"},
        {2, "Reporte", "&Ver", "Vea el informe en video", "&Imprime", "Imprimir el informe", "&Envia", "Enviar correo",
         "&Salir", "Cierre la ventana"},
        {3, "Report", "&View", "View the report on video", "&Print", "Print the report", "&Send", "Send E-mail", "E&xit",
         "Close the window"},
    };
    vargo::ui::LanguageDispatcher siLangDispatcher_Main;
    // The main dispatcher is a pointer to this local object, so it is set back to null at the end,
    // before the object is destroyed.
    vargo::ui::LanguageDispatcher::setMain(&siLangDispatcher_Main);
    TF_Print_Form5 live; // created first, switched afterwards
    for (const Case& c : cases) {
        siLangDispatcher_Main.setActiveLanguage(c.language);
        // The fresh window must take its texts from the active language as it is built, while the
        // live one has to change texts it already shows. Both are held to the same table.
        TF_Print_Form5 fresh; // created while the language is active
        for (TF_Print_Form5* w : {&live, &fresh}) {
            SCOPED_TRACE("language " + std::to_string(c.language) + (w == &live ? " (live)" : " (fresh)"));
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(w->B_Visualiza->text(), QString::fromUtf8(c.visualiza));
            EXPECT_EQ(w->B_Visualiza->toolTip(), QString::fromUtf8(c.visualizaHint));
            EXPECT_EQ(w->B_Imprime->text(), QString::fromUtf8(c.imprime));
            EXPECT_EQ(w->B_Imprime->toolTip(), QString::fromUtf8(c.imprimeHint));
            EXPECT_EQ(w->B_Envia->text(), QString::fromUtf8(c.envia));
            EXPECT_EQ(w->B_Envia->toolTip(), QString::fromUtf8(c.enviaHint));
            EXPECT_EQ(w->B_Sair->text(), QString::fromUtf8(c.sair));
            EXPECT_EQ(w->B_Sair->toolTip(), QString::fromUtf8(c.sairHint));
            // Added to the designed table: "E&xportar" shared Alt+X with "E&xit".
            const char* exportar[] = {"E&xportar", "E&xportar", "&Export"};
            // Languages count from 1 and the array from 0, so language 3 reads entry 2, "&Export".
            EXPECT_EQ(w->B_Exportar->text(), QString::fromUtf8(exportar[c.language - 1]));
        }
    }
    vargo::ui::LanguageDispatcher::setMain(nullptr);
    EXPECT_EQ(live.siLang_F_Print_Form5->objectName(), "siLang_F_Print_Form5");
}

TEST(PrintFormLanguage, WithoutADispatcherTheWindowIsPortuguese)
{
    // No main dispatcher is set at this point, since the test above resets it, so the window shows
    // its designed Portuguese texts.
    TF_Print_Form5 w;
    EXPECT_EQ(w.windowTitle(), "Relatorio");
    EXPECT_EQ(w.siLang_F_Print_Form5->dispatcher(), nullptr);
}

} // namespace
