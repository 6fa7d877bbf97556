#pragma once
// A file written under a temporary name beside its destination and renamed
// over it only when complete: a failed export leaves neither a partial file
// nor a damaged earlier one.

#include <QString>

namespace vargo::forms::exporta {

class StagedFile {
public:
    /// Reserves the temporary name; throws ExportError when the destination's
    /// folder cannot take a file.
    explicit StagedFile(const QString& destination);
    /// Removes the temporary file unless commit() succeeded.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    QString tempPath() const { return m_temp; }
    QString destination() const { return m_dest; }
    /// Renames the temporary file over the destination; throws ExportError.
    void commit();

private:
    QString m_dest;
    QString m_temp;
    bool m_done = false;
};

} // namespace vargo::forms::exporta
