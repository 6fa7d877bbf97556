#pragma once
// The process's live temporary files, removed when a signal ends the process
// (or on exit()) before their writer could. A fixed table of fixed buffers,
// so the signal handler needs no allocation or lock.

namespace vargo::io::detail {

/// Records a temporary file; returns its slot, or -1 when the table is full
/// or the path too long (the file is then removed by its owner only).
int registerTemp(const char* path);
/// Forgets a slot from registerTemp (-1 is ignored).
void unregisterTemp(int slot);

} // namespace vargo::io::detail
