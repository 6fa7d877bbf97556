#pragma once

#include <vargo/report/fontstyle.h>

#include <QString>

#include <memory>

namespace vargo::report {

// Measures text for the layout pass, in millimetres.
class TextMetrics {
public:
    virtual ~TextMetrics();
    virtual double width(const FontStyle& font, const QString& text) const = 0;
    virtual double lineHeight(const FontStyle& font) const = 0;

    // Measures with the installed fonts (needs a QGuiApplication).
    static std::shared_ptr<TextMetrics> system();
};

// Every character is charWidth mm wide and every line lineHeight mm high,
// whatever the font: layouts that do not depend on installed fonts.
class FixedTextMetrics : public TextMetrics {
public:
    FixedTextMetrics(double charWidth, double lineHeight) : m_char(charWidth), m_line(lineHeight) { }
    double width(const FontStyle&, const QString& text) const override { return m_char * text.size(); }
    double lineHeight(const FontStyle&) const override { return m_line; }

private:
    double m_char;
    double m_line;
};

} // namespace vargo::report
