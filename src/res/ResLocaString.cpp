/*
 * Reads one text entry, clearing old texts first so reuse leaves none behind.
 */
#include "res/ResLocaString.h"

#include "base/BaseStream.h"

void SResLocaString::Read(CBaseStreamInput& in) {
  Version = StreamRead<uint8_t>(in);
  Tag.clear();
  Text.clear();
  if (Version != 1) return;
  StreamReadString(in, Tag);
  StreamReadWString(in, Text);
}
