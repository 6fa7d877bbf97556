#pragma once
// A text that follows the application's language: for windows that live
// across a language change (the search dialogs and the error window are
// created at load, before the session's language is known).
//
//   vargo::ui::setTranslated(B_OK, "text", staticMetaObject.className(), QT_TR_NOOP("&OK"));
//
// sets B_OK's text to tr("&OK") now and again whenever the language changes
// (the nearest widget receives LanguageChange). Setting the same property
// again replaces the remembered source.

class QObject;

namespace vargo::ui {

// context and source: as for QCoreApplication::translate (the class name
// lupdate gives a QT_TR_NOOP inside that class, and the Portuguese text);
// both must outlive `target` (string literals, a class name).
void setTranslated(QObject* target, const char* property, const char* context, const char* source);

} // namespace vargo::ui
