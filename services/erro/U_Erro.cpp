#include "U_Erro.h"

#include <QMessageBox>

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject*, std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Erro desconhecido");
    }
    QMessageBox::critical(nullptr, QStringLiteral("Erro"), text);
}
