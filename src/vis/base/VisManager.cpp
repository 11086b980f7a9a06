#include "vis/base/VisManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <tinyxml.h>

#include "base/DbgLogger.h"
#include "base/BaseTimer.h"
#include "base/XmlFile.h"
#include "dsp/DrwResource.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspHelperMeshes.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/sk/SkAnimation.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "log/LogTypeBase.h"
#include "trn/TrnDecalDynamicMaterial.h"
#include "ui/UIBatchRenderer.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisContent.h"
#include "dsp/drw/DrwNode.h"
#include "vis/base/VisFxNode.h"
#include "vis/base/VisTime.h"
#include "vis/base/VisWorld.h"

CVisManager* CVisManager::s_instance = nullptr;

namespace {

// What the rooms read while no manager runs.
const SVisSettings kVisDefaultSettings;

// Without a loader of its own the manager loads decal textures as the
// terrain's decals do; null when the file is missing or no display runs.
std::unique_ptr<CDspTexture> LoadDecalTexture(const CVisManager::TextureLoader& loader, const std::string& path) {
  return loader ? loader(path) : CTrnDecalDynamicMaterial::LoadDecalTexture(path);
}

constexpr float kTintFriend[4] = {0.19f, 0.43f, 0.62f, 1.0f};
constexpr float kTintHostile[4] = {0.61f, 0.14f, 0.14f, 1.0f};
constexpr float kTintOther[4] = {0.19f, 0.52f, 0.19f, 1.0f};
constexpr float kTintObject[4] = {0.79f, 0.65f, 0.07f, 1.0f};
constexpr float kUnsetMask[4] = {1.3f, 1.7f, 0.05f, 0.3f};
constexpr float kConstructedMask[4] = {1.0f, 0.0f, 1.0f, 0.3f};

// "0x%x": the text must begin with "0x"; 0xFFFFFFFF counts as unset.
bool ParseColor(const char* text, uint32_t& out) {
  unsigned int value = 0;
  if (!text || std::sscanf(text, "0x%x", &value) != 1) return false;
  if (value == 0xFFFFFFFFu) return false;
  out = value;
  return true;
}

// The tint is the record's flat-shade value: the colour of the figure's
// shade where scenery hides it.
void SetTint(CMtlDiffuseSpecularMaskedColorRuntimeData& record, const float (&value)[4]) {
  for (int k = 0; k < 4; ++k) record.flatshade[k] = value[k];
}

// The three relation records of a role from `first`: own, hostile, other.
void SetRelationTints(SVisTeamColor& entry, uint32_t first) {
  SetTint(*entry.records[first], kTintFriend);
  SetTint(*entry.records[first + 1], kTintHostile);
  SetTint(*entry.records[first + 2], kTintOther);
}

std::unique_ptr<CDrwResource> LoadResource(const std::string& name) {
  return std::make_unique<CDrwResource>(name, 0u);
}

}  // namespace

uint32_t VisJobFromName(const std::string& name) {
  for (uint32_t i = 0; i < viscontent::kVisJobCount; ++i)
    if (name == viscontent::kVisJobNames[i]) return i;
  return 0;
}

CVisFxNode::~CVisFxNode() {
  for (CVisFxWeakRef* ref = m_refs; ref;) {
    CVisFxWeakRef* next = ref->m_next;
    ref->m_node = nullptr;
    ref->m_prev = ref->m_next = nullptr;
    ref = next;
  }
  m_refs = nullptr;
  if (m_manager) m_manager->ForgetFxNode(this);
}

void CVisFxWeakRef::Reset(CVisFxNode* node) {
  if (m_node) {
    (m_prev ? m_prev->m_next : m_node->m_refs) = m_next;
    if (m_next) m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
  }
  m_node = node;
  if (!node) return;
  m_next = node->m_refs;
  if (m_next) m_next->m_prev = this;
  node->m_refs = this;
}

CVisManager::CVisManager()
    : m_resources(std::make_unique<CVisCache<CDrwResource>>(LoadResource)),
      m_animations(std::make_unique<CVisCache<CSkAnimation>>(
          [](const std::string& name) { return std::make_unique<CSkAnimation>(name); })),
      m_animationSets(std::make_unique<CVisCache<CVisAnimationSet>>(
          [this](const std::string& name) { return std::make_unique<CVisAnimationSet>(name, this); })) {
  LoadTeamColors(viscontent::kTeamColors);
}

CVisManager::~CVisManager() {
  DeleteAllVisuals();
  ClearFxNodes(false);
  LeaveAllNamedEffects();
  m_donuts.clear();
  m_decals.clear();
}

CVisManager* CVisManager::CreateInstance() {
  if (!s_instance) s_instance = new CVisManager();
  return s_instance;
}

CVisManager* CVisManager::Instance() { return s_instance; }

void VisSetFocusFromTakeSource(SVisFocus& focus, const char* sourceTag) {
  const bool npc = sourceTag && std::strcmp(sourceTag, "pl_HumanAvatar") == 0;
  focus.onNpc = npc ? 1 : 0;
  focus.onAvatar = npc ? 0 : 1;
}

void VisSetTalkFocus(SVisFocus& focus, const float partner[3], bool partnerIsAvatar, bool depthOfFieldOff) {
  float* point = partnerIsAvatar ? focus.avatarPoint : focus.npcPoint;
  std::copy(partner, partner + 3, point);
  focus.talkFocus = depthOfFieldOff ? 0 : 1;
}

const SVisSettings& VisGetSettings() {
  return CVisManager::Instance() ? CVisManager::Instance()->GetSettings() : kVisDefaultSettings;
}

SVisSettings* VisEditSettings() {
  CVisManager* manager = CVisManager::Instance();
  return manager ? &manager->GetSettings() : nullptr;
}

void CVisManager::DestroyInstance() {
  CVisManager* manager = s_instance;
  if (!manager) return;
  // The pointer stays while the visuals go: their nodes leave the maps.
  manager->DeleteAllVisuals();
  manager->ClearFxNodes(false);
  s_instance = nullptr;
  delete manager;
}

// --- the visual main ---

void CVisManager::Attach(CVisMain* visMain, IVisWorld* world, CLogCmdSender* sender) {
  m_visMain = visMain;
  m_world = world;
  m_sender = sender;
  LoadCrossFadeDurations(viscontent::kCrossFadeTable);
  LoadWorkerTools(viscontent::kWorkerTools);
}

void CVisManager::Detach(CVisMain* visMain) {
  if (m_visMain != visMain) return;
  m_visMain = nullptr;
  m_world = nullptr;
  m_sender = nullptr;
}

CLogTypeBase* CVisManager::GetLogType() const {
  if (!m_world) {
    // Callers cope with null (the menus have no game): a log line, no report.
    if (!m_loggedNoVisMain) {
      m_loggedNoVisMain = 1;
      CDbgLogger::Instance()->Log(kLogWarn, "VIS", "VisMain pointer is NULL");
    }
    return nullptr;
  }
  return m_world->GetLogType();
}

CVisTime* CVisManager::GetClock() const { return CVisTime::Instance(); }

const CVisAttachedFigures& CVisManager::GetAttachedFigures() {
  if (!m_attachedFigures)
    m_attachedFigures = std::make_unique<CVisAttachedFigures>(CVisAttachedFigures::Read(viscontent::kAttachedFigures));
  return *m_attachedFigures;
}

const CVisAttachmentAnimationSets& CVisManager::GetAttachmentAnimationSets() {
  if (!m_attachmentSets)
    m_attachmentSets = std::make_unique<CVisAttachmentAnimationSets>(
        CVisAttachmentAnimationSets::Read(viscontent::kAttachmentAnimationSets));
  return *m_attachmentSets;
}

void CVisManager::ForgetAttachmentTables(bool figures, bool animationSets) {
  if (figures) m_attachedFigures.reset();
  if (animationSets) m_attachmentSets.reset();
}

// The tables' own accessors answer for the running manager.
const CVisAttachedFigures& CVisAttachedFigures::Instance() {
  static const CVisAttachedFigures kEmpty;
  CVisManager* manager = CVisManager::Instance();
  return manager ? manager->GetAttachedFigures() : kEmpty;
}

void CVisAttachedFigures::ResetInstance() {
  if (CVisManager* manager = CVisManager::Instance()) manager->ForgetAttachmentTables(true, false);
}

const CVisAttachmentAnimationSets& CVisAttachmentAnimationSets::Instance() {
  static const CVisAttachmentAnimationSets kEmpty;
  CVisManager* manager = CVisManager::Instance();
  return manager ? manager->GetAttachmentAnimationSets() : kEmpty;
}

void CVisAttachmentAnimationSets::ResetInstance() {
  if (CVisManager* manager = CVisManager::Instance()) manager->ForgetAttachmentTables(false, true);
}

const CVisAttachmentAnimationSets& GetAttachmentAnimationSets() { return CVisAttachmentAnimationSets::Instance(); }

CVisTerrain* CVisManager::GetVisTerrain() const { return m_world ? m_world->GetTerrainView() : nullptr; }

const CTrnHeightField* CVisManager::GetHeightField() const {
  if (!m_world) return nullptr;
  const CGdMain* main = m_world->GetGdMain();
  const CGdWorld* world = main ? main->GetWorld() : nullptr;
  return world ? &world->GetHeightField() : nullptr;
}

// --- resources ---

void CVisManager::ResetForNewWorld() {
  ClearFxNodes(true);
  LeaveAllNamedEffects();
  m_resources->ResetCounts();
  m_animationSets->ResetCounts();
}

// Clips stay: they are small and every world's sets share them.
void CVisManager::PurgeUnusedResources() {
  m_resources->PurgeUnused();
  m_animationSets->PurgeUnused();
}

CDrwResource* CVisManager::CreateMeshNode(const std::string& fileName) {
  if (fileName == ".drs") return m_resources->Acquire(std::string(viscontent::kBuildingDummy) + ".drs");
  return m_resources->Acquire(fileName);
}

void CVisManager::ReleaseMeshNode(const CDrwResource* resource) { m_resources->Release(resource); }

const CSkAnimation* CVisManager::GetAnimation(const std::string& fileName) { return m_animations->Acquire(fileName); }

CVisAnimationSet* CVisManager::GetAnimationSet(const std::string& fileName) {
  return m_animationSets->Acquire(fileName);
}

void CVisManager::ReleaseAnimationSet(const CVisAnimationSet* set) { m_animationSets->Release(set); }

CDspTexture* CVisManager::GetSelectionDecalTexture(bool avatar) {
  const int32_t key = avatar ? viscontent::kDecalKeyAvatar : viscontent::kDecalKeyHero;
  auto it = m_decals.find(key);
  if (it != m_decals.end()) return it->second.get();
  std::unique_ptr<CDspTexture> texture =
      LoadDecalTexture(m_textureLoader, avatar ? viscontent::kDecalAvatar : viscontent::kDecalHero);
  CDspTexture* raw = texture.get();
  m_decals.emplace(key, std::move(texture));
  return raw;
}

CDspTexture* CVisManager::GetSizedSelectionDecalTexture(int32_t size) {
  auto it = m_decals.find(size);
  if (it != m_decals.end()) return it->second.get();
  char path[256];
  std::snprintf(path, sizeof path, "%s%i.dds", viscontent::kDecalSizePrefix, size);
  std::unique_ptr<CDspTexture> texture = LoadDecalTexture(m_textureLoader, path);
  CDspTexture* raw = texture.get();
  m_decals.emplace(size, std::move(texture));
  return raw;
}

CDspMaterial* CVisManager::GetHealthBarMaterial() {
  // Blend 770 at the opaque priority: the bars sort with the scene's solids
  // of the overlay class.
  if (!m_healthBarMaterial) m_healthBarMaterial = std::make_unique<CDspTexturedMaterial>(viscontent::kHealthBar);
  return m_healthBarMaterial.get();
}

CUIBatchRenderer& CVisManager::GetTextBatch() {
  if (!m_textBatch) m_textBatch = std::make_unique<CUIBatchRenderer>();
  return *m_textBatch;
}

CDonutMesh* CVisManager::GetDonutMesh(const SVisDonutKey& key) {
  auto it = m_donuts.find(key);
  if (it != m_donuts.end()) return it->second.get();
  auto mesh = std::make_unique<CDonutMesh>(key.majorRadius, key.tubeRadius, static_cast<uint32_t>(key.segments),
                                           static_cast<uint32_t>(key.sides), false);
  CDonutMesh* raw = mesh.get();
  m_donuts.emplace(key, std::move(mesh));
  return raw;
}

// --- registry ---

CDrwNode* CVisManager::GetVisual(const SGdEntityRef& ref) const {
  auto it = m_registry.find(ref);
  return it == m_registry.end() ? nullptr : it->second;
}

CDrwNode* CVisManager::GetVisual(uint32_t entityId) const {
  for (const auto& [ref, visual] : m_registry)
    if (ref.id == entityId) return visual;
  return nullptr;
}

void CVisManager::RegisterVisual(const SGdEntityRef& ref, CDrwNode* visual) {
  auto it = m_registry.find(ref);
  if (it != m_registry.end()) {
    if (it->second == visual) return;
    CDrwNode* old = it->second;
    it->second = visual;
    m_refOfVisual.erase(old);
    m_refOfVisual[visual] = ref;
    delete old;
    return;
  }
  m_registry.emplace(ref, visual);
  m_refOfVisual[visual] = ref;
}

const SGdEntityRef* CVisManager::FindEntityRef(const CDrwNode* visual) const {
  auto it = m_refOfVisual.find(visual);
  return it == m_refOfVisual.end() ? nullptr : &it->second;
}

CDrwNode* CVisManager::UnregisterVisual(const SGdEntityRef& ref) {
  auto it = m_registry.find(ref);
  if (it == m_registry.end()) return nullptr;
  CDrwNode* visual = it->second;
  m_registry.erase(it);
  m_refOfVisual.erase(visual);
  return visual;
}

void CVisManager::DeleteVisual(const SGdEntityRef& ref) { delete UnregisterVisual(ref); }

void CVisManager::DeleteAllVisuals() {
  // Each leaves the registry before it goes, so a visual that looks itself
  // up while it dies finds nothing.
  while (!m_registry.empty()) {
    auto it = m_registry.begin();
    CDrwNode* visual = it->second;
    m_registry.erase(it);
    m_refOfVisual.erase(visual);
    delete visual;
  }
}

// --- effects ---

void CVisManager::AddNamedEffect(const std::string& tag, const std::string& file) {
  if (file.empty() || !m_effectStarter) return;
  CVisFxNode* node = m_effectStarter(tag, file);
  if (!node || !node->IsEndless()) return;
  m_namedEffects[tag].push_back({file, node});
  node->m_manager = this;
  ++node->m_namedUses;
}

void CVisManager::RemoveNamedEffects(const std::string& tag) {
  auto it = m_namedEffects.find(tag);
  if (it == m_namedEffects.end()) return;
  std::vector<SNamedEffect> effects = std::move(it->second);
  m_namedEffects.erase(it);
  CLogTypeBase* session = m_world ? m_world->GetLogType() : nullptr;
  CGdMain* main = session ? session->GetGdMain() : nullptr;
  if (!main || !main->GetIdAdministration().GetEntityByScriptTag(tag)) {
    for (const SNamedEffect& effect : effects) LeaveNamedEffect(effect.node);
    return;
  }
  // Nodes that went with their visual have left the list already; held
  // weakly, since one going may take another.
  std::vector<CVisFxWeakRef> going;
  going.reserve(effects.size());
  for (const SNamedEffect& effect : effects) going.emplace_back(effect.node);
  for (const CVisFxWeakRef& node : going) delete node.Get();
}

size_t CVisManager::GetNamedEffectCount(const std::string& tag) const {
  auto it = m_namedEffects.find(tag);
  return it == m_namedEffects.end() ? 0 : it->second.size();
}

void CVisManager::RegisterTimedFxNode(CVisFxNode* node) {
  if (!node || node->IsEndless() || IsTimedFxNode(node)) return;
  const uint64_t number = m_nextTimedNumber++;
  m_timedNodes.emplace(number, STimedFxNode{node, 0});
  m_timedNumbers.emplace(node, number);
  node->m_manager = this;
  node->m_timed = true;
}

bool CVisManager::IsTimedFxNode(const CVisFxNode* node) const { return m_timedNumbers.count(node) != 0; }

void CVisManager::KeepFxNode(CVisFxNode* node) {
  auto it = m_timedNumbers.find(node);
  if (it != m_timedNumbers.end()) m_timedNodes.at(it->second).keep = 1;
}

void CVisManager::LeaveTimedFxNodes(CVisFxNode* node, bool going) {
  m_timedNumbers.erase(node);
  node->m_timed = false;
  if (!going && node->m_namedUses == 0) node->m_manager = nullptr;
}

void CVisManager::LeaveNamedEffect(CVisFxNode* node) {
  if (node->m_namedUses) --node->m_namedUses;
  if (node->m_namedUses == 0 && !node->m_timed) node->m_manager = nullptr;
}

void CVisManager::LeaveAllNamedEffects() {
  std::map<std::string, std::vector<SNamedEffect>> named = std::move(m_namedEffects);
  m_namedEffects.clear();
  for (const auto& [tag, effects] : named)
    for (const SNamedEffect& effect : effects) LeaveNamedEffect(effect.node);
}

void CVisManager::ExpireFxNodes() {
  const double now = CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0;
  // Held weakly: deleting one expired node may take another with it (an
  // effect hung below an effect).
  std::vector<CVisFxWeakRef> expired;
  for (auto it = m_timedNodes.begin(); it != m_timedNodes.end();) {
    // Kept nodes, and nodes whose window was taken away after they were
    // offered (made endless by their creator), leave the sweep undeleted.
    CVisFxNode* node = it->second.node;
    if (it->second.keep || node->IsEndless()) {
      LeaveTimedFxNodes(node, false);
      it = m_timedNodes.erase(it);
    } else if (now > node->GetEndTime()) {
      expired.emplace_back(node);
      LeaveTimedFxNodes(node, true);
      it = m_timedNodes.erase(it);
    } else {
      ++it;
    }
  }
  for (const CVisFxWeakRef& node : expired) delete node.Get();
}

void CVisManager::ClearFxNodes(bool keep) {
  std::map<uint64_t, STimedFxNode> nodes = std::move(m_timedNodes);
  m_timedNodes.clear();
  std::vector<CVisFxWeakRef> going;
  going.reserve(keep ? 0 : nodes.size());
  for (auto& [number, timed] : nodes) {
    // Nodes about to go keep pointing here, so that they leave the named
    // lists too.
    LeaveTimedFxNodes(timed.node, !keep);
    if (!keep) going.emplace_back(timed.node);
  }
  for (const CVisFxWeakRef& node : going) delete node.Get();
}

void CVisManager::ForgetFxNode(const CVisFxNode* node) {
  auto timed = m_timedNumbers.find(node);
  if (timed != m_timedNumbers.end()) {
    m_timedNodes.erase(timed->second);
    m_timedNumbers.erase(timed);
  }
  for (auto it = m_namedEffects.begin(); it != m_namedEffects.end(); ++it) {
    auto& list = it->second;
    std::erase_if(list, [node](const SNamedEffect& e) { return e.node == node; });
  }
}

// --- team colours ---

bool CVisManager::LoadTeamColors(const std::string& path) {
  std::unique_ptr<CXmlFile> file = VisOpenContentTable(path);
  const TiXmlElement* root = file ? file->GetDocument().RootElement() : nullptr;
  const TiXmlElement* colors = root ? root->FirstChildElement("colors") : nullptr;
  if (!colors) return file != nullptr;
  for (const TiXmlElement* child = colors->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string name = child->Value();
    if (name == "playerColors") {
      const char* numText = child->Attribute("num");
      // Stored in 8 bits (a missing "num" is 255) but counted in 32: 256
      // records, not 255 + 1 wrapped to none.
      const uint32_t count = static_cast<uint8_t>(numText ? std::atoi(numText) : -1);
      m_teamColorCount = count;
      m_teamColors.clear();
      m_teamColors.resize(count + 1);
      for (SVisTeamColor& entry : m_teamColors) {
        for (uint32_t r = 0; r < SVisTeamColor::kRecords; ++r) {
          entry.records[r] = std::make_unique<CMtlDiffuseSpecularMaskedColorRuntimeData>(kConstructedMask);
          entry.records[r]->SetMaskColor(kUnsetMask);
        }
        // The role records keep their constructed tint until the file
        // gives their colour.
        SetTint(*entry.records[6], kTintObject);
      }
      const char* emissiveText = child->Attribute("emissive");
      const float emissive = emissiveText ? static_cast<float>(std::atof(emissiveText)) : 0.0f;
      const TiXmlElement* color = child->FirstChildElement("color");
      for (uint32_t i = 1; i <= count && color; ++i, color = color->NextSiblingElement()) {
        SVisTeamColor& entry = m_teamColors[i];
        uint32_t value = 0;
        float mask[4];
        if (ParseColor(color->Attribute("colorRTS"), value)) {
          entry.colorRTS = value;
          CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(value, emissive, mask);
          for (uint32_t r : {0u, 1u, 2u, 6u}) entry.records[r]->SetMaskColor(mask);
          SetRelationTints(entry, 0);
        }
        if (ParseColor(color->Attribute("colorRPG"), value)) {
          entry.colorRPG = value;
          CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(value, emissive, mask);
          for (uint32_t r : {3u, 4u, 5u}) entry.records[r]->SetMaskColor(mask);
          SetRelationTints(entry, 3);
        }
      }
    } else if (name == "digitColors") {
      for (const TiXmlElement* color = child->FirstChildElement("color"); color;
           color = color->NextSiblingElement("color")) {
        uint32_t value = 0xFFFFFFFFu;
        if (!ParseColor(color->Attribute("value"), value)) value = 0xFFFFFFFFu;
        const char* typeText = color->Attribute("type");
        const int32_t type = typeText ? std::atoi(typeText) : -1;
        if (type >= 0 && type <= 3) m_digitColors[type] = value;
      }
    }
  }
  return true;
}

const SVisTeamColor& CVisManager::ColorEntry(uint32_t index) const {
  static const SVisTeamColor kNone;
  if (m_teamColors.empty()) return kNone;
  return index <= m_teamColorCount ? m_teamColors[index] : m_teamColors[0];
}

CMtlDiffuseSpecularMaskedColorRuntimeData* CVisManager::GetTeamColorData(uint8_t index, uint8_t relation,
                                                                          bool rts) const {
  const uint32_t pick = relation == 0 ? 0 : ((relation & 0x80) ? 1 : 2);
  return ColorEntry(index).records[(rts ? 0 : 3) + pick].get();
}

CMtlDiffuseSpecularMaskedColorRuntimeData* CVisManager::GetObjectColorData(uint8_t index) const {
  return ColorEntry(index).records[6].get();
}

const float* CVisManager::GetTeamColorTint(uint8_t index, uint32_t record) const {
  static constexpr float kNone[4] = {};
  const CMtlDiffuseSpecularMaskedColorRuntimeData* data =
      ColorEntry(index).records[record < SVisTeamColor::kRecords ? record : 6].get();
  return data ? data->flatshade : kNone;
}

uint32_t CVisManager::GetTeamColor(uint32_t index, bool rts) const {
  const SVisTeamColor& entry = ColorEntry(index);
  return rts ? entry.colorRTS : entry.colorRPG;
}

// --- cross-fade and worker tools ---

bool CVisManager::LoadCrossFadeDurations(const std::string& path) {
  m_crossFadePath = path;
  std::unique_ptr<CXmlFile> file = VisOpenContentTable(path);
  const TiXmlElement* root = file ? file->GetDocument().RootElement() : nullptr;
  if (!root) return file != nullptr;
  for (const TiXmlElement* e = root->FirstChildElement("crossFade"); e; e = e->NextSiblingElement()) {
    const char* durationText = e->Attribute("duration");
    const float duration = durationText ? static_cast<float>(std::atof(durationText)) : 0.0f;
    const char* startText = e->Attribute("startJob");
    const uint32_t start = VisJobFromName(startText ? startText : "");
    const char* body = e->GetText();
    const std::string text = body ? body : "";
    // Pieces between single spaces, of any length; an empty piece is job 0.
    size_t from = 0;
    for (;;) {
      const size_t space = text.find(' ', from);
      const std::string piece = text.substr(from, space == std::string::npos ? std::string::npos : space - from);
      m_crossFade.emplace(std::make_pair(start, VisJobFromName(piece)), duration);
      if (space == std::string::npos) break;
      from = space + 1;
    }
  }
  return true;
}

void CVisManager::ReloadCrossFadeDurations() {
  if (!m_crossFadePath.empty()) LoadCrossFadeDurations(m_crossFadePath);
}

float CVisManager::GetCrossFadeDuration(uint32_t startJob, uint32_t targetJob) const {
  auto it = m_crossFade.find({startJob, targetJob});
  return it == m_crossFade.end() ? kDefaultCrossFade : it->second;
}

bool CVisManager::LoadWorkerTools(const std::string& path) {
  std::unique_ptr<CXmlFile> file = VisOpenContentTable(path);
  const TiXmlElement* root = file ? file->GetDocument().RootElement() : nullptr;
  if (!root) return file != nullptr;
  int32_t faction = -1;
  for (const TiXmlElement* f = root->FirstChildElement("fraction"); f; f = f->NextSiblingElement()) {
    // Without an id the previous element's faction holds.
    if (const char* id = f->Attribute("id")) faction = std::atoi(id);
    for (const TiXmlElement* e = f->FirstChildElement("equipment"); e; e = e->NextSiblingElement()) {
      const char* id = e->Attribute("id");
      const int32_t slot = id ? std::atoi(id) : -1;
      const char* fn = e->Attribute("fn");
      if (faction >= 0 && faction < static_cast<int32_t>(viscontent::kWorkerFactions) && slot >= 0 &&
          slot < static_cast<int32_t>(viscontent::kWorkerSlots))
        m_workerTools[faction][slot] = fn ? fn : "";
    }
  }
  return true;
}

const std::string& CVisManager::GetWorkerToolName(uint32_t faction, uint32_t slot) const {
  static const std::string kEmpty;
  if (faction >= viscontent::kWorkerFactions || slot >= viscontent::kWorkerSlots) return kEmpty;
  return m_workerTools[faction][slot];
}

CDrwResource* CVisManager::GetWorkerToolResource(uint32_t faction, uint32_t slot) {
  return CreateMeshNode(GetWorkerToolName(faction, slot));
}
