/*
 * Keeps a chief's groups as entity references sorted by group type, and carries them through
 * checksum, dump and savegame. Groups enter by RegisterGroup or from a savegame and leave by the
 * listener call OnGroupDeleted; the destructor deletes those still listed. Living figures are
 * handed to the pool of m_factory. The two functions at the end pass the making of chiefs on to
 * the factory held by CAiMain.
 */
#include "ai/AiChiefBase.h"

#include <stdexcept>
#include <string>

#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/entity/GdFigure.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

CAiChiefBase::CAiChiefBase(const SGdEntityRef& clan, uint32_t category)
    : m_clan(clan), m_category(category), m_factory(std::make_unique<CAiGroupFactory>(clan)) {}

// The factory's block is read in the initialiser list, before the version byte. Save must
// therefore write the factory first.
CAiChiefBase::CAiChiefBase(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load)
    : m_clan(clan), m_category(category), m_factory(std::make_unique<CAiGroupFactory>(in, mode, load)) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CAiChiefBase::CAiChiefBase: wrong file version! (Version: " + std::to_string(version) +
                             ")");
  }
  for (uint32_t n = StreamReadCount(in, 16); n > 0; --n) {
    const int32_t type = StreamRead<int32_t>(in);
    SGdEntityRef ref;
    ref.Read(in);
    m_groups.emplace(type, ref);
  }
}

CAiChiefBase::~CAiChiefBase() {
  // Walks a copy, and takes the listener off before each delete, so that the end of a group cannot
  // call OnGroupDeleted and change m_groups under the loop. A reference that no longer resolves is
  // skipped.
  const std::multimap<int32_t, SGdEntityRef> groups = m_groups;
  for (const auto& [type, ref] : groups) {
    if (CAiGroup* group = AiGetGroup(ref)) {
      group->RemoveGroupListener(this);
      delete group;
    }
  }
  m_groups.clear();
  m_factory.reset();
}

void CAiChiefBase::RegisterGroup(CAiGroup& group, const char* tag) {
  m_groups.emplace(static_cast<int32_t>(group.GetGroupType()), group.GetRef());
  group.AddGroupListener(this, tag);
}

// The group must still be alive during this call, since its reference and category are read and
// its listener list is changed. Besides the chief's own entry, every defence zone of the clan that
// names the group is emptied, so no zone keeps pointing at a group that is gone.
void CAiChiefBase::OnGroupDeleted(CAiGroup* group) {
  if (!group) return;
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
    if (it->second == group->GetRef()) {
      m_groups.erase(it);
      break;
    }
  }
  if (CAiClan* clan = AiGetClan(m_clan)) {
    if (CAiPersonality* personality = clan->GetPersonality()) {
      for (auto& [zone, z] : personality->GetDefenseZones()) {
        if (z.Group.id == group->GetId() && z.Group.category == group->GetCategory()) z.Group = SGdEntityRef();
      }
    }
  }
  group->RemoveGroupListener(this);
}

void CAiChiefBase::OnFigureAdded(CGdFigure& figure) {
  if (figure.IsAlive()) m_factory->AddToPool(figure.GetId());
}

void CAiChiefBase::WriteCrc(CBaseStreamOutput& out) const {
  m_clan.Write(out);
  StreamWrite<uint32_t>(out, m_category);
  // The multimap sorts by type and keeps groups of equal type in the order they were entered, so
  // two runs agree only if they also registered their groups in the same order.
  for (const auto& [type, ref] : m_groups) {
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(type));
    StreamWrite<uint32_t>(out, ref.id);
    StreamWrite<uint32_t>(out, ref.category);
  }
  m_factory->WriteCrc(out);
}

void CAiChiefBase::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // WriteCrc is virtual, so this value also covers what a derived chief adds to the checksum.
  WriteCrc(crc);
  out.Write("# CAiChiefBase #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  out.Write("# CAiChiefBase #\n");
  out.Write("Clan ID : " + std::to_string(m_clan.id) + " Category : " + std::to_string(m_clan.category) + "\n");
  out.Write("Chief Category : " + std::to_string(static_cast<int32_t>(m_category)) + "\n");
  out.Write("Size Groupslist: " + std::to_string(m_groups.size()) + "\n");
  for (const auto& [type, ref] : m_groups) {
    out.Write("\t Grouptype : " + std::to_string(type) + " Group ID : " + std::to_string(ref.id) +
              " Group Category : " + std::to_string(ref.category) + "\n");
  }
  m_factory->DumpDesync(out);
  out.Write("# \\CAiChiefBase #\n");
}

void CAiChiefBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  m_factory->Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_groups.size()));
  for (const auto& [type, ref] : m_groups) {
    StreamWrite<int32_t>(out, type);
    ref.Write(out);
  }
}

std::unique_ptr<CAiChiefBase> AiCreateMilitary(uint32_t kind, const SGdEntityRef& clan) {
  CAiMain* main = AiGetMain();
  IAiChiefFactory* factory = main ? main->GetChiefFactory() : nullptr;
  return factory ? factory->Create(kind, clan) : nullptr;
}

std::unique_ptr<CAiChiefBase> AiCreateMilitaryFromStream(uint32_t kind, const SGdEntityRef& clan,
                                                         CBaseStreamInputSeekable& in, uint32_t mode,
                                                         CGdListenerLoadSaveLoad* load) {
  CAiMain* main = AiGetMain();
  IAiChiefFactory* factory = main ? main->GetChiefFactory() : nullptr;
  // AiCreateMilitary answers null in this case, but here null would leave the chief's record
  // unread, and the clan would take its bytes for the next part.
  if (!factory) {
    throw std::runtime_error("AiCreateMilitaryFromStream: no chief of kind " + std::to_string(kind));
  }
  return factory->Load(kind, clan, in, mode, load);
}
