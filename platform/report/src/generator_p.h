#pragma once

#include <vargo/report/report.h>

#include <unordered_map>
#include <vector>

namespace vargo::report {

// One run of a report: walks the pipelines, runs the events and places the
// bands on pages. Events run exactly once per band printed; page breaks,
// keep-together moves and page footers never run a band a second time
// (moves shift the primitives already placed).
class Generator {
public:
    explicit Generator(Report& report);
    std::shared_ptr<Document> run();

private:
    struct Context {
        Report* report = nullptr;
        DataPipeline* pipeline = nullptr;
        double x = 0; // left edge of the bands, mm from the paper edge
        const Context* parent = nullptr;
        std::vector<Calc*> calcs; // sums and counts fed by this report's rows
        ValueFormatter formatter;
    };
    // Laid-out components of a part of a band, relative to the part's top-left.
    struct Segment {
        std::vector<Primitive> items;
        std::vector<const Component*> late; // Calc (text filled when placed) or suppressible FieldText
        double height = 0;
    };
    struct ActiveGroup {
        Context* context;
        Group* group;
    };
    struct Checkpoint {
        Group* group;
        int page;
        size_t itemIndex;
        double y;
        size_t activeDepth;
        std::vector<double> pageCalcValues;
        bool moved = false;
    };
    struct SuppressState {
        QString last;
        int page = -1;
        bool valid = false;
    };

    void runBody(Context& ctx);
    void validate(const Context& ctx) const;
    void collectCalcs(Context& ctx) const;
    void startGroup(Context& ctx, Group& group, size_t level);
    void endGroup(Context& ctx, Group& group);
    void printDetail(Context& ctx);

    void printBodyBand(Context& ctx, Band& band, const std::function<void()>& beforeFirstPlace = {});
    double placeFixedBand(Context& ctx, Band& band, double y, bool runEvents);
    Segment layout(Context& ctx, const std::vector<Component*>& components, double origin, double designHeight,
                   bool runEvents);
    void placeBody(Segment& segment, double x, const std::function<void()>& beforeFirstPlace);
    void placeItems(Segment& segment, double x, double y);

    void ensureSpace(double height);
    bool tryKeepTogetherMove(double height);
    void startPage(size_t reprintDepth);
    void finishPage();
    void newPage();

    QString formatValue(const Context& ctx, const TextComponent& c, const QVariant& value) const;
    QString fieldText(const Context& ctx, const TextComponent& c, const QString& field) const;
    std::uint32_t sourceId(const Component* component);
    Primitive textItem(const TextComponent& c, double y, double height, const QString& text);

    Report& m_report;
    std::shared_ptr<Document> m_doc;
    std::shared_ptr<TextMetrics> m_metrics;
    Context* m_main = nullptr;
    double m_y = 0;
    double m_contentTop = 0;
    double m_bodyBottom = 0;
    bool m_bodyEmpty = true;
    std::vector<ActiveGroup> m_active;
    std::vector<Checkpoint> m_checkpoints;
    std::vector<Calc*> m_pageCalcs;
    std::unordered_map<const Component*, SuppressState> m_suppress;
    std::unordered_map<const Component*, std::uint32_t> m_ids;
    std::vector<const Component*> m_sources; // id - 1 -> component
};

} // namespace vargo::report
