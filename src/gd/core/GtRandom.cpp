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

void CGtRandom::WriteCrc(CBaseChecksum32& crc) const { SaveState(crc); }

void CGtRandom::LoadState(CBaseStreamInput& in) {
  // Read all three before changing anything, so a short stream leaves the state whole.
  const uint16_t w1 = StreamRead<uint16_t>(in);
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
  out.Write("Random1 : " + std::to_string(m_word1) + "\n");
  out.Write("Random2 : " + std::to_string(m_word2) + "\n");
  out.Write("Random3 : " + std::to_string(m_word3) + "\n");
  out.Write("# \\CGtRandom #\n");
}
