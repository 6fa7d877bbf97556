#include "vargo/commission/preview.h"

#include "vargo/forms/report_preview.h"
#include "vargo/report/reportviewer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vargo::commission {

void ExibeRelatorioNaTela(QWidget* owner, report::Report& report)
{
    // The pages first, under the caller's progress display (a cancel
    // leaves here before any window shows), then the preview over them.
    report.generate();
    if (const auto& factory = forms::reportPreviewFactory()) {
        // F_Preview: created for this preview and released afterwards, also
        // when the preview fails.
        std::unique_ptr<forms::IReportPreview> F_Preview = factory();
        if (F_Preview) {
            F_Preview->ExecuteLastRun(&report);
            return;
        }
    }
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("F_Preview"));
    dlg.setWindowTitle(QCoreApplication::translate("vargo::commission::preview", "Visualização de Impressão"));
    dlg.resize(1000, 720);
    auto* layout = new QVBoxLayout(&dlg);
    auto* bar = new QHBoxLayout;
    auto* viewer = new report::ReportViewer(&dlg);
    viewer->setObjectName(QStringLiteral("ppViewer1"));
    auto botao = [&](const QString& texto, auto fn) {
        auto* b = new QPushButton(texto, &dlg);
        QObject::connect(b, &QPushButton::clicked, &dlg, fn);
        bar->addWidget(b);
        return b;
    };
    botao(QCoreApplication::translate("vargo::commission::preview", "&Imprimir"), [viewer] { viewer->print(); });
    botao(QStringLiteral("<<"), [viewer] { viewer->firstPage(); });
    botao(QStringLiteral("<"), [viewer] { viewer->priorPage(); });
    botao(QStringLiteral(">"), [viewer] { viewer->nextPage(); });
    botao(QStringLiteral(">>"), [viewer] { viewer->lastPage(); });
    auto* status = new QLabel(&dlg);
    bar->addWidget(status, 1);
    botao(QCoreApplication::translate("vargo::commission::preview", "&Fechar"), [&dlg] { dlg.accept(); });
    QObject::connect(viewer, &report::ReportViewer::statusChanged, status, &QLabel::setText);
    layout->addLayout(bar);
    layout->addWidget(viewer, 1);
    viewer->setReport(&report);
    viewer->receiveDocument(report.lastDocument());
    dlg.exec();
    viewer->setReport(nullptr);
}

} // namespace vargo::commission
