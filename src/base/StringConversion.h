#pragma once
// Conversions between narrow text (file names, XML values, text tags, UTF-8
// network texts) and the UTF-16 text shown on screen, and letter case.
// "ANSI" is Windows code page 1252, the code page of the game's narrow texts.

#include <string>

std::string StringToUpper(const std::string& s);
std::string StringToLower(const std::string& s);
std::string& StringToLowerInPlace(std::string& s);
// ASCII and Latin-1 letters; other characters are left as they are.
std::u16string& WideToLowerInPlace(std::u16string& s);
std::u16string WideToLower(const std::u16string& s);
std::u16string WideToUpper(const std::u16string& s);

std::u16string AnsiToWide(const std::string& s);
// Malformed sequences become U+FFFD; characters beyond the BMP become pairs.
std::u16string Utf8ToWide(const std::string& s);
// Characters the code page lacks become '?'.
std::string WideToAnsi(const std::u16string& s);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(const std::u16string& s);

// Text from other players as it may be shown: control characters (C0, DEL,
// C1), the direction controls that would reorder what follows them (marks,
// embeddings, overrides, isolates) and the invisible joiners and spaces that
// would let "Host" and "Host" with a zero-width space pass for one name (zero
// width space, non-joiner, joiner, word joiner, byte order mark) are dropped.
// The one rule of chat lines, lobby texts and player names.
bool WideIsDisplayControl(char16_t c);
std::u16string WideDropDisplayControls(const std::u16string& s);

// Compares ASCII letters without regard to case.
bool StringEqualsNoCase(const std::string& a, const std::string& b);
