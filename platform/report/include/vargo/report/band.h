#pragma once

#include <vargo/report/components.h>

#include <functional>
#include <memory>
#include <vector>

namespace vargo::report {

class Group;
class Report;

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, ColumnFooter, PageFooter, Summary, GroupHeader, GroupFooter };

// A horizontal strip of a report. Its height (mm) is the least it takes; it
// grows with its memos and sub-reports.
class Band {
public:
    Band(Report* report, BandKind kind, QString name, double height);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Report* report() const { return m_report; }
    Group* group() const { return m_group; }

    double height = 0;
    bool visible = true;

    // Event slots. Each runs exactly once per band printed. beforePrint runs
    // first and may hide the band (then nothing else runs for it);
    // beforeGenerate runs next, just before the components take their values;
    // afterPrint runs when the band (with its sub-reports) has been placed.
    std::function<void()> beforePrint;
    std::function<void()> beforeGenerate;
    std::function<void()> afterPrint;

    template <class T> T* add(const QString& name)
    {
        auto owned = std::make_unique<T>(name);
        T* raw = owned.get();
        adopt(std::move(owned));
        return raw;
    }
    Label* addLabel(const QString& name, const QString& text, double left, double top, double width, double height);
    FieldText* addField(const QString& name, const QString& field, double left, double top, double width, double height);

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    Component* component(const QString& name) const;

private:
    friend class Report;
    friend class Group;
    void adopt(std::unique_ptr<Component> component);

    Report* m_report;
    Group* m_group = nullptr;
    BandKind m_kind;
    QString m_name;
    std::vector<std::unique_ptr<Component>> m_components;
};

// Rows that share the value of a field, with a header band printed before
// them and a footer band after.
class Group {
public:
    Group(Report* report, QString name, QString field);
    const QString& name() const { return m_name; }
    const QString& field() const { return m_field; }
    Band& header() { return *m_header; }
    Band& footer() { return *m_footer; }

    // Start the group on a new page when it breaks (not for its first value).
    // Groups that break on the same row share one page break.
    bool newPage = false;
    // When the group runs past the end of the page where it started, move
    // what was printed of it to the next page (once), provided that part and
    // the band that did not fit would fit on an empty page. A group longer
    // than a page thus starts at the top of one and then breaks normally.
    // Nothing is generated twice: the placed primitives are shifted.
    bool keepTogether = false;
    // Print the header again at the top of each following page of the group.
    // The repeated header shows the current row; its events do not run again.
    bool reprintHeaderOnSubsequentPages = false;

private:
    QString m_name;
    QString m_field;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

} // namespace vargo::report
