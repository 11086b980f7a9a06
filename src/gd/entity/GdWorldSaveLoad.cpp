// The registry's part of the world state: party relations, every entity by
// category in its chunk, the next id and the registry's own listener links.

#include "gd/entity/GdWorldSaveLoad.h"

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtLoadProgressListener.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellFactory.h"

namespace {
constexpr uint32_t kWorldSaveLoadChunkBuffer = 0x40000;
constexpr uint32_t kWorldChunkBuffer = 0x500000;
constexpr uint16_t kTeamsType = 1;
constexpr uint16_t kNextIdType = 1;
constexpr const char* kWorldSaveLoadSaveSite = "CGdIdAdministration::Save";
constexpr const char* kWorldSaveLoadLoadSite = "CGdIdAdministration::Load";

CBaseMemoryStreamOutput& Begin(CCnkFileOutput& container, uint16_t id, uint16_t type, uint32_t capacity) {
  CBaseMemoryStreamOutput* out = container.BeginChunk(id, 0, type, capacity);
  if (!out) throw std::runtime_error("CGdIdAdministration::Save: no buffer for chunk " + std::to_string(id));
  return *out;
}

// Reads the records of one entity chunk until its end (the world chunk holds
// exactly one). The older chunk type stores no sub-category.
void LoadEntityChunk(CCnkFileInput& container, const SGdEntityChunk& chunk, uint32_t mode,
                     CGdListenerLoadSaveLoad* load) {
  uint16_t type = chunk.type;
  if (!container.FindChunk(chunk.id, 0, type)) {
    if (chunk.type < 2 || !container.FindChunk(chunk.id, 0, chunk.type - 1)) return;
    type = chunk.type - 1;
  }
  const uint32_t noSubCategory = type != chunk.type ? 1 : 0;
  CBaseMemoryStreamInput& in = *container.GetChunk(chunk.id, 0, type);
  if (chunk.category == kGdCategorySpell) {
    while (!in.IsEof()) GdLoadSpellFromStream(in, mode, load);
  } else if (chunk.category == kGdCategoryWorld) {
    // A game without a world saves the chunk empty.
    if (!in.IsEof()) CGdEntityFactory::CreateFromStream(in, mode, load, noSubCategory, chunk.category);
  } else {
    while (!in.IsEof()) CGdEntityFactory::CreateFromStream(in, mode, load, noSubCategory, chunk.category);
  }
  container.CloseChunk();
}
}  // namespace

void CGdIdAdministration::Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) {
  // Map files carry no empty loot tables.
  if (mode == kGdModeMap) {
    for (const auto& [id, entity] : m_ids) {
      auto* loot = dynamic_cast<CGdAspectLoot*>(entity->GetAspect(kGdAspectTypeLoot));
      if (loot && loot->IsLootTableEmpty()) delete loot;
    }
  }
  m_teams.Save(Begin(container, kGdChunkTeams, kTeamsType, kWorldSaveLoadChunkBuffer));
  container.EndChunk();

  for (const SGdEntityChunk& chunk : kGdEntityChunks) {
    CBaseMemoryStreamOutput& out =
        Begin(container, chunk.id, chunk.type, chunk.category == kGdCategoryWorld ? kWorldChunkBuffer : kWorldSaveLoadChunkBuffer);
    // A snapshot: saving never changes the registry, but the records must
    // not depend on it.
    for (const auto& [id, entity] : GetCategoryEntities(chunk.category)) entity->Save(out, mode, save);
    container.EndChunk();
  }

  if (mode != kGdModeSavegame) return;
  StreamWrite<uint32_t>(Begin(container, kGdChunkNextId, kNextIdType, kWorldSaveLoadChunkBuffer), m_nextId);
  container.EndChunk();
  if (save) {
    save->SaveSourceInfo(&m_listeners, kWorldSaveLoadSaveSite);
    for (const auto& entry : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, entry.listener, kWorldSaveLoadSaveSite);
  }
}

void CGdIdAdministration::Load(CCnkFileInput& container, uint32_t mode, CGdListenerLoadSaveLoad* load,
                               CGtLoadProgressListener* progress) {
  auto tell = [progress] {
    if (progress) progress->OnLoadProgress();
  };
  if (container.FindChunk(kGdChunkTeams, 0, kTeamsType)) {
    m_teams.Load(*container.GetChunk(kGdChunkTeams, 0, kTeamsType));
    container.CloseChunk();
  }
  tell();
  for (const SGdEntityChunk& chunk : kGdEntityChunks) {
    LoadEntityChunk(container, chunk, mode, load);
    // The last two chunks count as one step.
    if (chunk.id != 1022) tell();
  }

  if (mode == kGdModeSavegame) {
    if (container.FindChunk(kGdChunkNextId, 0, kNextIdType)) {
      m_nextId = StreamRead<uint32_t>(*container.GetChunk(kGdChunkNextId, 0, kNextIdType));
      container.CloseChunk();
    }
    // A next id at or below a loaded one would hand that id out again.
    const uint32_t highest = GetHighestId();
    if (m_nextId <= highest) {
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD",
                                           "[%i] CGdIdAdministration::Load: next id %u raised above the highest "
                                           "loaded id %u",
                                           static_cast<int>(GdCurrentStep()), m_nextId, highest);
      m_nextId = highest + 1;
    }
    if (load) load->ReadSourcePointer(&m_listeners, kWorldSaveLoadLoadSite);
  }
  tell();
}
