#pragma once

#include <vargo/report/fontstyle.h>

#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace vargo::report {

class Band;
class Group;
class Report;

enum class HAlign : unsigned char { Left, Center, Right };

// Turns a value into text for a component. The display format is the
// component's pattern ("#,0.00", "dd/mm/yyyy", ...) as written in the report.
using ValueFormatter = std::function<QString(const QVariant& value, const QString& displayFormat)>;

// Anything placed in a band. Positions and sizes are millimetres from the
// band's top-left corner (for components of a sub-report: from the band of
// the sub-report).
class Component {
public:
    enum class Kind { Label, FieldText, Memo, Calc, Variable, SystemText, Line, Shape, Image, SubReport };

    Component(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) { }
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Band* band() const { return m_band; }

    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    void setGeometry(double l, double t, double w, double h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }

private:
    friend class Band;
    Kind m_kind;
    QString m_name;
    Band* m_band = nullptr;
};

// Common part of the components that print one text.
// A field component without displayFormat and formatter prints the
// pipeline's display text; otherwise its value goes through `formatter`, or
// the report's formatter, with the display format.
class TextComponent : public Component {
public:
    using Component::Component;
    FontStyle font;
    HAlign alignment = HAlign::Left;
    QString displayFormat;
    // Formats this component's value instead of the report's formatter.
    ValueFormatter formatter;
};

class Label : public TextComponent {
public:
    explicit Label(QString name) : TextComponent(Kind::Label, std::move(name)) { }
    QString text;
};

// A field of the pipeline of the report that owns the band.
class FieldText : public TextComponent {
public:
    explicit FieldText(QString name) : TextComponent(Kind::FieldText, std::move(name)) { }
    QString field;
    // Do not print a value equal to the one printed just before it; the value
    // prints again at the first occurrence on a page and after resetGroup (or
    // any group outside it) starts again.
    bool suppressRepeatedValues = false;
    Group* suppressResetGroup = nullptr;
};

// Text that wraps at word boundaries within its width and makes its band
// taller when it needs more lines. Bound to a field when `field` is set,
// otherwise prints `text`.
class Memo : public TextComponent {
public:
    explicit Memo(QString name) : TextComponent(Kind::Memo, std::move(name)) { }
    QString field;
    QString text;
};

enum class ResetPoint { Report, Page, Group };

// Running sum or count of a field over the rows of its report (DBCalc).
class Calc : public TextComponent {
public:
    enum class Function { Sum, Count };
    explicit Calc(QString name) : TextComponent(Kind::Calc, std::move(name)) { }
    QString field;
    Function function = Function::Sum;
    ResetPoint reset = ResetPoint::Report;
    Group* resetGroup = nullptr; // with ResetPoint::Group
    double value() const { return m_value; }

private:
    friend class Generator;
    double m_value = 0;
};

// Free value set by code: directly from a band event, or by onCalc, which
// runs each time the band that holds the variable prints, before it is laid out.
class Variable : public TextComponent {
public:
    explicit Variable(QString name) : TextComponent(Kind::Variable, std::move(name)) { }
    QVariant value;
    std::function<void(QVariant& value)> onCalc;
};

class SystemText : public TextComponent {
public:
    enum class What { PageNumber, PageCount, PageNofM, PrintDate, PrintTime, PrintDateTime };
    explicit SystemText(QString name) : TextComponent(Kind::SystemText, std::move(name)) { }
    What what = What::PageNumber;
    // For PageNofM: %1 = page number, %2 = page count. The reports leave the
    // wording open; "Página N de M" matches the viewer's status line.
    QString pageTemplate = QStringLiteral("Página %1 de %2");
};

// A line along one edge of its box; weight in points.
class Line : public Component {
public:
    enum class Position { Top, Bottom, Left, Right };
    explicit Line(QString name) : Component(Kind::Line, std::move(name)) { }
    Position position = Position::Top;
    double weight = 0.75;
    QColor color = Qt::black;
    bool stretchWithBand = false; // a vertical line grows with its band
};

// Rectangle (outline, optional fill).
class Shape : public Component {
public:
    explicit Shape(QString name) : Component(Kind::Shape, std::move(name)) { }
    double weight = 0.75;
    QColor penColor = Qt::black;
    QColor fill; // invalid = no fill
    bool stretchWithBand = false;
};

class Image : public Component {
public:
    explicit Image(QString name) : Component(Kind::Image, std::move(name)) { }
    QImage image;
    bool keepAspectRatio = true;
    // Loads encoded image data; on anything that is not an image the
    // component is left empty (it prints nothing) and false is returned.
    bool loadFromData(const QByteArray& data);
    // Takes a QImage, a QPixmap or encoded bytes; any other value empties it.
    bool setPicture(const QVariant& value);
};

// A report printed inside a band, over its own pipeline. It flows with the
// parent: it uses the parent's pages (page header and footer), prints its
// title before its first row and its summary after its last, and prints
// nothing at all when its pipeline has no row.
class SubReport : public Component {
public:
    explicit SubReport(QString name);
    ~SubReport() override;
    Report& report() { return *m_report; }

private:
    std::unique_ptr<Report> m_report;
};

} // namespace vargo::report
