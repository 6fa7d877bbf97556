#include <vargo/report/textmetrics.h>
#include "report_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <utility>
#include <vector>

namespace vargo::report {

TextMetrics::~TextMetrics() = default;

namespace {

// Fonts are measured at 720 dots per inch (a point is 10 dots), where
// integer pixel sizes represent every size the reports use.

QFont makeFont(const FontStyle& style)
{
    QFont font(mappedFontFamily(style.family));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.pointSize * 10.0))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

class SystemTextMetrics : public TextMetrics {
public:
    double width(const FontStyle& font, const QString& text) const override
    {
        return metrics(font).horizontalAdvance(text) / kDotsPerMm;
    }
    double lineHeight(const FontStyle& font) const override { return metrics(font).lineSpacing() / kDotsPerMm; }

private:
    const QFontMetricsF& metrics(const FontStyle& style) const
    {
        // Reports use a handful of fonts: a short list searched from the
        // last hit beats hashing a key per call.
        if (m_last < m_cache.size() && m_cache[m_last].first == style)
            return m_cache[m_last].second;
        for (size_t i = 0; i < m_cache.size(); ++i) {
            if (m_cache[i].first == style) {
                m_last = i;
                return m_cache[i].second;
            }
        }
        m_cache.emplace_back(style, QFontMetricsF(makeFont(style)));
        m_last = m_cache.size() - 1;
        return m_cache.back().second;
    }
    mutable std::vector<std::pair<FontStyle, QFontMetricsF>> m_cache;
    mutable size_t m_last = 0;
};

// Without a QGuiApplication there is no font database; an average character
// width of half the font size keeps layouts reasonable instead of failing.
class ApproximateTextMetrics : public TextMetrics {
public:
    double width(const FontStyle& font, const QString& text) const override
    {
        return text.size() * font.pointSize * 0.5 * 25.4 / 72.0;
    }
    double lineHeight(const FontStyle& font) const override { return font.pointSize * 1.15 * 25.4 / 72.0; }
};

} // namespace

QFont qtFontFor(const FontStyle& style)
{
    return makeFont(style);
}

std::shared_ptr<TextMetrics> TextMetrics::system()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::make_shared<SystemTextMetrics>();
    return std::make_shared<ApproximateTextMetrics>();
}

} // namespace vargo::report
