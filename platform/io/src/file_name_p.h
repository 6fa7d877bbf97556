#pragma once
// Byte-path helpers shared by the staged writer and the QString helpers.

#include <string>

namespace vargo::io::detail {

/// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path);
/// The last component of a path.
std::string nameOf(const std::string& path);
/// The file a path names with symbolic links followed, also when the last
/// link dangles. Returns false with errno set.
bool followLinks(std::string& path);

} // namespace vargo::io::detail
