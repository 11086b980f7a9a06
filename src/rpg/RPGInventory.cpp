/*
 * Passes the stream to the four parts of the party inventory in a fixed order: plans, upgrades,
 * items, mouse. Load must read them in the order Save writes them, as only the leading version
 * byte tells which parts follow.
 */
#include "rpg/RPGInventory.h"

#include "rpg/RPGStream.h"

namespace {
constexpr uint8_t kInventoryVersion = 3;
}  // namespace

void CRPGInventory::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > 3) throw RPGVersionError("CRPGInventory::Load", version);
  m_plans.Load(in);
  // A version 1 stream has no upgrades, so m_upgrades keeps what it held.
  if (version >= 2) m_upgrades.Load(in);
  m_items.Load(in);
  if (version >= 3) {
    // The mouse is stored as two blocks, slots first and then its state.
    m_mouse.Load(in);
    m_mouse.LoadState(in);
  }
}

void CRPGInventory::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kInventoryVersion);
  m_plans.Save(out);
  m_upgrades.Save(out);
  m_items.Save(out);
  m_mouse.Save(out);
  m_mouse.SaveState(out);
}

void CRPGInventory::WriteCrc(CBaseChecksum32& crc) const {
  m_plans.WriteCrc(crc);
  m_upgrades.WriteCrc(crc);
  m_items.WriteCrc(crc);
  m_mouse.WriteCrc(crc);
}

void CRPGInventory::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGInventory #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  m_plans.Dump(out);
  m_upgrades.Dump(out);
  m_items.Dump(out);
  m_mouse.Dump(out);
  out.Write("# \\CRPGInventory #\n");
}
