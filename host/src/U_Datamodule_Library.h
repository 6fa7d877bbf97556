#pragma once
// The library's data module: the database component every query of the
// library runs on, the language dispatcher and the widgets' localizer.

#include "vargo/db/database.h"
#include "vargo/ui/language_dispatcher.h"
#include "vargo/ui/session_translators.h"
#include "vargo/ui/widget_localizer.h"

#include <QObject>

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    vargo::db::Database Database1;
    vargo::ui::LanguageDispatcher siLangDispatcher_Main;
    vargo::ui::WidgetLocalizer cxLocalizer;
    /// The program's and Qt's texts in the dispatcher's language.
    vargo::ui::SessionTranslators translators;

    /// Steps 3 to 9 of the hand-over: adopt `handle`, take the session
    /// parameters, adopt again, select the language.
    void AdoptHostSession(vargo::db::Connection* handle);

    /// The hand-over rows as "name=value" lines (CR LF after each); deletes them.
    QString LerParametrosSessao();
    void SetEmpresa(double codigo);

    void DataModuleCreate(QObject* sender);
    void Database1AfterConnect(QObject* sender);

private:
    QString roleSecret(const QString& password);
};

extern TDataModule_Library* DataModule_Library;
