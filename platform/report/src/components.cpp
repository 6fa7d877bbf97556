#include <vargo/report/components.h>
#include <vargo/report/report.h>

#include <QPixmap>

namespace vargo::report {

Component::~Component() = default;

bool Image::loadFromData(const QByteArray& data)
{
    QImage loaded;
    if (data.isEmpty() || !loaded.loadFromData(data)) {
        image = QImage();
        return false;
    }
    image = std::move(loaded);
    return true;
}

bool Image::setPicture(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QImage) {
        image = value.value<QImage>();
        return !image.isNull();
    }
    if (value.metaType().id() == QMetaType::QPixmap) {
        image = value.value<QPixmap>().toImage();
        return !image.isNull();
    }
    if (value.metaType().id() == QMetaType::QByteArray)
        return loadFromData(value.toByteArray());
    image = QImage();
    return false;
}

SubReport::SubReport(QString name) : Component(Kind::SubReport, name), m_report(std::make_unique<Report>(name))
{
}

SubReport::~SubReport() = default;

} // namespace vargo::report
