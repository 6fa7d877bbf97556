#pragma once
// Search dialog TF_PesquisaGlobal2: a modal pick list over a caller's query.

#include <QDialog>

class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
