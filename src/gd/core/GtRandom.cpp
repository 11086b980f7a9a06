/*
 * Saves, restores, checksums and dumps the generator's three words; SaveState fixes the order that
 * LoadState must follow.
 */
#include "gd/core/GtRandom.h"

#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"

void CGtRandom::SaveState(CBaseStreamOutput& out) const {
  StreamWrite<uint16_t>(out, m_word1);
  StreamWrite<uint16_t>(out, m_word2);
  StreamWrite<uint16_t>(out, m_word3);
}

// The checksum object is itself the output stream, so it covers exactly the six bytes a savegame
// holds.
void CGtRandom::WriteCrc(CBaseChecksum32& crc) const { SaveState(crc); }

void CGtRandom::LoadState(CBaseStreamInput& in) {
  // Read all three before changing anything, so a short stream leaves the state whole.
  const uint16_t w1 = StreamRead<uint16_t>(in);
  // Kept in named locals, because the order of the reads must be word 1, 2, 3.
  const uint16_t w2 = StreamRead<uint16_t>(in);
  const uint16_t w3 = StreamRead<uint16_t>(in);
  m_word1 = w1;
  m_word2 = w2;
  m_word3 = w3;
}

void CGtRandom::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGtRandom #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "Random1 ", uint32_t{m_word1});
  GdDumpLine(out, "Random2 ", uint32_t{m_word2});
  GdDumpLine(out, "Random3 ", uint32_t{m_word3});
  out.Write("# \\CGtRandom #\n");
}
