#pragma once
// The error window: every exception that escapes an event handler of a
// library window ends up in Translate. A normal error is shown in the small
// borderless window "Mensagem" with the text the database words for it
// (vargo.pkg_erro.mensagem_erro); an error whose message carries the marker
// CTB_ONLINE (upper case, anywhere) has the accounting inconsistencies
// recorded, listed (TF_ProcessarContabilizacaoInconsistencia) and cleared.
// The silent abort (vargo::ui::EAbort) shows nothing.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <exception>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vargo::erro {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    /// The application's exception event. Returns when the user has closed
    /// what it showed. Errors of its own queries leave it (to the hook,
    /// which drops them): the user then sees no text for that error.
    void Translate(QObject* sender, std::exception_ptr error);

    /// OK and "Fechar" (Enter): closes with the modal result OK.
    void SpeedButton1Click(QObject* Sender);
    /// Puts the shown and the raw message on the clipboard (five lines, CR LF).
    void Copiarinformaestcnicas1Click(QObject* Sender);

    QLabel* Image1 = nullptr; ///< background, the whole client area
    QLabel* Image2 = nullptr; ///< icon
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    /// The raw message of the last error shown (for the copy command).
    QString sMensagemTecnica;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Borderless, the window moves by dragging its body (the picture and
    // the icon; the memo and the button keep their own mouse handling).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// The background's caption follows a change of language.
    void changeEvent(QEvent* event) override;

private:
    void processaInconsistencias();
    QPoint m_arrasto; // the press point in window coordinates
    bool m_arrastando = false;
};

extern TF_Erro* F_Erro;

} // namespace vargo::erro
