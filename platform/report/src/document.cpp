#include <vargo/report/document.h>

#include <QStringList>

namespace vargo::report {

QString mappedFontFamily(const QString& family)
{
    // Liberation Sans is metric-compatible with Arial; the reports were laid
    // out for Arial, so keeping its widths keeps them fitting.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 || family.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return family;
}

int Document::fontIndex(const FontStyle& font)
{
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return static_cast<int>(i);
    }
    fonts.push_back(font);
    return static_cast<int>(fonts.size()) - 1;
}

int Document::addImage(const QImage& image)
{
    // QImage shares its data: the same picture on every page is stored once
    // when its cacheKey matches.
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    }
    images.push_back(image);
    return static_cast<int>(images.size()) - 1;
}

QString Document::textOf(const Primitive& item, int pageIndex) const
{
    if (!(item.flags & Primitive::PageTokens))
        return item.text;
    QString text = item.text;
    text.replace(PageNumberToken, QString::number(pageIndex + 1));
    text.replace(PageCountToken, QString::number(pageCount()));
    return text;
}

QStringList Document::pageTexts(int pageIndex) const
{
    QStringList texts;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return texts;
    for (const Primitive& item : pages[static_cast<size_t>(pageIndex)].items) {
        if (item.kind == Primitive::Kind::Text && !(item.flags & Primitive::Hidden))
            texts << textOf(item, pageIndex);
    }
    return texts;
}

} // namespace vargo::report
