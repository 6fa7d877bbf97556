#include <vargo/report/datapipeline.h>
#include <vargo/report/valueformat.h>

namespace vargo::report {

DataPipeline::~DataPipeline() = default;

QString DataPipeline::displayText(const QString& field) const
{
    return defaultFormatValue(value(field), QString());
}

bool DataPipeline::hasField(const QString& field) const
{
    const int count = fieldCount();
    for (int i = 0; i < count; ++i) {
        if (fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace vargo::report
