#pragma once
// Search dialog TF_PesquisaGlobal5: a modal pick list over a caller's query.

#include <QDialog>

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
