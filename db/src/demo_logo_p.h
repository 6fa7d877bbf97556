#pragma once
#include <string>
#include <vector>

namespace vargo::dbserver::detail {
// A small PNG company logo (the letter on a coloured badge with a stripe).
// Drawn without fonts so it needs no QGuiApplication and is the same on
// every machine. letter: one of 'A'..'Z' (unknown letters draw a plain badge).
std::vector<unsigned char> drawLogoPng(char letter, unsigned rgb, int width = 160, int height = 80);
} // namespace vargo::dbserver::detail
