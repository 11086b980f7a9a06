#pragma once
// The XML parser descends one level of recursion per nested element, so a
// crafted file nested deeply enough overflows the stack before anything can
// check it. Every document is measured here first and refused beyond a fixed
// depth, far above anything the game's own files need.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kXmlMaxDepth = 256;

// Bytes of zeros a text handed to the parser must be followed by: the parser
// may step a multi-byte character past the end of a text that ends inside one.
inline constexpr size_t kXmlParsePadding = 8;

// The deepest element nesting the parser reaches on `text` (followed by at
// least kXmlParsePadding zero bytes beyond `size`), found without recursion:
// the scan follows the parser's own reading of tags, quoted values, comments,
// character data and multi-byte characters (whose width depends on the
// encoding the text declares), and ends where the parser would end. Stops
// counting once the depth exceeds `stopAbove`.
uint32_t XmlNestingDepth(const char* text, size_t size, uint32_t stopAbove = UINT32_MAX);
