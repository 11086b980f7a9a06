/*
 * Handles an entity's identity, spells, listeners and pending triggers from construction or
 * loading to destruction. Savegame records keep the id and that state, while map records hold a
 * version and an aspect count, so an entity from a map gets a new id. The loading constructor and
 * Save must agree field by field, as the stream has no field markers. Category and subcategory
 * lead the saved record but reach the loading constructor as arguments, because the version is the
 * first thing it reads.
 */
#include "gd/GdEntity.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/GdDump.h"
#include "gd/GdIdAdministration.h"
#include "gd/GdListenerLoadSave.h"
#include "gd/GdServices.h"
#include "gd/GdTriggerManager.h"

namespace {
// Without an id administration the entity gets id 0.
uint32_t NewId() {
  CGdIdAdministration* ids = GetGdIdAdministration();
  return ids ? ids->GetNewID() : 0;
}

// Aspects and abilities are not carried by any entity class yet; a record
// that holds some cannot be read.
void RefuseComponents(uint32_t count, const char* what) {
  if (count != 0) {
    throw std::runtime_error(std::string("CGdEntity::CGdEntity: ") + what + " are not supported (Count: " +
                             std::to_string(count) + ")");
  }
}

// Twelve bytes per spell, shared by savegame and checksum; the loading constructor reads the
// fields in the same order.
void WriteSpells(CBaseStreamOutput& out, const std::vector<SGdSpellEntry>& spells) {
  for (const auto& s : spells) {
    StreamWrite<uint32_t>(out, s.spellEntityId);
    StreamWrite<uint32_t>(out, s.orderValue);
    StreamWrite<uint32_t>(out, s.spellId);
  }
}
}  // namespace

CGdEntity::CGdEntity(uint32_t category, uint32_t subCategory) : CGdTriggerBase(kGdTriggerKindEntity) {
  m_ref.Set(category, subCategory, NewId());
}

CGdEntity::CGdEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* load)
    : CGdTriggerBase(kGdTriggerKindEntity) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != kVersion) {
      throw std::runtime_error("CGdEntity::CGdEntity: savegame: wrong file version! (Version: " +
                               std::to_string(version) + ")\n");
    }
    m_ref.Set(category, subCategory, StreamRead<uint32_t>(in));
    RefuseComponents(StreamRead<uint16_t>(in), "abilities");
    const uint16_t spells = StreamRead<uint16_t>(in);
    // The count is tested against the stream before the vector is sized: 3 spells need 36 bytes.
    StreamCheckRemaining(in, uint64_t(spells) * 12);
    m_spells.resize(spells);
    for (auto& s : m_spells) {
      s.spellEntityId = StreamRead<uint32_t>(in);
      s.orderValue = StreamRead<uint32_t>(in);
      s.spellId = StreamRead<uint32_t>(in);
    }
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->TriggerLoad(this, in);
    } else {
      // The trigger block lies before the aspect count and the manager is what consumes it, so
      // reading cannot go on without one.
      throw std::runtime_error("CGdEntity::CGdEntity: no scheduler for the pending triggers");
    }
    if (load) load->ReadSourcePointer(&m_listeners, "CGdEntity::Constructor");
    RefuseComponents(StreamRead<uint16_t>(in), "aspects");
    return;
  }
  // Version 1 stores the count in four bytes, version 2 in two; the wrong width would shift
  // everything read after it.
  if (version == 2) {
    RefuseComponents(StreamRead<uint16_t>(in), "aspects");
  } else if (version == 1) {
    RefuseComponents(StreamRead<uint32_t>(in), "aspects");
  } else {
    throw std::runtime_error("CGdEntity::CGdEntity: mapfile: wrong file version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  m_ref.Set(category, subCategory, NewId());
}

CGdEntity::~CGdEntity() {
  // Listeners are told first, before the id is unregistered. Derived parts are already destroyed
  // by now, so they can use this base part only.
  m_listeners.Notify([this](CGdEntityListener& l) { l.OnEntityDestroyed(this); });
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->UnregisterEntity(this);
}

void CGdEntity::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  StreamWrite<uint32_t>(out, m_ref.category);
  StreamWrite<uint32_t>(out, m_ref.subCategory);
  StreamWrite<uint8_t>(out, kVersion);
  if (mode == kGdModeSavegame) {
    StreamWrite<uint32_t>(out, m_ref.id);
    StreamWrite<uint16_t>(out, 0);  // abilities
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_spells.size()));
    WriteSpells(out, m_spells);
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->SaveObjectTriggers(this, out);
    } else {
      // Keeps a trigger block in its place, because the loader expects one between the spells and
      // the listeners.
      StreamWrite<uint8_t>(out, 1);
      StreamWrite<uint16_t>(out, 0);
    }
    if (save) {
      // The list is recorded as a source before the links that refer to it.
      save->SaveSourceInfo(&m_listeners, "CGdEntity::Save");
      for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdEntity::Save");
    }
  }
  StreamWrite<uint16_t>(out, 0);  // aspects
}

// Order and width of the fields are part of the sum; the same spells in another order give another
// value.
void CGdEntity::ComputeChecksum(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_ref.category);
  StreamWrite<uint32_t>(out, m_ref.subCategory);
  StreamWrite<uint32_t>(out, m_ref.id);
  StreamWrite<uint32_t>(out, 0);  // abilities
  StreamWrite<uint32_t>(out, 0);  // aspects
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_spells.size()));
  WriteSpells(out, m_spells);
}

void CGdEntity::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call keeps the sum to this class's fields even if a derived class overrides the
  // method.
  CGdEntity::ComputeChecksum(crc);
  out.Write("# Entity #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "ID", m_ref.id);
  out.Write("Category/SubCategory: " + std::to_string(m_ref.category) + ", " + std::to_string(m_ref.subCategory) +
            "\n");
  GdDumpLine(out, "vAbility size", 0u);
  GdDumpLine(out, "vAspect size", 0u);
  GdDumpLine(out, "vSpell size", static_cast<uint32_t>(m_spells.size()));
  for (size_t i = 0; i < m_spells.size(); ++i) {
    const auto& s = m_spells[i];
    out.Write("vSpell[" + std::to_string(i) + "]: " + std::to_string(s.spellEntityId) + "/" +
              std::to_string(s.orderValue) + "/" + std::to_string(s.spellId) + "\n");
  }
  out.Write("# \\Entity #\n");
}
