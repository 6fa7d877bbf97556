#pragma once
// TF_Preview (window F_Preview): shows a report of the report engine on
// screen before it is printed. A maximised modal window "Visualização":
//
//   ToolBar1 (55 px)  B_Sair, B_Imprime, divider ToolButton7, then Panel4 with
//                     the navigation group Panel2 ("Paginação": first, prior,
//                     page box NumEdit1, next, last) and the zoom group Panel3
//                     ("Zoom": AdrockComboBox1)
//   ppViewer1         the engine's page viewer, filling the window
//   Panel1            15 px status strip with the bold label L_Status
//
// and the pop-up menu PopupMenu1: Imprime (Ctrl+P), Ir para página ...
// (Ctrl+G), Zoom (Ctrl+Z), Sair (Esc). The menu's shortcuts work from any
// control of the window, the page box included.
//
// The report is run onto the viewer the first time the page box gets the
// focus during a showing (it has the focus when the window opens). While the
// page box has the focus, Enter goes to the typed page and Page Up/Down,
// Home/End and the arrows scroll or turn pages (NumEdit1KeyDown).
//
// Usage: create one per preview, Execute(report) (blocks until the window
// closes), then release it. The report stays attached to the viewer until
// the window is released. Errors of the report engine raised inside event
// handlers go to the application's exception hook.

#include "vargo/forms/report_preview.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QMenu;

namespace vargo::report {
class Report;
class ReportViewer;
} // namespace vargo::report

namespace vargo::forms {

class TNumEdit;
class TSpeedButton;

class TF_Preview : public QDialog, public IReportPreview {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    QWidget* ToolBar1 = nullptr;
    TSpeedButton* B_Sair = nullptr;
    TSpeedButton* B_Imprime = nullptr;
    QWidget* ToolButton7 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    vargo::report::ReportViewer* ppViewer1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;

    // Attaches Report to ppViewer1 and shows the window modally; returns
    // when the window closes.
    void Execute(vargo::report::Report* Report) override;
    // As Execute, on the pages of the report's last run.
    void ExecuteLastRun(vargo::report::Report* Report) override;

    // Whether the report has been run onto the viewer during this showing.
    bool Executed() const { return FExecuted; }

    void FormShow(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildMenu();

    bool FExecuted = false;
    bool FCentred = false;
    bool m_lastRun = false; // ExecuteLastRun: show the pages already made
};

// Makes TF_Print_Form5::Preview (and the commission report's preview) open
// a TF_Preview: registers its factory (see report_preview.h). Called once
// by the library's start-up.
void registerPreviewWindow();

} // namespace vargo::forms
