#pragma once
// Search dialog TF_PesquisaGlobal: a modal pick list over a caller's query.

#include <QDialog>

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;
};

/// Created at library start-up, freed at release.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
