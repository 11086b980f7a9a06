/*
 * Keeps records of the local player's dead avatar and heroes, one for each control group slot they
 * are added with, and puts the returning figure back into those groups. AddDeadFigure creates the
 * records, the spawn callbacks use them up through Returned, and ForgetSlot or a rotted corpse
 * discards them. A record outlives its figure: once the entity is destroyed only its id becomes 0,
 * and the avatar flag and template still identify who may return. The manager listens once to a
 * figure, however many records name it, and Holds is the test for that.
 */
#include "gui/GUIDeadRPGFigureManager.h"

#include <algorithm>

#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUISelection.h"
#include "gui/GUISelectionManager.h"
#include "log/LogTypeBase.h"

namespace {
// Bytes of one stored record.
constexpr uint32_t kRecordBytes = 1 + 1 + 4 + 4 + 4;

CGdFigure* FigureById(CLogTypeBase* session, uint32_t id) {
  if (id == 0 || session == nullptr || session->GetGdMain() == nullptr) return nullptr;
  CGdEntity* e = session->GetGdMain()->GetIdAdministration().GetEntity(id);
  // The category check is what makes the static_cast valid; an id that belongs to another kind of
  // entity gives null.
  return e != nullptr && e->GetCategory() == kGdCategoryFigure ? static_cast<CGdFigure*>(e) : nullptr;
}
}  // namespace

CGUIDeadRPGFigureManager::CGUIDeadRPGFigureManager(CGUISelectionManager* manager, CLogTypeBase* session)
    : m_manager(manager), m_session(session) {
  // Stays null if there is no local player or it is not a CGdPlayerBase; no spawn callbacks are
  // requested then.
  m_player = dynamic_cast<CGdPlayerBase*>(GUIGetLocalPlayer(m_session));
  if (m_player) {
    m_player->AddListener(static_cast<CGdPlayerBaseListener*>(this),
                          "CGUIDeadRPGFigureManager::CGUIDeadRPGFigureManager()");
  }
}

CGUIDeadRPGFigureManager::~CGUIDeadRPGFigureManager() {
  // Walks a copy because Release writes to m_records. For a figure with two records the first call
  // clears both, and the second returns at the Holds check.
  for (const SGUIDeadFigure& r : std::vector<SGUIDeadFigure>(m_records)) Release(r.figure);
  if (m_player) m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
}

bool CGUIDeadRPGFigureManager::Holds(uint32_t figure) const {
  // Id 0 marks a record whose entity is gone, so it never counts as held.
  return figure != 0 && std::any_of(m_records.begin(), m_records.end(),
                                    [figure](const SGUIDeadFigure& r) { return r.figure == figure; });
}

// Stops listening to the figure and clears its id in every record.
void CGUIDeadRPGFigureManager::Release(uint32_t figure) {
  if (!Holds(figure)) return;
  if (CGdFigure* f = FigureById(m_session, figure)) f->RemoveListener(static_cast<CGdFigureListener*>(this));
  for (SGUIDeadFigure& r : m_records) {
    if (r.figure == figure) r.figure = 0;
  }
}

void CGUIDeadRPGFigureManager::AddDeadFigure(CGdFigure* figure, int32_t slot) {
  if (!IsGUIGroupSlot(slot) || figure == nullptr) return;
  const CGdEntity* player = GUIGetLocalPlayer(m_session);
  // Only the local player's own avatar and heroes are recorded; other figures leave without a
  // record.
  if (player == nullptr || figure->GetOwner() != player->GetId()) return;
  const uint32_t task = figure->GetTask();
  if (task != CGdFigure::kTaskAvatar && task != CGdFigure::kTaskHero) return;
  // The figure's unit type stands for its role-playing template.
  const SGUIDeadFigure record{static_cast<uint32_t>(slot), task == CGdFigure::kTaskAvatar ? 1u : 0u,
                              figure->GetUnitId(), figure->GetId()};
  // Must come before the push_back, since afterwards Holds would be true and the listener would
  // never be added. A figure in slots 2 and 5 gets two records but one registration.
  if (!Holds(figure->GetId())) figure->AddListener(this, "CGUIDeadRPGFigureManager::AddDeadFigure()");
  m_records.push_back(record);
}

// Collects the ids first, as Release changes the records being read. Release also clears the id in
// the figure's records for other slots; those records stay and can still match by template in
// Returned.
void CGUIDeadRPGFigureManager::ForgetSlot(int32_t slot) {
  std::vector<uint32_t> named;
  for (const SGUIDeadFigure& r : m_records) {
    if (r.slot == static_cast<uint32_t>(slot) && r.figure != 0) named.push_back(r.figure);
  }
  for (uint32_t f : named) Release(f);
  std::erase_if(m_records, [slot](const SGUIDeadFigure& r) { return r.slot == static_cast<uint32_t>(slot); });
}

// Counts records whose figure id is already 0 as well, since their avatar or hero can still come
// back.
uint32_t CGUIDeadRPGFigureManager::CountSlot(int32_t slot) const {
  return static_cast<uint32_t>(std::count_if(m_records.begin(), m_records.end(), [slot](const SGUIDeadFigure& r) {
    return r.slot == static_cast<uint32_t>(slot);
  }));
}

// Writes a zero byte and the count, then 14 bytes a record: a zero byte, the slot as one byte, and
// three 32-bit values. Read takes them in the same order, so the two must change together.
void CGUIDeadRPGFigureManager::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_records.size()));
  for (const SGUIDeadFigure& r : m_records) {
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(r.slot));
    StreamWriteRun(out, r.avatar, r.templateId, r.figure);
  }
}

std::vector<SGUIDeadFigure> CGUIDeadRPGFigureManager::Read(CBaseStreamInput& in) {
  (void)StreamRead<uint8_t>(in);  // the version has only ever been 0
  const uint32_t count = StreamReadCount(in, kRecordBytes);
  std::vector<SGUIDeadFigure> records;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SGUIDeadFigure r;
    (void)StreamRead<uint8_t>(in);
    r.slot = StreamRead<uint8_t>(in);
    r.avatar = StreamRead<uint32_t>(in);
    r.templateId = StreamRead<uint32_t>(in);
    r.figure = StreamRead<uint32_t>(in);
    records.push_back(r);
  }
  return records;
}

// Adds to the records already held. Live figures go through AddDeadFigure, which checks the owner
// again, takes flag and template from the figure itself and starts listening; the entities must
// therefore exist before this runs. Records with id 0 have nothing to listen to and are copied as
// they are.
void CGUIDeadRPGFigureManager::Apply(const std::vector<SGUIDeadFigure>& records) {
  for (const SGUIDeadFigure& r : records) {
    if (!IsGUIGroupSlot(static_cast<int32_t>(r.slot))) continue;
    if (r.figure == 0) {
      m_records.push_back(r);
    } else if (CGdFigure* f = FigureById(m_session, r.figure)) {
      // A record of a figure that no longer exists cannot be rebuilt.
      AddDeadFigure(f, static_cast<int32_t>(r.slot));
    }
  }
}

// The records stay with id 0, unlike in OnCorpseRotted, which deletes them.
void CGUIDeadRPGFigureManager::OnFigureDestroyed(CGdFigure* figure) { Release(figure->GetId()); }

void CGUIDeadRPGFigureManager::Returned(CGdFigure* figure, uint32_t avatar, uint32_t flag) {
  if (figure == nullptr) return;
  // Records name the template by the figure's unit type, which the new
  // figure of the same avatar or hero shares.
  const uint32_t templateId = figure->GetUnitId();
  const auto matches = [avatar, templateId](const SGUIDeadFigure& r) {
    return r.avatar == avatar && r.templateId == templateId;
  };
  // Works from a copy, because Release clears ids in m_records during the loop. An avatar recorded
  // in slots 1 and 3 joins both groups if the flag is set; with flag 0 the records go without any
  // rejoining.
  std::vector<SGUIDeadFigure> leaving;
  for (const SGUIDeadFigure& r : m_records) {
    if (matches(r)) leaving.push_back(r);
  }
  for (const SGUIDeadFigure& r : leaving) {
    if (flag != 0 && m_manager) m_manager->AddEntityAndNotify(figure, static_cast<int32_t>(r.slot));
    if (r.figure != 0) Release(r.figure);
  }
  // The predicate still finds the same records after Release, as it does not look at the figure
  // id.
  std::erase_if(m_records, matches);
}

void CGUIDeadRPGFigureManager::OnAvatarSpawned(CGdPlayerBase* /*player*/, CGdFigure* figure, uint32_t flag) {
  // The 1 here and the 0 for heroes match the avatar value that AddDeadFigure stores.
  Returned(figure, 1, flag);
}

void CGUIDeadRPGFigureManager::OnHeroSpawned(CGdPlayerBase* /*player*/, CGdFigure* figure, uint32_t flag) {
  Returned(figure, 0, flag);
}

void CGUIDeadRPGFigureManager::OnPlayerDestroyed(CGdPlayerBase* player) {
  if (player == m_player && m_player) {
    m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
    // Keeps the destructor from calling RemoveListener on a player that no longer exists.
    m_player = nullptr;
  }
}

void CGUIDeadRPGFigureManager::OnCorpseRotted(CGdFigure* figure) {
  const uint32_t id = figure->GetId();
  if (!Holds(id)) return;
  // Stops listening before the records go, because Release would no longer find the figure
  // afterwards.
  figure->RemoveListener(static_cast<CGdFigureListener*>(this));
  std::erase_if(m_records, [id](const SGUIDeadFigure& r) { return r.figure == id; });
}
