/*
 * Stores, restores and checks the one pending request of a production planner, leaving the
 * planning itself to derived classes. Save and the stream constructor form a pair that touches the
 * stream only in savegame mode, and a derived class with data of its own has to keep the base
 * block in the same place in both.
 */
#include "ai/AiProduction.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

// The clan reference comes from the caller and is not in the stream.
CAiProductionBase::CAiProductionBase(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode) : m_clan(clan) {
  if (mode != kGdModeSavegame) return;
  // The record starts with two version bytes, as Save writes them, and either one can reject it.
  for (int block = 0; block < 2; ++block) {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kVersion) {
      throw std::runtime_error("CAiProductionBase::CAiProductionBase: wrong file version! (Version: " +
                               std::to_string(version) + ")");
    }
  }
  m_request.Type = StreamRead<uint32_t>(in);
  m_request.ID = StreamRead<uint32_t>(in);
  m_request.Parameter = StreamRead<uint32_t>(in);
  m_request.Rank = StreamRead<uint32_t>(in);
}

void CAiProductionBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) const {
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, kVersion);
  for (const uint32_t v : {m_request.Type, m_request.ID, m_request.Parameter, m_request.Rank}) {
    StreamWrite<uint32_t>(out, v);
  }
}

void CAiProductionBase::WriteCrc(CBaseStreamOutput& out) const {
  // Covers the clan reference as well, which Save leaves out.
  for (const uint32_t v : {m_request.Type, m_request.ID, m_request.Parameter, m_request.Rank, m_clan.category,
                           m_clan.subCategory, m_clan.id}) {
    StreamWrite<uint32_t>(out, v);
  }
}

void CAiProductionBase::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // The qualified name bypasses virtual dispatch, so the printed checksum covers the base fields
  // even when a derived class overrides WriteCrc.
  CAiProductionBase::WriteCrc(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  out.Write("# CAiProductionBase #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  out.Write("# CAiProductionBase #\n");
  out.Write("ToBeBuild ID : " + u(m_request.ID) + " Rank : " + u(m_request.Rank) + " Type : " + u(m_request.Type) +
            " Parameter : " + u(m_request.Parameter) + "\n");
  out.Write("Clan ID : " + u(m_clan.id) + " Category : " + u(m_clan.category) + "\n");
  out.Write("# \\CAiProductionBase #\n");
}
