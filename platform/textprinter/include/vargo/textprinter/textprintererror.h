#pragma once

#include <stdexcept>
#include <string>

namespace vargo::textprinter {

// Raised for a bad property value, an operation out of order or an output
// that cannot be written. The message names the operation and the culprit.
class TextPrinterError : public std::runtime_error {
public:
    explicit TextPrinterError(const std::string& message) : std::runtime_error(message) { }
};

} // namespace vargo::textprinter
