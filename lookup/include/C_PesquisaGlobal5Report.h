#pragma once
// Search dialog TF_PesquisaGlobal5Report: a modal pick list over a caller's query.

#include <QDialog>

class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
