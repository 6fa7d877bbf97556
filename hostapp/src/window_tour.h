#pragma once
// A walk through every window of the program on the session's demo data:
// the main window, the mirror window and its preview, the commission window
// and its report preview, each search dialog, the export dialog, the error
// window, the inconsistency window and a numeric edit. Each window is shown,
// handed to `visit` once laid out and painted, and closed again; modal ones
// are visited from inside the loop they run. The screenshots job grabs them,
// the tests read their texts.

#include <QString>

#include <functional>

class HostSession;
class QWidget;

/// The windows' names, in visiting order ("main-window", "mirror-window", ...).
QStringList tourWindowNames();

/// `name` is one of tourWindowNames(). Throws std::runtime_error when a
/// window does not come up (naming it); what a window shows follows the
/// session's current language.
void tourWindows(HostSession& session, const std::function<void(const QString& name, QWidget* window)>& visit);

/// The language code of files named after a language: 1 "pt", 2 "es", 3 "en".
QString languageCode(int language);
