#pragma once
// A text output that collects what is written, for tests of text dumps.

#include <string>

#include "base/BaseStream.h"

class CTestTextOutput : public CBaseStreamTextOutput {
 public:
  void Write(const std::string& text) override { m_text += text; }
  // The UTF-16 code units as little-endian bytes, as the file outputs write them.
  void WriteWide(const std::u16string& text) override {
    for (char16_t c : text) {
      m_text.push_back(static_cast<char>(c & 0xFF));
      m_text.push_back(static_cast<char>(c >> 8));
    }
  }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};
