#pragma once
// The temporary file a data set keeps its rows in once they pass its memory
// limit: each row one record, written at the end of the file and read back
// one at a time, a walk forward reading ahead.

#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vargo::db::detail {

class RowFile {
public:
    /// Creates the file in the system's temporary folder (a file with no
    /// name there where the system allows, so nothing is left behind even
    /// when the process dies); false when none can be made.
    bool open();
    int count() const { return static_cast<int>(m_offsets.size()); }

    void append(std::string_view record);
    /// Record `index` is now `record`, written anew at the end of the file.
    void replace(int index, std::string_view record);
    void erase(int index);
    /// The bytes of record `index`, valid until the next call on the file.
    std::string_view record(int index);

private:
    void write(std::string_view record);
    void flush();
    [[noreturn]] void fail(const QString& what) const;

    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<qint64> m_offsets; // where each record starts
    std::vector<std::uint32_t> m_sizes;
    std::string m_pending; // written after the file's end, not yet in the file
    qint64 m_flushed = 0; // bytes in the file
    std::vector<char> m_window; // bytes read back, from m_windowStart
    qint64 m_windowStart = -1;
    size_t m_windowSize = 0;
    int m_last = -2; // the record last read
};

} // namespace vargo::db::detail
