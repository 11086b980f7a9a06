#pragma once
// One entry of the tag-keyed interface or dialog text tables.

#include <cstdint>
#include <string>

class CBaseStreamInput;

struct SResLocaString {
  // u8 version; for version 1 the narrow tag and the wide text follow. Any
  // other version is that one byte, with tag and text left empty.
  void Read(CBaseStreamInput& in);

  std::string GetTag() const { return Tag; }
  std::u16string GetText() const { return Text; }

  uint8_t Version = 0;
  std::string Tag;
  std::u16string Text;
};
