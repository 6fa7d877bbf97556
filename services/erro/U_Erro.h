#pragma once
// The error window: every exception that escapes an event handler of a
// library window ends up in Translate, which shows it to the user.

#include <QDialog>
#include <exception>

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    /// The application's exception event.
    void Translate(QObject* sender, std::exception_ptr error);
};

extern TF_Erro* F_Erro;
