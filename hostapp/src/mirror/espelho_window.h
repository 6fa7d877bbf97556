#pragma once
// The host's invoice-mirror window on screen: the company's invoices in a
// grid (several may be selected), the customer layout, and preview or print
// through the library's export.

#include "espelho_host.h"

#include <QDialog>

#include <functional>

struct LayoutEspelho;

class QComboBox;
class QLabel;
class QTableWidget;

class EspelhoWindow : public QDialog {
    Q_OBJECT
public:
    explicit EspelhoWindow(double empresa, QWidget* parent = nullptr);

    /// The window's mirror window object (the one handed to the exports).
    EspelhoHost& janela() { return m_janela; }
    QTableWidget* grade() const { return m_grade; }
    QComboBox* layouts() const { return m_layouts; }

    /// Internal keys of the selected rows, in grid order.
    QList<double> selecionadas() const;
    /// Runs the chosen layout's export on the selection; preview or printer
    /// (a job a print queue accepted is named in the status line).
    /// Afterwards one message lists the invoices whose items ran past the
    /// form's item area. A failure reaches the user through the
    /// application's error window; returns false then.
    bool imprime(bool visualizar);

    /// Where a layout's export is found: by default in the loaded library;
    /// the window's tests hand in the layouts they link.
    using Exportacao = void (*)(void*);
    void setBuscaExportacao(std::function<Exportacao(const LayoutEspelho&)> busca) { m_buscaExportacao = std::move(busca); }

private:
    void carrega();

    EspelhoHost m_janela;
    QTableWidget* m_grade = nullptr;
    QComboBox* m_layouts = nullptr;
    QLabel* m_status = nullptr;
    std::function<Exportacao(const LayoutEspelho&)> m_buscaExportacao;
};
