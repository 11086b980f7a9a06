#pragma once
// Positional text formatting for interface texts, in wide and narrow form:
//   "%1%"       the first value in its plain form
//   "%2$02d"    the second value with printf-style flags, width and conversion
//   "%|3$02|"   the same, closed by "|" (the conversion may be left out)
//   "%d", "%|5|" the next value in turn; "%%" a percent sign.
// It never throws: a directive whose value is missing prints nothing, values
// that no directive uses are dropped, and a malformed directive is copied as
// it stands. Texts come from translators, so a wrong count must not take a
// menu down.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class CBaseFormatArg {
 public:
  enum class EKind : uint8_t { Signed, Unsigned, Float, Narrow, Wide };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>)
  CBaseFormatArg(T v) : m_kind(EKind::Signed), m_signed(v) {}
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char16_t>)
  CBaseFormatArg(T v) : m_kind(EKind::Unsigned), m_unsigned(v) {}
  CBaseFormatArg(double v) : m_kind(EKind::Float), m_float(v) {}
  CBaseFormatArg(float v) : m_kind(EKind::Float), m_float(v) {}
  CBaseFormatArg(std::string_view v) : m_kind(EKind::Narrow), m_narrow(v) {}
  CBaseFormatArg(const std::string& v) : m_kind(EKind::Narrow), m_narrow(v) {}
  CBaseFormatArg(const char* v) : m_kind(EKind::Narrow), m_narrow(v ? v : "") {}
  CBaseFormatArg(std::u16string_view v) : m_kind(EKind::Wide), m_wide(v) {}
  CBaseFormatArg(const std::u16string& v) : m_kind(EKind::Wide), m_wide(v) {}
  CBaseFormatArg(const char16_t* v) : m_kind(EKind::Wide), m_wide(v ? v : u"") {}

  EKind GetKind() const { return m_kind; }
  int64_t GetSigned() const { return m_signed; }
  uint64_t GetUnsigned() const { return m_unsigned; }
  double GetFloat() const { return m_float; }
  std::string_view GetNarrow() const { return m_narrow; }
  std::u16string_view GetWide() const { return m_wide; }

 private:
  EKind m_kind;
  int64_t m_signed = 0;
  uint64_t m_unsigned = 0;
  double m_float = 0;
  std::string_view m_narrow;
  std::u16string_view m_wide;
};

// Narrow texts are UTF-8; wide values are converted to it and back.
std::u16string FormatPositional(std::u16string_view pattern, std::initializer_list<CBaseFormatArg> args);
std::string FormatPositional(std::string_view pattern, std::initializer_list<CBaseFormatArg> args);
