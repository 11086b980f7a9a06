#include "base/XmlNestingDepth.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Width of a character as the parser steps over it in UTF-8 mode.
int Utf8Width(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// The parser takes every byte from 127 up for a letter.
bool IsLetter(unsigned char c) { return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameStart(unsigned char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

constexpr size_t kFail = static_cast<size_t>(-1);

class CScan {
 public:
  CScan(const char* text, size_t size, uint32_t stopAbove)
      : m_text(reinterpret_cast<const unsigned char*>(text)), m_size(size), m_stopAbove(stopAbove) {}

  uint32_t Run() {
    size_t i = 0;
    if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF) m_encoding = EEncoding::Utf8;
    i = SkipSpace(i);
    // The document level: a sequence of nodes, until text or the end.
    while (i != kFail && At(i) == '<' && !m_stopped) {
      if (StartsWith(i, "<?xml", true)) {
        std::string encoding;
        i = Declaration(i, &encoding);
        if (m_encoding == EEncoding::Unknown) {
          // The parser compares the value as a C string.
          encoding.resize(std::min(encoding.size(), encoding.find('\0')));
          const bool utf8 = encoding.empty() || StartsWith(encoding, "utf-8") || StartsWith(encoding, "utf8");
          m_encoding = utf8 ? EEncoding::Utf8 : EEncoding::Legacy;
        }
      } else if (IsElementStart(i)) {
        i = Element(i);
      } else {
        i = OtherNode(i);
      }
      if (i != kFail) i = SkipSpace(i);
    }
    return m_deepest;
  }

 private:
  enum class EEncoding { Unknown, Legacy, Utf8 };

  unsigned char At(size_t i) const { return i < m_size ? m_text[i] : 0; }
  bool Utf8() const { return m_encoding == EEncoding::Utf8; }

  bool StartsWith(size_t i, std::string_view tag, bool ignoreCase = false) const {
    for (size_t k = 0; k < tag.size(); ++k) {
      const unsigned char c = At(i + k);
      if (c == 0) return false;
      if (ignoreCase ? Lower(c) != Lower(static_cast<unsigned char>(tag[k])) : c != static_cast<unsigned char>(tag[k])) {
        return false;
      }
    }
    return true;
  }
  static bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
      if (Lower(static_cast<unsigned char>(text[k])) != Lower(static_cast<unsigned char>(prefix[k]))) return false;
    }
    return true;
  }

  // White space; in UTF-8 mode byte-order marks count as white space too.
  size_t SkipSpace(size_t i) const {
    for (;;) {
      if (Utf8() && At(i) == 0xEF &&
          ((At(i + 1) == 0xBB && At(i + 2) == 0xBF) || (At(i + 1) == 0xBF && (At(i + 2) == 0xBE || At(i + 2) == 0xBF)))) {
        i += 3;
      } else if (IsSpace(At(i))) {
        ++i;
      } else {
        return i;
      }
    }
  }

  // A name at i: its end, or kFail when none starts there.
  size_t Name(size_t i) const {
    if (!IsNameStart(At(i))) return kFail;
    while (IsNameChar(At(i))) ++i;
    return i;
  }

  size_t CharWidth(size_t i) const { return Utf8() ? Utf8Width(At(i)) : 1; }
  std::string_view View(size_t from, size_t to) const {
    return std::string_view(reinterpret_cast<const char*>(m_text) + from, to - from);
  }

  // One character of text or of a quoted value as the parser reads it: where
  // it ends, or kFail where the parser gives up. `out` receives what it
  // stands for as read before the encoding is known.
  size_t Char(size_t i, std::string* out) const {
    const size_t width = CharWidth(i);
    if (width > 1) {
      for (size_t k = 0; k < width && At(i + k) != 0; ++k) {
        if (out) *out += static_cast<char>(At(i + k));
      }
      return i + width;  // even past a zero byte, as the parser does
    }
    if (At(i) == '&') return Reference(i, out);
    if (out) *out += static_cast<char>(At(i));
    return i + 1;
  }

  // A reference at i ('&'). A character reference runs to the first ';'
  // after it, wherever that is, and is read backwards from there up to the
  // nearest 'x' (or '#'): so it may take in quotes and tags, and the scan
  // must step exactly as the parser does.
  size_t Reference(size_t i, std::string* out) const {
    if (At(i + 1) == '#' && At(i + 2) != 0) {
      const bool hex = At(i + 2) == 'x';
      if (hex && At(i + 3) == 0) return kFail;
      size_t end = i + (hex ? 3 : 2);
      while (At(end) != 0 && At(end) != ';') ++end;
      if (At(end) == 0) return kFail;
      unsigned long number = 0;
      unsigned mult = 1;
      for (size_t q = end - 1; At(q) != (hex ? 'x' : '#'); --q) {
        const unsigned char c = At(q);
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return kFail;
        number += mult * digit;
        mult *= hex ? 16 : 10;
      }
      if (out) *out += static_cast<char>(number);
      return end + 1;
    }
    static constexpr struct {
      std::string_view text;
      char value;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& named : kNamed) {
      if (StartsWith(i, named.text)) {
        if (out) *out += named.value;
        return i + named.text.size();
      }
    }
    if (out) *out += '&';
    return i + 1;
  }

  bool IsElementStart(size_t i) const { return IsNameStart(At(i + 1)); }

  // Up to and past the first occurrence of `end` from i; kFail without one.
  size_t SkipPast(size_t i, std::string_view end) const {
    for (; At(i) != 0; ++i) {
      if (StartsWith(i, end)) return i + end.size();
    }
    return kFail;
  }

  // Comment, character data or anything else that is neither a declaration
  // nor an element: none of them nests.
  size_t OtherNode(size_t i) const {
    if (StartsWith(i, "<!--")) return SkipPast(i + 4, "-->");
    if (StartsWith(i, "<![CDATA[")) {
      const size_t end = SkipPast(i + 9, "]]>");
      return end != kFail && At(end) != 0 ? end : kFail;
    }
    for (++i; At(i) != 0; ++i) {
      if (At(i) == '>') return i + 1;
    }
    return kFail;
  }

  // One attribute: name = "value" | 'value' | value. Its end, or kFail.
  size_t Attribute(size_t i, std::string* value) const {
    i = SkipSpace(i);
    i = Name(i);
    if (i == kFail) return kFail;
    i = SkipSpace(i);
    if (At(i) != '=') return kFail;
    i = SkipSpace(i + 1);
    const unsigned char quote = At(i);
    if (quote == 0) return kFail;
    if (value) value->clear();
    if (quote == '"' || quote == '\'') {
      for (++i; At(i) != 0 && At(i) != quote;) {
        i = Char(i, value);
        if (i == kFail) return kFail;
      }
      if (At(i) == 0) return kFail;
      ++i;
      return At(i) != 0 ? i : kFail;
    }
    while (At(i) != 0 && !IsSpace(At(i)) && At(i) != '/' && At(i) != '>') {
      if (At(i) == '"' || At(i) == '\'') return kFail;
      if (value) *value += static_cast<char>(At(i));
      ++i;
    }
    return i;
  }

  // "<?xml" ... ">"; the value of its last attribute named "encoding..." goes
  // to `encoding`.
  size_t Declaration(size_t i, std::string* encoding) const {
    i += 5;
    while (At(i) != 0) {
      if (At(i) == '>') return i + 1;
      i = SkipSpace(i);
      if (StartsWith(i, "version", true) || StartsWith(i, "standalone", true)) {
        i = Attribute(i, nullptr);
      } else if (StartsWith(i, "encoding", true)) {
        i = Attribute(i, encoding);
      } else {
        while (At(i) != 0 && At(i) != '>' && !IsSpace(At(i))) ++i;
      }
      if (i == kFail) return kFail;
    }
    return kFail;
  }

  // Text up to the next '<' as the parser steps through it.
  size_t Text(size_t i) const {
    i = SkipSpace(i);
    while (At(i) != 0 && At(i) != '<') {
      i = IsSpace(At(i)) ? i + 1 : Char(i, nullptr);
      if (i == kFail) return kFail;
    }
    return At(i) == '<' && At(i + 1) != 0 ? i : kFail;
  }

  // An element with everything inside it, without recursion: the open
  // elements' names stand on a stack.
  size_t Element(size_t i) {
    std::vector<std::string_view> open;
    for (;;) {
      // A start tag at i: the parser is one level deeper from here on, for
      // an empty element too.
      if (open.size() + 1 > m_deepest) m_deepest = static_cast<uint32_t>(open.size() + 1);
      if (m_deepest > m_stopAbove) {
        m_stopped = true;
        return kFail;
      }
      const size_t nameStart = SkipSpace(i + 1);
      i = Name(nameStart);
      if (i == kFail) return kFail;
      const std::string_view name = View(nameStart, i);
      bool empty = false;
      for (;;) {
        i = SkipSpace(i);
        const unsigned char c = At(i);
        if (c == 0) return kFail;
        if (c == '/') {
          if (At(i + 1) != '>') return kFail;
          i += 2;
          empty = true;
          break;
        }
        if (c == '>') {
          ++i;
          break;
        }
        i = Attribute(i, nullptr);
        if (i == kFail || At(i) == 0) return kFail;
      }
      if (!empty) open.push_back(name);
      // The content of the innermost open element, until a child element
      // starts (back to the top) or every open element has ended.
      bool child = false;
      while (!open.empty() && !child) {
        i = SkipSpace(i);
        const unsigned char c = At(i);
        if (c == 0) return kFail;
        if (c != '<') {
          i = Text(i);
          if (i == kFail) return kFail;
        } else if (StartsWith(i, "</")) {
          const std::string_view& top = open.back();
          if (!StartsWith(i + 2, top)) return kFail;
          i = SkipSpace(i + 2 + top.size());
          if (At(i) != '>') return kFail;
          ++i;
          open.pop_back();
        } else if (StartsWith(i, "<?xml", true)) {
          i = Declaration(i, nullptr);
          if (i == kFail) return kFail;
        } else if (IsElementStart(i)) {
          child = true;
        } else {
          i = OtherNode(i);
          if (i == kFail) return kFail;
        }
      }
      if (!child) return i;
    }
  }

  const unsigned char* m_text;
  size_t m_size;
  uint32_t m_stopAbove;
  uint32_t m_deepest = 0;
  bool m_stopped = false;
  EEncoding m_encoding = EEncoding::Unknown;
};

}  // namespace

uint32_t XmlNestingDepth(const char* text, size_t size, uint32_t stopAbove) {
  return CScan(text, size, stopAbove).Run();
}
