#pragma once
// Verbatim statement texts (statements_text.cpp).
namespace vargo::commission::detail {
const char* mainDataText();
const char* deductionsText();
} // namespace vargo::commission::detail
