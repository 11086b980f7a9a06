#pragma once
// The process-wide service object of the visual layer. It outlives games:
// the pre-game creates it, each visual main attaches to it. It holds what
// the visuals of every game share: resource caches, the registry from
// entity to visual twin, team and digit colours, the cross-fade and
// worker-tool tables, decal textures and donut meshes, and the effect nodes
// that expire by time or that scripts started under a tag.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/FastRandom.h"
#include "gd/entity/GdEntityRef.h"
#include "vis/base/VisRoomHooks.h"
#include "vis/base/VisSettings.h"

class CDonutMesh;
class CDrwNode;
class CDspMaterial;
class CDrwResource;
class CDspTexture;
class CGdEntity;
class CLogCmdSender;
class CLogTypeBase;
class CMtlDiffuseSpecularMaskedColorRuntimeData;
class CTrnHeightField;
class CSkAnimation;
class CUIBatchRenderer;
class CUIFontManager;
class CVisAnimationSet;
class CVisAttachedFigures;
class CVisAttachmentAnimationSets;
class CVisFxNode;
class CVisMain;
class IVisWorld;
class CVisTerrain;
class CVisTime;
template <class T>
class CVisCache;

// Registry order: category, sub-category, id.
struct SVisEntityRefLess {
  bool operator()(const SGdEntityRef& a, const SGdEntityRef& b) const {
    if (a.category != b.category) return a.category < b.category;
    if (a.subCategory != b.subCategory) return a.subCategory < b.subCategory;
    return a.id < b.id;
  }
};

struct SVisDonutKey {
  float majorRadius;
  float tubeRadius;
  int32_t segments;
  int32_t sides;
  bool operator<(const SVisDonutKey& o) const {
    if (majorRadius != o.majorRadius) return majorRadius < o.majorRadius;
    if (tubeRadius != o.tubeRadius) return tubeRadius < o.tubeRadius;
    if (segments != o.segments) return segments < o.segments;
    return sides < o.sides;
  }
};

// One colour index: the two ARGB colours and seven material records (RTS
// role by relation 0 / hostile / other, RPG role likewise, objects), each
// with its tint as its flat-shade value.
struct SVisTeamColor {
  static constexpr uint32_t kRecords = 7;
  uint32_t colorRTS = 0x00FFFF00;
  uint32_t colorRPG = 0x00FFFF00;
  std::unique_ptr<CMtlDiffuseSpecularMaskedColorRuntimeData> records[kRecords];
};

class CVisManager {
 public:
  // The colour every entry starts with before the team-colour file sets it.
  static constexpr uint32_t kUnsetColor = 0x00FFFF00;
  // The cross-fade duration of a pair the table does not hold.
  static constexpr float kDefaultCrossFade = 0.3f;

  // Creates the manager (reading the team colours) unless one exists.
  static CVisManager* CreateInstance();
  static CVisManager* Instance();
  // Deletes every registered visual, the meshes, textures and caches.
  static void DestroyInstance();

  CVisManager(const CVisManager&) = delete;
  CVisManager& operator=(const CVisManager&) = delete;

  // --- the display switches ---
  const SVisSettings& GetSettings() const { return m_settings; }
  SVisSettings& GetSettings() { return m_settings; }

  // --- what the layers above plug into the rooms ---
  const SVisRoomHooks& GetHooks() const { return m_hooks; }
  SVisRoomHooks& GetHooks() { return m_hooks; }

  // --- the twin table: a creator a row (the visual main fills it; tests
  // replace rows before) ---
  using TwinCreator = std::function<CDrwNode*(IVisWorld& world, CGdEntity& entity)>;
  std::vector<TwinCreator>& GetTwinCreators() { return m_twinCreators; }

  // --- the visual main ---
  // Stores the visual main, the world it hands its rooms and the sender,
  // and reads the cross-fade and worker-tool tables.
  void Attach(CVisMain* visMain, IVisWorld* world, CLogCmdSender* sender);
  // The visual main going: the manager no longer points to it.
  void Detach(CVisMain* visMain);
  CVisMain* GetVisMain() const { return m_visMain; }
  // The running visual world as its rooms read it; null without one.
  IVisWorld* GetWorld() const { return m_world; }
  CLogCmdSender* GetCmdSender() const { return m_sender; }
  // The running game's session; null (logged once) without a visual main.
  CLogTypeBase* GetLogType() const;
  CVisTerrain* GetVisTerrain() const;
  // The running game's terrain, null without one.
  const CTrnHeightField* GetHeightField() const;
  // The visual clock every game's visuals run on (made by the pre-game, or
  // by a visual main that finds none); null before it is made.
  CVisTime* GetClock() const;
  // The draws of visuals outside a running visual world (the menus'
  // previews, the tools): a generator of the manager's own, seeded when the
  // manager is made and apart from every world's and the game's.
  CFastRandom& GetRandom() { return m_random; }
  void SetFontManager(CUIFontManager* fonts) { m_fonts = fonts; }
  CUIFontManager* GetFontManager() const { return m_fonts; }

  // --- resources ---
  // The fx nodes kept, the named effects forgotten, every count 0.
  void ResetForNewWorld();
  // Frees every display resource and animation set with count 0.
  void PurgeUnusedResources();
  // ".drs" alone loads the building dummy; null when it cannot be loaded.
  CDrwResource* CreateMeshNode(const std::string& fileName);
  void ReleaseMeshNode(const CDrwResource* resource);
  CVisCache<CDrwResource>& GetResourceCache() { return *m_resources; }
  // Clips, loaded on their first request and shared for the manager's life;
  // null when the file cannot be read (the next request tries again).
  const CSkAnimation* GetAnimation(const std::string& fileName);
  // Animation sets, one per exact file name, counted per request; null when
  // the file cannot be read. The last release deletes the set; a set the
  // cache does not hold is ignored.
  CVisAnimationSet* GetAnimationSet(const std::string& fileName);
  void ReleaseAnimationSet(const CVisAnimationSet* set);
  CVisCache<CVisAnimationSet>& GetAnimationSetCache() { return *m_animationSets; }
  CDspTexture* GetSelectionDecalTexture(bool avatar);
  CDspTexture* GetSizedSelectionDecalTexture(int32_t size);
  CDonutMesh* GetDonutMesh(const SVisDonutKey& key);
  // How decal textures are made (the display's texture manager in the game).
  using TextureLoader = std::function<std::unique_ptr<CDspTexture>(const std::string& path)>;
  // The selection decals' textures; without a loader the display loads the
  // files.
  void SetTextureLoader(TextureLoader loader) { m_textureLoader = std::move(loader); }
  // The overlays' shared health-bar material (made on first use) and the
  // batch the text overlays draw their glyphs into.
  CDspMaterial* GetHealthBarMaterial();
  CUIBatchRenderer& GetTextBatch();

  // --- registry of visual twins (one owner: the manager deletes them) ---
  CDrwNode* GetVisual(const SGdEntityRef& ref) const;
  CDrwNode* GetVisual(uint32_t entityId) const;
  // Takes the visual; an entity's earlier visual is deleted.
  void RegisterVisual(const SGdEntityRef& ref, CDrwNode* visual);
  // Hands the visual back without deleting it (a visual going by itself).
  CDrwNode* UnregisterVisual(const SGdEntityRef& ref);
  void DeleteVisual(const SGdEntityRef& ref);
  void DeleteAllVisuals();
  size_t GetVisualCount() const { return m_registry.size(); }
  const std::map<SGdEntityRef, CDrwNode*, SVisEntityRefLess>& GetVisuals() const { return m_registry; }
  // The entity a registered visual stands for (picking goes from the node
  // back to its entity); null for a node that is no registered twin.
  const SGdEntityRef* FindEntityRef(const CDrwNode* visual) const;

  // --- effects ---
  // Starts an effect file on a tagged entity's visual (the effect layer).
  using EffectStarter = std::function<CVisFxNode*(const std::string& tag, const std::string& file)>;
  void SetEffectStarter(EffectStarter starter) { m_effectStarter = std::move(starter); }
  // Endless effects are remembered under the tag.
  void AddNamedEffect(const std::string& tag, const std::string& file);
  // Deletes the tag's remembered nodes when an entity still bears the tag;
  // forgets the tag either way.
  void RemoveNamedEffects(const std::string& tag);
  size_t GetNamedEffectCount(const std::string& tag) const;
  void RegisterTimedFxNode(CVisFxNode* node);
  void KeepFxNode(CVisFxNode* node);
  // Deletes nodes past their end time; kept nodes leave the map undeleted.
  void ExpireFxNodes();
  void ClearFxNodes(bool keep);
  bool IsTimedFxNode(const CVisFxNode* node) const;
  // A node going: it leaves the timed and the named maps.
  void ForgetFxNode(const CVisFxNode* node);

  // --- team colours ---
  bool LoadTeamColors(const std::string& path);
  CMtlDiffuseSpecularMaskedColorRuntimeData* GetTeamColorData(uint8_t index, uint8_t relation, bool rts) const;
  CMtlDiffuseSpecularMaskedColorRuntimeData* GetObjectColorData(uint8_t index) const;
  // The tint of one of a colour's records (index 0 above the count): the
  // colour a figure's flat shade shows behind scenery.
  const float* GetTeamColorTint(uint8_t index, uint32_t record) const;
  // RTS or RPG ARGB; index 0 above the count.
  uint32_t GetTeamColor(uint32_t index, bool rts) const;
  uint32_t GetTeamColorCount() const { return m_teamColorCount; }
  uint32_t GetDigitColor(uint32_t type) const { return type < 4 ? m_digitColors[type] : 0xFFFFFFFFu; }

  // --- the attached-figure and mount animation-set tables ---
  // Read from the content path on the first request.
  const CVisAttachedFigures& GetAttachedFigures();
  const CVisAttachmentAnimationSets& GetAttachmentAnimationSets();
  // The next request reads the file again.
  void ForgetAttachmentTables(bool figures, bool animationSets);

  // --- cross-fade and worker tools ---
  bool LoadCrossFadeDurations(const std::string& path);
  void ReloadCrossFadeDurations();
  float GetCrossFadeDuration(uint32_t startJob, uint32_t targetJob) const;
  size_t GetCrossFadeCount() const { return m_crossFade.size(); }
  bool LoadWorkerTools(const std::string& path);
  const std::string& GetWorkerToolName(uint32_t faction, uint32_t slot) const;
  CDrwResource* GetWorkerToolResource(uint32_t faction, uint32_t slot);

 private:
  CVisManager();
  ~CVisManager();
  const SVisTeamColor& ColorEntry(uint32_t index) const;
  // A node leaving the timed map or a named list undeleted: it stops
  // pointing here once no map holds it.
  void LeaveTimedFxNodes(CVisFxNode* node, bool going);
  void LeaveNamedEffect(CVisFxNode* node);
  void LeaveAllNamedEffects();

  static CVisManager* s_instance;
  SVisSettings m_settings;
  SVisRoomHooks m_hooks;
  std::vector<TwinCreator> m_twinCreators;
  CFastRandom m_random{1};

  std::unique_ptr<CVisCache<CDrwResource>> m_resources;
  std::unique_ptr<CVisCache<CSkAnimation>> m_animations;
  std::unique_ptr<CVisCache<CVisAnimationSet>> m_animationSets;
  std::map<SVisDonutKey, std::unique_ptr<CDonutMesh>> m_donuts;
  std::map<std::pair<uint32_t, uint32_t>, float> m_crossFade;
  std::string m_crossFadePath;
  std::vector<SVisTeamColor> m_teamColors;
  uint32_t m_teamColorCount = 0;
  uint32_t m_digitColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::string m_workerTools[10][4];
  std::unique_ptr<CVisAttachedFigures> m_attachedFigures;
  std::unique_ptr<CVisAttachmentAnimationSets> m_attachmentSets;
  CUIFontManager* m_fonts = nullptr;
  CVisMain* m_visMain = nullptr;
  IVisWorld* m_world = nullptr;
  CLogCmdSender* m_sender = nullptr;
  std::map<SGdEntityRef, CDrwNode*, SVisEntityRefLess> m_registry;
  // The registry backwards, for lookups only (never iterated).
  std::unordered_map<const CDrwNode*, SGdEntityRef> m_refOfVisual;
  struct SNamedEffect {
    std::string file;
    CVisFxNode* node;
  };
  std::map<std::string, std::vector<SNamedEffect>> m_namedEffects;
  std::map<int32_t, std::unique_ptr<CDspTexture>> m_decals;
  // Keyed by registration number, so the sweep deletes in the same order
  // every run (addresses differ from run to run).
  struct STimedFxNode {
    CVisFxNode* node;
    uint8_t keep;
  };
  std::map<uint64_t, STimedFxNode> m_timedNodes;
  // The registration number of each timed node, for lookups only (never
  // iterated): asking about a node never reads it, which may be gone.
  std::unordered_map<const CVisFxNode*, uint64_t> m_timedNumbers;
  uint64_t m_nextTimedNumber = 1;

  TextureLoader m_textureLoader;
  std::unique_ptr<CDspMaterial> m_healthBarMaterial;
  std::unique_ptr<CUIBatchRenderer> m_textBatch;
  EffectStarter m_effectStarter;
  mutable uint32_t m_loggedNoVisMain = 0;
};
