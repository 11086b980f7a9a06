#pragma once
// Small helpers of the interface text tests.

#include <string>

inline bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}
