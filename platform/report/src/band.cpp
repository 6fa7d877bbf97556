#include <vargo/report/band.h>

namespace vargo::report {

Band::Band(Report* report, BandKind kind, QString name, double height)
    : height(height), m_report(report), m_kind(kind), m_name(std::move(name))
{
}

Band::~Band() = default;

void Band::adopt(std::unique_ptr<Component> component)
{
    component->m_band = this;
    m_components.push_back(std::move(component));
}

Label* Band::addLabel(const QString& name, const QString& text, double left, double top, double width, double height)
{
    Label* label = add<Label>(name);
    label->text = text;
    label->setGeometry(left, top, width, height);
    return label;
}

FieldText* Band::addField(const QString& name, const QString& field, double left, double top, double width, double height)
{
    FieldText* text = add<FieldText>(name);
    text->field = field;
    text->setGeometry(left, top, width, height);
    return text;
}

Component* Band::component(const QString& name) const
{
    for (const auto& c : m_components) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

Group::Group(Report* report, QString name, QString field)
    : m_name(std::move(name)),
      m_field(std::move(field)),
      m_header(std::make_unique<Band>(report, BandKind::GroupHeader, m_name + QStringLiteral("Header"), 0)),
      m_footer(std::make_unique<Band>(report, BandKind::GroupFooter, m_name + QStringLiteral("Footer"), 0))
{
    m_header->m_group = this;
    m_footer->m_group = this;
}

} // namespace vargo::report
