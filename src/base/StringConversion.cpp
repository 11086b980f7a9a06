/*
 * Converts between code page 1252 or UTF-8 bytes and UTF-16, changes letter case and strips
 * characters that must not be displayed. The conversions walk their input once and put a
 * substitute character where something cannot be represented, so bad input does not make them
 * fail. Both code page directions read the same table, one by index and the other by search.
 * Narrow case changes follow the C library's current locale, while the wide ones use fixed ASCII
 * and Latin-1 ranges.
 */
#include "base/StringConversion.h"

#include <cctype>

namespace {

// Code page 1252 bytes 0x80-0x9F; 0 marks the five undefined bytes, which
// convert to the C1 control of the same value as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// In both ranges the small letter lies 32 above its capital, so 0xC4 becomes 0xE4. 0xD7 sits among
// the capitals but is the multiplication sign, hence the exception.
char16_t LowerLatin(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// Mirror of LowerLatin, with the division sign 0xF7 left out. 0xDF and 0xFF stay unchanged because
// their capitals do not lie 32 below them.
char16_t UpperLatin(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// Expects a code point of at most 0x10FFFF. Above the BMP the value less 0x10000 is split into two
// ten-bit halves: 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

std::string StringToUpper(const std::string& s) {
  std::string r = s;
  // The cast to unsigned char is needed because a negative char is outside the range toupper
  // accepts.
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string StringToLower(const std::string& s) {
  std::string r = s;
  return StringToLowerInPlace(r);
}

std::string& StringToLowerInPlace(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::u16string& WideToLowerInPlace(std::u16string& s) {
  for (char16_t& c : s) c = LowerLatin(c);
  return s;
}

std::u16string WideToLower(const std::u16string& s) {
  std::u16string r = s;
  return WideToLowerInPlace(r);
}

std::u16string WideToUpper(const std::u16string& s) {
  std::u16string r = s;
  for (char16_t& c : r) c = UpperLatin(c);
  return r;
}

std::u16string AnsiToWide(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    // A 0 entry falls through to the plain copy: byte 0x80 becomes 0x20AC, but 0x81 becomes
    // 0x0081.
    if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80]) {
      out.push_back(kCp1252High[c - 0x80]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string WideToAnsi(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    // NUL was already passed through above, so a 0 entry can never match here. 0x20AC is found at
    // index 0 and becomes byte 0x80.
    for (int i = 0; i < 32; ++i) {
      if (kCp1252High[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    if (c >= 0x80 && c <= 0x9F) {
      // The five undefined bytes round-trip.
      const int i = c - 0x80;
      if (kCp1252High[i] == 0) mapped = static_cast<char>(c);
    }
    out.push_back(mapped);
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& s) {
  std::u16string out;
  // Enough for the whole result, since no UTF-8 sequence yields more UTF-16 units than it has
  // bytes.
  out.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    // The lead byte gives the length and the top bits. `min` is the smallest code point that needs
    // this length, so that overlong forms can be refused: C0 80 decodes to 0, which is below 0x80.
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    // Counts the bytes that belong to the sequence, lead byte included. The loop stops in front of
    // a byte that is no continuation, which is then decoded afresh.
    int k = 1;
    if (len) {
      for (; k < len && i + k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) break;
        cp = (cp << 6) | (b & 0x3F);
      }
    }
    // One U+FFFD stands for the whole bad stretch. E2 82 41 stops with k at 2, so the replacement
    // is followed by an intact 'A'.
    if (len == 0 || k != len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      i += (len == 0) ? 1 : k;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::string WideToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Inverse of AppendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra increment skips the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Four, six and six bits: 0x20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool StringEqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool WideIsDisplayControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Works unit by unit; no dropped range touches the surrogates, so pairs stay whole.
std::u16string WideDropDisplayControls(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (const char16_t c : s) {
    if (!WideIsDisplayControl(c)) out += c;
  }
  return out;
}
