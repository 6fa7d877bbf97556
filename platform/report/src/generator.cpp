#include "generator_p.h"

#include <vargo/report/datapipeline.h>
#include <vargo/report/valueformat.h>

#include <QStringList>

#include <algorithm>
#include <limits>

namespace vargo::report {

namespace {

constexpr double kEps = 1e-6;

std::vector<Band*> bandsOf(Report& report)
{
    std::vector<Band*> bands;
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::ColumnFooter, BandKind::PageFooter, BandKind::Summary}) {
        if (Band* b = report.findBand(kind))
            bands.push_back(b);
    }
    for (const auto& g : report.groups()) {
        bands.push_back(&g->header());
        bands.push_back(&g->footer());
    }
    return bands;
}

QString fieldOf(const Component& c)
{
    switch (c.kind()) {
    case Component::Kind::FieldText:
        return static_cast<const FieldText&>(c).field;
    case Component::Kind::Memo:
        return static_cast<const Memo&>(c).field;
    case Component::Kind::Calc:
        return static_cast<const Calc&>(c).field;
    default:
        return {};
    }
}

// Greedy word wrap; a word wider than the box is broken between characters.
// Widths add up word by word (the layout fonts do not kern), so each word
// is measured once.
QStringList wrapText(const TextMetrics& metrics, const FontStyle& font, const QString& text, double width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString plain = text;
    plain.remove(u'\r');
    const double space = metrics.width(font, QStringLiteral(" "));
    const QStringList paragraphs = plain.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        QString line;
        double lineWidth = 0;
        const QStringList words = paragraph.split(u' ', Qt::SkipEmptyParts);
        for (const QString& word : words) {
            const double wordWidth = metrics.width(font, word);
            if (!line.isEmpty() && lineWidth + space + wordWidth <= width + kEps) {
                line += u' ' + word;
                lineWidth += space + wordWidth;
                continue;
            }
            if (line.isEmpty() && wordWidth <= width + kEps) {
                line = word;
                lineWidth = wordWidth;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line = word;
            lineWidth = wordWidth;
            while (line.size() > 1 && lineWidth > width + kEps) {
                int fit = 1;
                while (fit < line.size() && metrics.width(font, line.left(fit + 1)) <= width + kEps)
                    ++fit;
                lines << line.left(fit);
                line = line.mid(fit);
                lineWidth = metrics.width(font, line);
            }
        }
        lines << line;
    }
    return lines;
}

double itemBottom(const Primitive& p)
{
    return std::max(p.rect.top(), p.rect.bottom());
}

double itemTop(const Primitive& p)
{
    return std::min(p.rect.top(), p.rect.bottom());
}

} // namespace

Generator::Generator(Report& report) : m_report(report)
{
}

std::shared_ptr<Document> Generator::run()
{
    m_doc = std::make_shared<Document>();
    m_doc->pageSize = m_report.pageSetup.pageSize();
    m_doc->title = m_report.name();
    m_doc->printDateTime = QDateTime::currentDateTime();
    m_metrics = m_report.textMetrics ? m_report.textMetrics : TextMetrics::system();

    if (m_report.beforePrint)
        m_report.beforePrint();

    Context main;
    main.report = &m_report;
    main.pipeline = m_report.pipeline();
    main.x = m_report.pageSetup.marginLeft;
    main.formatter = m_report.formatter;
    m_main = &main;
    validate(main);
    collectCalcs(main);

    // The first page header already shows fields of the first row.
    if (main.pipeline)
        main.pipeline->first();
    startPage(std::numeric_limits<size_t>::max());
    runBody(main);
    finishPage();
    m_main = nullptr;

    if (m_report.afterPrint)
        m_report.afterPrint();
    return m_doc;
}

void Generator::validate(const Context& ctx) const
{
    const Report& report = *ctx.report;
    auto fail = [&](const QString& where, const QString& field) {
        if (!ctx.pipeline)
            throw ReportError(QStringLiteral("report '%1', %2: field '%3' used but the report has no pipeline")
                                  .arg(report.name(), where, field));
        throw ReportError(QStringLiteral("report '%1', %2: field '%3' not found in pipeline '%4'")
                              .arg(report.name(), where, field, ctx.pipeline->name()));
    };
    for (Band* band : bandsOf(const_cast<Report&>(report))) {
        for (const auto& c : band->components()) {
            if (c->kind() == Component::Kind::Calc) {
                const auto* calc = static_cast<const Calc*>(c.get());
                const auto& groups = report.groups();
                const bool ownGroup
                    = std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == calc->resetGroup; });
                if (calc->reset == ResetPoint::Group && !ownGroup)
                    throw ReportError(
                        QStringLiteral("report '%1', band '%2', component '%3': reset group is not a group of the report")
                            .arg(report.name(), band->name(), c->name()));
            }
            const QString field = fieldOf(*c);
            if (field.isEmpty())
                continue;
            if (!ctx.pipeline || !ctx.pipeline->hasField(field))
                fail(QStringLiteral("band '%1', component '%2'").arg(band->name(), c->name()), field);
        }
    }
    for (const auto& g : report.groups()) {
        if (!ctx.pipeline || !ctx.pipeline->hasField(g->field()))
            fail(QStringLiteral("group '%1'").arg(g->name()), g->field());
    }
}

void Generator::collectCalcs(Context& ctx) const
{
    ctx.calcs.clear();
    for (Band* band : bandsOf(*ctx.report)) {
        for (const auto& c : band->components()) {
            if (c->kind() == Component::Kind::Calc)
                ctx.calcs.push_back(static_cast<Calc*>(c.get()));
        }
    }
}

std::uint32_t Generator::sourceId(const Component* component)
{
    auto it = m_ids.find(component);
    if (it != m_ids.end())
        return it->second;
    m_sources.push_back(component);
    const auto id = static_cast<std::uint32_t>(m_sources.size());
    m_ids.emplace(component, id);
    return id;
}

QString Generator::formatValue(const Context& ctx, const TextComponent& c, const QVariant& value) const
{
    if (c.formatter)
        return c.formatter(value, c.displayFormat);
    if (ctx.formatter)
        return ctx.formatter(value, c.displayFormat);
    return defaultFormatValue(value, c.displayFormat);
}

QString Generator::fieldText(const Context& ctx, const TextComponent& c, const QString& field) const
{
    // Without a display format or a formatter of its own a field shows the
    // pipeline's display text, as the data set would show it in a grid.
    if (c.displayFormat.isEmpty() && !c.formatter)
        return ctx.pipeline->displayText(field);
    return formatValue(ctx, c, ctx.pipeline->value(field));
}

// ---- walking the rows -------------------------------------------------------

void Generator::runBody(Context& ctx)
{
    Report& report = *ctx.report;
    for (Calc* calc : ctx.calcs)
        calc->m_value = 0;
    DataPipeline* pipeline = ctx.pipeline;
    const bool isSub = ctx.parent != nullptr;

    if (!pipeline) {
        // A report without data prints its detail band once.
        if (Band* b = report.findBand(BandKind::Title))
            printBodyBand(ctx, *b);
        printDetail(ctx);
        if (Band* b = report.findBand(BandKind::Summary))
            printBodyBand(ctx, *b);
        return;
    }
    const bool hasRows = pipeline->first() && !pipeline->eof();
    if (!hasRows) {
        // An empty sub-report prints nothing; an empty report keeps its
        // title and summary on the single page.
        if (!isSub) {
            if (Band* b = report.findBand(BandKind::Title))
                printBodyBand(ctx, *b);
            if (Band* b = report.findBand(BandKind::Summary))
                printBodyBand(ctx, *b);
        }
        return;
    }
    // Page sums of this report restart with each page while it runs.
    for (Calc* calc : ctx.calcs) {
        if (calc->reset == ResetPoint::Page)
            m_pageCalcs.push_back(calc);
    }
    if (Band* b = report.findBand(BandKind::Title))
        printBodyBand(ctx, *b);

    const auto& groups = report.groups();
    const size_t n = groups.size();
    std::vector<QVariant> keys(n);
    bool firstRow = true;
    size_t startLevel = 0;
    for (;;) {
        if (!firstRow && startLevel < n && !m_bodyEmpty) {
            // Several groups may break on the same row; they share one page break.
            bool wantsPage = false;
            for (size_t g = startLevel; g < n; ++g)
                wantsPage = wantsPage || groups[g]->newPage;
            if (wantsPage)
                newPage();
        }
        for (size_t g = startLevel; g < n; ++g) {
            keys[g] = pipeline->value(groups[g]->field());
            startGroup(ctx, *groups[g], g);
        }
        printDetail(ctx);

        pipeline->next();
        const bool atEnd = pipeline->eof();
        size_t endLevel = n;
        if (atEnd) {
            endLevel = 0;
        } else {
            for (size_t g = 0; g < n; ++g) {
                if (pipeline->value(groups[g]->field()) != keys[g]) {
                    endLevel = g;
                    break;
                }
            }
        }
        if (endLevel < n) {
            // Footers see the last row of their group.
            pipeline->prior();
            for (size_t g = n; g-- > endLevel;)
                endGroup(ctx, *groups[g]);
            if (!atEnd)
                pipeline->next();
        }
        if (atEnd)
            break;
        firstRow = false;
        startLevel = endLevel;
    }
    if (Band* b = report.findBand(BandKind::Summary))
        printBodyBand(ctx, *b);
    std::erase_if(m_pageCalcs, [&](Calc* c) { return std::find(ctx.calcs.begin(), ctx.calcs.end(), c) != ctx.calcs.end(); });
}

void Generator::startGroup(Context& ctx, Group& group, size_t /*level*/)
{
    for (Calc* calc : ctx.calcs) {
        if (calc->reset == ResetPoint::Group && calc->resetGroup == &group)
            calc->m_value = 0;
    }
    // A group starting again lets repeated values of its (and inner) bands print.
    const auto& groups = ctx.report->groups();
    auto level = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == &group; });
    for (auto& [component, state] : m_suppress) {
        const auto* field = static_cast<const FieldText*>(component);
        if (!field->suppressResetGroup || field->suppressResetGroup->header().report() != ctx.report)
            continue;
        auto own = std::find_if(groups.begin(), groups.end(),
                                [&](const auto& g) { return g.get() == field->suppressResetGroup; });
        if (own >= level)
            state.valid = false;
    }
    if (group.keepTogether) {
        Checkpoint cp{&group, m_doc->pageCount() - 1, m_doc->lastPage().items.size(), m_y, m_active.size(), {}, false};
        for (Calc* c : m_pageCalcs)
            cp.pageCalcValues.push_back(c->m_value);
        m_checkpoints.push_back(std::move(cp));
    }
    m_active.push_back({&ctx, &group});
    printBodyBand(ctx, group.header());
}

void Generator::endGroup(Context& ctx, Group& group)
{
    printBodyBand(ctx, group.footer());
    if (!m_active.empty() && m_active.back().group == &group)
        m_active.pop_back();
    if (!m_checkpoints.empty() && m_checkpoints.back().group == &group)
        m_checkpoints.pop_back();
}

void Generator::printDetail(Context& ctx)
{
    bool counted = false;
    auto count = [&] {
        if (counted || !ctx.pipeline)
            return;
        counted = true;
        for (Calc* calc : ctx.calcs) {
            if (calc->function == Calc::Function::Count) {
                calc->m_value += 1;
            } else {
                bool ok = false;
                const double v = ctx.pipeline->value(calc->field).toDouble(&ok);
                if (ok)
                    calc->m_value += v;
            }
        }
    };
    if (Band* detail = ctx.report->findBand(BandKind::Detail))
        printBodyBand(ctx, *detail, count);
    count();
}

// ---- bands ------------------------------------------------------------------

void Generator::printBodyBand(Context& ctx, Band& band, const std::function<void()>& beforeFirstPlace)
{
    if (!band.visible)
        return;
    if (band.beforePrint)
        band.beforePrint();
    if (!band.visible)
        return;
    if (band.beforeGenerate)
        band.beforeGenerate();

    std::vector<Component*> rest;
    std::vector<SubReport*> subs;
    for (const auto& c : band.components()) {
        if (c->kind() == Component::Kind::SubReport) {
            if (c->visible)
                subs.push_back(static_cast<SubReport*>(c.get()));
        } else {
            rest.push_back(c.get());
        }
    }
    std::stable_sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->top < b->top; });

    bool first = true;
    auto place = [&](Segment& segment) {
        placeBody(segment, ctx.x, first ? beforeFirstPlace : std::function<void()>());
        first = false;
    };
    double origin = 0;
    for (SubReport* sub : subs) {
        std::vector<Component*> part;
        std::vector<Component*> later;
        for (Component* c : rest)
            (c->top < sub->top + sub->height ? part : later).push_back(c);
        rest.swap(later);
        Segment segment = layout(ctx, part, origin, std::max(0.0, sub->top - origin), true);
        place(segment);

        Context child;
        child.report = &sub->report();
        child.pipeline = child.report->pipeline();
        child.x = ctx.x + sub->left;
        child.parent = &ctx;
        child.formatter = child.report->formatter ? child.report->formatter : ctx.formatter;
        for (const Context* outer = &ctx; outer && child.pipeline; outer = outer->parent) {
            // Walking a pipeline that an enclosing report is positioned on
            // would lose that report's place.
            if (outer->pipeline == child.pipeline)
                throw ReportError(
                    QStringLiteral("report '%1', band '%2', sub-report '%3': pipeline '%4' is already walked by report '%5'")
                        .arg(ctx.report->name(), band.name(), sub->name(), child.pipeline->name(), outer->report->name()));
        }
        validate(child);
        collectCalcs(child);
        if (child.report->beforePrint)
            child.report->beforePrint();
        runBody(child);
        if (child.report->afterPrint)
            child.report->afterPrint();
        origin = sub->top + sub->height;
    }
    Segment segment = layout(ctx, rest, origin, std::max(0.0, band.height - origin), true);
    place(segment);

    if (band.afterPrint)
        band.afterPrint();
}

double Generator::placeFixedBand(Context& ctx, Band& band, double y, bool runEvents)
{
    if (!band.visible)
        return 0;
    if (runEvents && band.beforePrint)
        band.beforePrint();
    if (!band.visible)
        return 0;
    if (runEvents && band.beforeGenerate)
        band.beforeGenerate();
    std::vector<Component*> components;
    for (const auto& c : band.components()) {
        if (c->kind() != Component::Kind::SubReport)
            components.push_back(c.get());
    }
    Segment segment = layout(ctx, components, 0, band.height, runEvents);
    placeItems(segment, ctx.x, y);
    if (runEvents && band.afterPrint)
        band.afterPrint();
    return segment.height;
}

Primitive Generator::textItem(const TextComponent& c, double y, double height, const QString& text)
{
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.align = static_cast<std::uint8_t>(c.alignment);
    p.index = m_doc->fontIndex(c.font);
    p.rect = QRectF(c.left, y, c.width, height);
    p.text = text;
    p.source = sourceId(&c);
    return p;
}

Generator::Segment Generator::layout(Context& ctx, const std::vector<Component*>& input, double origin, double designHeight,
                                     bool runEvents)
{
    Segment segment;
    std::vector<Component*> components = input;
    std::stable_sort(components.begin(), components.end(), [](auto* a, auto* b) { return a->top < b->top; });

    struct Stretch {
        double designBottom;
        double actualBottom;
    };
    std::vector<Stretch> stretches;
    std::vector<size_t> growWithBand;
    double bottom = designHeight;

    for (Component* c : components) {
        if (!c->visible)
            continue;
        const double relTop = c->top - origin;
        double shift = 0;
        for (const Stretch& s : stretches) {
            if (s.designBottom <= relTop + kEps)
                shift = std::max(shift, s.actualBottom - s.designBottom);
        }
        const double y = relTop + shift;
        double usedBottom = y + c->height;

        switch (c->kind()) {
        case Component::Kind::Label: {
            auto* label = static_cast<Label*>(c);
            segment.items.push_back(textItem(*label, y, c->height, label->text));
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::FieldText: {
            auto* field = static_cast<FieldText*>(c);
            const QString text = fieldText(ctx, *field, field->field);
            segment.items.push_back(textItem(*field, y, c->height, text));
            segment.late.push_back(field->suppressRepeatedValues ? field : nullptr);
            break;
        }
        case Component::Kind::Memo: {
            auto* memo = static_cast<Memo*>(c);
            QString text = memo->text;
            if (!memo->field.isEmpty())
                text = fieldText(ctx, *memo, memo->field);
            const QStringList lines = wrapText(*m_metrics, memo->font, text, memo->width);
            const double lineHeight = m_metrics->lineHeight(memo->font);
            for (int i = 0; i < lines.size(); ++i) {
                segment.items.push_back(textItem(*memo, y + i * lineHeight, lineHeight, lines.at(i)));
                segment.late.push_back(nullptr);
            }
            const double height = std::max(c->height, lines.size() * lineHeight);
            stretches.push_back({relTop + c->height, y + height});
            usedBottom = y + height;
            break;
        }
        case Component::Kind::Calc: {
            auto* calc = static_cast<Calc*>(c);
            segment.items.push_back(textItem(*calc, y, c->height, QString()));
            segment.late.push_back(calc);
            break;
        }
        case Component::Kind::Variable: {
            auto* variable = static_cast<Variable*>(c);
            if (runEvents && variable->onCalc)
                variable->onCalc(variable->value);
            segment.items.push_back(textItem(*variable, y, c->height, formatValue(ctx, *variable, variable->value)));
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::SystemText: {
            auto* sys = static_cast<SystemText*>(c);
            QString text;
            const QDateTime& when = m_doc->printDateTime;
            auto fmt = [&](const QString& fallback) {
                const QString pattern = sys->displayFormat.isEmpty() ? fallback : sys->displayFormat;
                if (sys->formatter)
                    return sys->formatter(when, pattern);
                if (ctx.formatter)
                    return ctx.formatter(when, pattern);
                return defaultFormatValue(when, pattern);
            };
            switch (sys->what) {
            case SystemText::What::PageNumber:
                text = QString(Document::PageNumberToken);
                break;
            case SystemText::What::PageCount:
                text = QString(Document::PageCountToken);
                break;
            case SystemText::What::PageNofM:
                text = sys->pageTemplate.arg(QString(Document::PageNumberToken), QString(Document::PageCountToken));
                break;
            case SystemText::What::PrintDate:
                text = fmt(QStringLiteral("dd/mm/yyyy"));
                break;
            case SystemText::What::PrintTime:
                text = fmt(QStringLiteral("hh:nn"));
                break;
            case SystemText::What::PrintDateTime:
                text = fmt(QStringLiteral("dd/mm/yyyy hh:nn"));
                break;
            }
            Primitive p = textItem(*sys, y, c->height, text);
            if (text.contains(Document::PageNumberToken) || text.contains(Document::PageCountToken))
                p.flags |= Primitive::PageTokens;
            segment.items.push_back(std::move(p));
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::Line: {
            auto* line = static_cast<Line*>(c);
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.weight = static_cast<float>(line->weight);
            p.color = line->color.rgba();
            p.source = sourceId(c);
            const double l = c->left, r = c->left + c->width, t = y, b = y + c->height;
            switch (line->position) {
            case Line::Position::Top:
                p.rect = QRectF(QPointF(l, t), QPointF(r, t));
                break;
            case Line::Position::Bottom:
                p.rect = QRectF(QPointF(l, b), QPointF(r, b));
                break;
            case Line::Position::Left:
                p.rect = QRectF(QPointF(l, t), QPointF(l, b));
                break;
            case Line::Position::Right:
                p.rect = QRectF(QPointF(r, t), QPointF(r, b));
                break;
            }
            if (line->stretchWithBand)
                growWithBand.push_back(segment.items.size());
            segment.items.push_back(p);
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::Shape: {
            auto* shape = static_cast<Shape*>(c);
            Primitive p;
            p.kind = Primitive::Kind::Rect;
            p.weight = static_cast<float>(shape->weight);
            p.color = shape->penColor.rgba();
            p.fill = shape->fill.isValid() ? shape->fill.rgba() : 0;
            p.rect = QRectF(c->left, y, c->width, c->height);
            p.source = sourceId(c);
            if (shape->stretchWithBand)
                growWithBand.push_back(segment.items.size());
            segment.items.push_back(p);
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::Image: {
            auto* image = static_cast<Image*>(c);
            if (image->image.isNull())
                break; // nothing to show; the report goes on
            Primitive p;
            p.kind = Primitive::Kind::Image;
            p.index = m_doc->addImage(image->image);
            p.flags = image->keepAspectRatio ? Primitive::KeepAspect : 0;
            p.rect = QRectF(c->left, y, c->width, c->height);
            p.source = sourceId(c);
            segment.items.push_back(p);
            segment.late.push_back(nullptr);
            break;
        }
        case Component::Kind::SubReport:
            break;
        }
        bottom = std::max(bottom, usedBottom);
    }
    segment.height = bottom;
    const double growth = bottom - designHeight;
    if (growth > kEps) {
        for (size_t i : growWithBand)
            segment.items[i].rect.setBottom(segment.items[i].rect.bottom() + growth);
    }
    return segment;
}

// ---- pages ------------------------------------------------------------------

void Generator::placeItems(Segment& segment, double x, double y)
{
    Page& page = m_doc->lastPage();
    const int pageIndex = m_doc->pageCount() - 1;
    for (size_t i = 0; i < segment.items.size(); ++i) {
        Primitive& item = segment.items[i];
        item.rect.translate(x, y);
        if (const Component* late = segment.late[i]) {
            if (late->kind() == Component::Kind::Calc) {
                const auto* calc = static_cast<const Calc*>(late);
                const Context& ctx = *m_main;
                item.text
                    = formatValue(ctx, *calc,
                                  calc->function == Calc::Function::Count ? QVariant(static_cast<qlonglong>(calc->value()))
                                                                          : QVariant(calc->value()));
            } else {
                SuppressState& state = m_suppress[late];
                if (state.valid && state.page == pageIndex && state.last == item.text)
                    item.flags |= Primitive::Hidden;
                state.last = item.text;
                state.page = pageIndex;
                state.valid = true;
            }
        }
        page.items.push_back(std::move(item));
    }
}

void Generator::placeBody(Segment& segment, double x, const std::function<void()>& beforeFirstPlace)
{
    if (segment.items.empty() && segment.height <= kEps) {
        if (beforeFirstPlace)
            beforeFirstPlace();
        return;
    }
    ensureSpace(segment.height);
    if (beforeFirstPlace)
        beforeFirstPlace();
    for (;;) {
        const double available = m_bodyBottom - m_y;
        if (segment.height <= available + kEps || (m_bodyEmpty && segment.height <= kEps)) {
            placeItems(segment, x, m_y);
            m_y += segment.height;
            m_bodyEmpty = false;
            return;
        }
        // Taller than the room left on an empty page: split between items
        // (memo lines are items of their own), carrying the rest over.
        Segment here, carried;
        for (size_t i = 0; i < segment.items.size(); ++i) {
            Segment& target = itemBottom(segment.items[i]) <= available + kEps ? here : carried;
            target.items.push_back(segment.items[i]);
            target.late.push_back(segment.late[i]);
        }
        if (here.items.empty() && m_bodyEmpty) {
            // Nothing fits even on an empty page: print it overflowing rather than loop.
            placeItems(segment, x, m_y);
            m_y += segment.height;
            m_bodyEmpty = false;
            return;
        }
        if (!here.items.empty()) {
            placeItems(here, x, m_y);
            m_bodyEmpty = false;
        }
        if (carried.items.empty()) {
            // Only blank space is left of the band: it ends with this page.
            m_y = std::max(m_y, m_bodyBottom);
            return;
        }
        double top = segment.height;
        for (const Primitive& p : carried.items)
            top = std::min(top, itemTop(p));
        top = std::max(0.0, top);
        for (Primitive& p : carried.items)
            p.rect.translate(0, -top);
        carried.height = segment.height - top;
        segment = std::move(carried);
        newPage();
        if (segment.items.empty() && segment.height <= kEps)
            return;
    }
}

void Generator::ensureSpace(double height)
{
    if (m_y + height <= m_bodyBottom + kEps || m_bodyEmpty)
        return;
    if (tryKeepTogetherMove(height) && m_y + height <= m_bodyBottom + kEps)
        return;
    if (!m_bodyEmpty)
        newPage();
}

bool Generator::tryKeepTogetherMove(double height)
{
    const int pageIndex = m_doc->pageCount() - 1;
    const double freshRoom = m_bodyBottom - m_contentTop;
    for (size_t k = 0; k < m_checkpoints.size(); ++k) {
        Checkpoint& cp = m_checkpoints[k];
        if (cp.moved || cp.page != pageIndex || cp.y <= m_contentTop + kEps)
            continue;
        if ((m_y - cp.y) + height > freshRoom + kEps)
            continue; // the group would not fit on an empty page either
        Page& old = m_doc->lastPage();
        std::vector<Primitive> moved(std::make_move_iterator(old.items.begin() + static_cast<long>(cp.itemIndex)),
                                     std::make_move_iterator(old.items.end()));
        old.items.resize(cp.itemIndex);

        // Page sums give the moved rows to the new page.
        std::vector<double> movedPart;
        for (size_t i = 0; i < m_pageCalcs.size(); ++i) {
            const double before = i < cp.pageCalcValues.size() ? cp.pageCalcValues[i] : 0.0;
            movedPart.push_back(m_pageCalcs[i]->m_value - before);
            m_pageCalcs[i]->m_value = before;
        }
        const double endY = m_y;
        const double fromY = cp.y;
        m_y = cp.y;
        finishPage();
        startPage(cp.activeDepth);
        for (size_t i = 0; i < m_pageCalcs.size(); ++i)
            m_pageCalcs[i]->m_value += movedPart[i];

        const int newPage = pageIndex + 1;
        const double shift = m_y - fromY;
        Page& page = m_doc->lastPage();
        const size_t base = page.items.size();
        std::vector<std::uint32_t> seen;
        for (Primitive& p : moved) {
            p.rect.translate(0, shift);
            const Component* source = p.source ? m_sources[p.source - 1] : nullptr;
            auto it = source ? m_suppress.find(source) : m_suppress.end();
            if (it != m_suppress.end()) {
                if (std::find(seen.begin(), seen.end(), p.source) == seen.end()) {
                    // First occurrence on the new page: a repeated value prints again.
                    seen.push_back(p.source);
                    p.flags &= static_cast<std::uint8_t>(~Primitive::Hidden);
                }
                if (it->second.page == pageIndex)
                    it->second.page = newPage;
            }
            page.items.push_back(std::move(p));
        }
        for (size_t j = k; j < m_checkpoints.size(); ++j) {
            Checkpoint& inner = m_checkpoints[j];
            if (inner.page != pageIndex)
                continue;
            inner.page = newPage;
            inner.itemIndex = inner.itemIndex - cp.itemIndex + base;
            inner.y += shift;
        }
        cp.moved = true;
        m_y = endY + shift;
        m_bodyEmpty = false;
        return true;
    }
    return false;
}

void Generator::newPage()
{
    finishPage();
    startPage(std::numeric_limits<size_t>::max());
}

void Generator::startPage(size_t reprintDepth)
{
    const PageSetup& setup = m_report.pageSetup;
    m_doc->addPage();
    for (Calc* calc : m_pageCalcs)
        calc->m_value = 0;
    m_y = setup.marginTop;
    double footerHeight = 0;
    if (Band* footer = m_report.findBand(BandKind::PageFooter); footer && footer->visible)
        footerHeight = footer->height;
    if (Band* columnFooter = m_report.findBand(BandKind::ColumnFooter); columnFooter && columnFooter->visible)
        footerHeight += columnFooter->height;
    m_bodyBottom = m_doc->pageSize.height() - setup.marginBottom - footerHeight;
    m_bodyEmpty = true;

    if (Band* header = m_report.findBand(BandKind::PageHeader))
        m_y += placeFixedBand(*m_main, *header, m_y, true);
    if (Band* columnHeader = m_report.findBand(BandKind::ColumnHeader))
        m_y += placeFixedBand(*m_main, *columnHeader, m_y, true);
    // Headers repeated on following pages show the group as printed; their
    // events do not run again, so handlers that count never count twice.
    const size_t depth = std::min(reprintDepth, m_active.size());
    for (size_t i = 0; i < depth; ++i) {
        Group* group = m_active[i].group;
        if (group->reprintHeaderOnSubsequentPages)
            m_y += placeFixedBand(*m_active[i].context, group->header(), m_y, false);
    }
    m_contentTop = m_y;
}

void Generator::finishPage()
{
    const PageSetup& setup = m_report.pageSetup;
    if (Band* columnFooter = m_report.findBand(BandKind::ColumnFooter))
        placeFixedBand(*m_main, *columnFooter, m_y, true);
    if (Band* footer = m_report.findBand(BandKind::PageFooter); footer && footer->visible) {
        const double top = m_doc->pageSize.height() - setup.marginBottom - footer->height;
        placeFixedBand(*m_main, *footer, top, true);
    }
    // Suppressed values can no longer move to another page: drop them.
    auto& items = m_doc->lastPage().items;
    std::erase_if(items, [](const Primitive& p) { return p.flags & Primitive::Hidden; });
    items.shrink_to_fit();
}

} // namespace vargo::report
