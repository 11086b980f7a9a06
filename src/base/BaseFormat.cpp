/*
 * Expands percent directives in a pattern with typed values, using one template for wide and
 * narrow text. The parser collects flags, width, precision and conversion into a directive and
 * picks a value by explicit index or by turn. Numbers go through snprintf with a format rebuilt to
 * suit the value's real type, while texts are converted to the output encoding, cut and padded
 * here. The pattern itself never reaches snprintf, so a wrong conversion letter cannot misread an
 * argument.
 */
#include "base/BaseFormat.h"

#include <cstdio>
#include <string>
#include <type_traits>

#include "base/StringConversion.h"

namespace {

// Width and precision come from translated texts: a huge number must not
// become a huge allocation.
constexpr int kMaxWidth = 255;

struct SDirective {
  std::string flags;  // of "-+ 0#"
  int width = -1;
  int precision = -1;
  char conversion = 0;  // 0: the value's plain form
};

bool IsConversion(char c) {
  for (const char* p = "diouxXeEfFgGaAsScCp"; *p; ++p) {
    if (*p == c) return true;
  }
  return false;
}

template <class C>
int ReadNumber(std::basic_string_view<C> p, size_t& i, int& digits) {
  int value = 0;
  digits = 0;
  while (i < p.size() && p[i] >= C('0') && p[i] <= C('9')) {
    // Digits beyond this point are consumed but no longer added, so the value stays at or below
    // 1000009 and cannot overflow. The separate digit count lets callers tell "0" from no number.
    if (value <= 100000) value = value * 10 + static_cast<int>(p[i] - C('0'));
    ++i;
    ++digits;
  }
  return value;
}

std::string PrintfNumber(const SDirective& directive, char conversion, const char* length, auto value) {
  std::string format = "%" + directive.flags;
  if (directive.width >= 0) format += std::to_string(directive.width);
  if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
  format += length;
  format += conversion;
  // Large enough for the longest case: the greatest double under "f" has 309 digits before the
  // point, and with a sign, the point and 255 decimals makes 566 characters.
  char buffer[2 * kMaxWidth + 64];
  const int n = std::snprintf(buffer, sizeof(buffer), format.c_str(), value);
  if (n < 0) return {};
  // snprintf returns the length it wanted to write, not what it wrote, so the result is limited to
  // what the buffer holds.
  return std::string(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

// The value's kind decides what is legal and the written letter is only a wish. A signed value
// under "x" prints its 64-bit pattern, so -1 gives sixteen f's. A letter that does not suit the
// kind, or none, falls back to d, u or g.
std::string FormatNumber(const CBaseFormatArg& arg, const SDirective& directive) {
  const char c = directive.conversion;
  const bool floatConversion =
      c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
  const bool unsignedConversion = c == 'o' || c == 'u' || c == 'x' || c == 'X';
  switch (arg.GetKind()) {
    case CBaseFormatArg::EKind::Signed:
      if (floatConversion) return PrintfNumber(directive, c, "", static_cast<double>(arg.GetSigned()));
      if (unsignedConversion) {
        return PrintfNumber(directive, c, "ll", static_cast<unsigned long long>(arg.GetSigned()));
      }
      return PrintfNumber(directive, 'd', "ll", static_cast<long long>(arg.GetSigned()));
    case CBaseFormatArg::EKind::Unsigned:
      if (floatConversion) return PrintfNumber(directive, c, "", static_cast<double>(arg.GetUnsigned()));
      return PrintfNumber(directive, unsignedConversion ? c : 'u', "ll", static_cast<unsigned long long>(arg.GetUnsigned()));
    default:
      return PrintfNumber(directive, floatConversion ? c : 'g', "", arg.GetFloat());
  }
}

// Width and precision of a text value: precision cuts, width pads with spaces.
template <class C>
std::basic_string<C> PadText(std::basic_string<C> text, const SDirective& directive) {
  // Cutting comes before padding: "%-6.3s" with "abcdef" gives "abc" and three spaces. The padding
  // is spaces even with the 0 flag.
  if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision)) text.resize(directive.precision);
  if (directive.width > 0 && text.size() < static_cast<size_t>(directive.width)) {
    const std::basic_string<C> pad(static_cast<size_t>(directive.width) - text.size(), C(' '));
    text = directive.flags.find('-') != std::string::npos ? text + pad : pad + text;
  }
  return text;
}

// Copies unit by unit, which suffices because only the output of FormatNumber comes here.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The overload follows the output type. Text is converted before PadText runs, so width and
// precision count units of the output encoding.
void AppendValue(std::u16string& out, const CBaseFormatArg& arg, const SDirective& directive) {
  switch (arg.GetKind()) {
    case CBaseFormatArg::EKind::Wide:
      out += PadText(std::u16string(arg.GetWide()), directive);
      break;
    case CBaseFormatArg::EKind::Narrow:
      out += PadText(Utf8ToWide(std::string(arg.GetNarrow())), directive);
      break;
    default:
      out += Widen(FormatNumber(arg, directive));
  }
}

void AppendValue(std::string& out, const CBaseFormatArg& arg, const SDirective& directive) {
  switch (arg.GetKind()) {
    case CBaseFormatArg::EKind::Wide:
      out += PadText(WideToUtf8(std::u16string(arg.GetWide())), directive);
      break;
    case CBaseFormatArg::EKind::Narrow:
      out += PadText(std::string(arg.GetNarrow()), directive);
      break;
    default:
      out += FormatNumber(arg, directive);
  }
}

template <class C>
std::basic_string<C> Format(std::basic_string_view<C> p, std::initializer_list<CBaseFormatArg> args) {
  std::basic_string<C> out;
  out.reserve(p.size());
  size_t sequential = 0;
  size_t i = 0;
  while (i < p.size()) {
    if (p[i] != C('%')) {
      out += p[i++];
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == C('%')) {
      out += C('%');
      i += 2;
      continue;
    }
    // Remembers the percent sign so that a failed directive can be copied from there. Being past
    // it already also guarantees that the loop advances.
    const size_t start = i++;
    const bool piped = i < p.size() && p[i] == C('|');
    if (piped) ++i;
    const size_t afterOpen = i;

    size_t index = 0;  // 1-based
    bool positional = false;
    SDirective directive;
    bool ok = true;
    int digits = 0;
    // A leading number may be an index or a width, and only the character after it tells. In
    // "%05d" no "$" follows, so the position is rewound and the 0 is read again as a flag.
    const int number = ReadNumber(p, i, digits);
    if (digits > 0 && !piped && i < p.size() && p[i] == C('%')) {
      index = static_cast<size_t>(number);
      positional = true;
      ++i;
    } else {
      if (digits > 0 && i < p.size() && p[i] == C('$')) {
        index = static_cast<size_t>(number);
        positional = true;
        ++i;
      } else {
        i = afterOpen;
      }
      while (i < p.size() && (p[i] == C('-') || p[i] == C('+') || p[i] == C(' ') || p[i] == C('0') || p[i] == C('#'))) {
        if (directive.flags.size() < 8) directive.flags += static_cast<char>(p[i]);
        ++i;
      }
      const int width = ReadNumber(p, i, digits);
      if (digits > 0) directive.width = width < kMaxWidth ? width : kMaxWidth;
      if (i < p.size() && p[i] == C('.')) {
        ++i;
        // A point without digits gives precision 0, as in printf.
        const int precision = ReadNumber(p, i, digits);
        directive.precision = precision < kMaxWidth ? precision : kMaxWidth;
      }
      // Length modifiers mean nothing here: the value knows its type.
      while (i < p.size() && (p[i] == C('h') || p[i] == C('l') || p[i] == C('L') || p[i] == C('q') || p[i] == C('j') ||
                              p[i] == C('z') || p[i] == C('t'))) {
        ++i;
      }
      // The range check must come before the narrowing cast: the wide character U+0164 would
      // otherwise turn into "d".
      if (i < p.size() && static_cast<std::make_unsigned_t<C>>(p[i]) < 128 && IsConversion(static_cast<char>(p[i]))) {
        directive.conversion = static_cast<char>(p[i++]);
      }
      if (piped) {
        // The closing bar ends this form, so a conversion is optional. "%|5|" has no "$" after its
        // 5, which therefore becomes the width.
        ok = i < p.size() && p[i] == C('|');
        if (ok) ++i;
      } else {
        ok = directive.conversion != 0;
      }
    }
    if (!ok) {
      // Not a directive: the text stands as written.
      out.append(p.substr(start, i - start));
      continue;
    }
    // Explicit indexes do not advance the turn: in "%2% %d" the "%d" still takes the first value.
    if (!positional) index = ++sequential;
    // Index 0, as in "%0%", and indexes past the last value print nothing.
    if (index >= 1 && index <= args.size()) AppendValue(out, *(args.begin() + (index - 1)), directive);
  }
  return out;
}

}  // namespace

std::u16string FormatPositional(std::u16string_view pattern, std::initializer_list<CBaseFormatArg> args) {
  return Format(pattern, args);
}

std::string FormatPositional(std::string_view pattern, std::initializer_list<CBaseFormatArg> args) {
  return Format(pattern, args);
}
