#include <vargo/report/report.h>
#include <vargo/report/valueformat.h>

#include "generator_p.h"

namespace vargo::report {

ScreenDevice::~ScreenDevice() = default;

QSizeF PageSetup::pageSize() const
{
    QSizeF size;
    switch (paper) {
    case Paper::A4:
        size = QSizeF(210.0, 297.0);
        break;
    case Paper::Letter:
        size = QSizeF(215.9, 279.4);
        break;
    case Paper::Custom:
        size = QSizeF(customWidth, customHeight);
        break;
    }
    if (orientation == Orientation::Landscape)
        size.transpose();
    return size;
}

Report::Report(QString name) : m_name(std::move(name))
{
}

Report::~Report()
{
    if (m_screen)
        m_screen->reportDestroyed(this);
}

Band& Report::band(BandKind kind, const QString& name, double height)
{
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
        throw ReportError(QStringLiteral("report '%1': group bands belong to their group").arg(m_name));
    if (Band* existing = findBand(kind))
        return *existing;
    m_bands.push_back(std::make_unique<Band>(this, kind, name, height));
    return *m_bands.back();
}

Band* Report::findBand(BandKind kind) const
{
    for (const auto& b : m_bands) {
        if (b->kind() == kind)
            return b.get();
    }
    return nullptr;
}

Group& Report::addGroup(const QString& name, const QString& field)
{
    m_groups.push_back(std::make_unique<Group>(this, name, field));
    return *m_groups.back();
}

Group* Report::group(const QString& name) const
{
    for (const auto& g : m_groups) {
        if (g->name() == name)
            return g.get();
    }
    return nullptr;
}

namespace {

Component* findIn(const Band& band, const QString& name)
{
    for (const auto& c : band.components()) {
        if (c->name() == name)
            return c.get();
        if (c->kind() == Component::Kind::SubReport) {
            if (Component* inner = static_cast<SubReport*>(c.get())->report().findComponent(name))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

Component* Report::findComponent(const QString& name) const
{
    for (const auto& b : m_bands) {
        if (Component* c = findIn(*b, name))
            return c;
    }
    for (const auto& g : m_groups) {
        if (Component* c = findIn(g->header(), name))
            return c;
        if (Component* c = findIn(g->footer(), name))
            return c;
    }
    return nullptr;
}

std::shared_ptr<Document> Report::generate()
{
    // An event handler that starts the same report again would walk the
    // pipelines under the running generation.
    if (m_running)
        throw ReportError(QStringLiteral("report '%1' is already being generated").arg(m_name));
    m_running = true;
    std::shared_ptr<Document> document;
    try {
        Generator generator(*this);
        document = generator.run();
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
    m_last = document;
    return document;
}

bool Report::print()
{
    switch (deviceType) {
    case DeviceType::Screen: {
        if (!m_screen)
            throw ReportError(QStringLiteral("report '%1': the Screen device needs a page viewer attached").arg(m_name));
        auto document = generate();
        m_screen->receiveDocument(document);
        return true;
    }
    case DeviceType::Printer:
        return printToPrinter();
    case DeviceType::PDFFile:
        printToPdf(outputFileName);
        return true;
    }
    return false;
}

} // namespace vargo::report
