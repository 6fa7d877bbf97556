#pragma once
// Parser of the localizer's text file (format in widget_localizer.h).

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vargo::ui::detail {

struct LocalizerFile {
    QStringList languages;
    std::vector<QHash<QString, QString>> texts; // parallel to languages
};

// Key under which (context, source text) is stored.
QString localizerKey(const QString& context, const QString& sourceText);

// Parses `content`; `origin` names the file in error messages. Throws
// std::runtime_error "<origin>:<line>: <problem>".
LocalizerFile parseLocalizerFile(const QString& content, const QString& origin);

} // namespace vargo::ui::detail
