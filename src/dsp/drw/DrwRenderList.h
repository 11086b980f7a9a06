#pragma once
// The draws of one view and pass, rebuilt every frame: `Begin` empties the
// list, the scene offers its roots with `AddNode`, `Finish` expands the node
// trees into entries, prepares one draw-parameter record per entry (lights,
// fog of war, fade), lets every node add its draw items through `AddMesh`,
// sorts them by priority, material and depth and builds a table of bucket
// starts. The render passes then submit ranges of priorities as often as
// they like until the next `Begin`. The arrays keep their storage between
// frames.

#include <cstdint>
#include <vector>

#include "base/BaseArray.h"
#include "base/GeoBox.h"
#include "base/GeoVector3.h"
#include "dsp/DspDrawParams.h"

class CDrwNode;
class CDspMaterial;
class CDspMaterialDynamicData;
class CDspMesh;
class CDspTexture;
class CDspView;
class IDrwRenderScene;

struct SDrwRenderEntry {
  CDrwNode* node = nullptr;  // null: no draw for this entry, its children may have some
  uint32_t flags = 0;
  uint32_t passMask = 0;
  CGeoBox box;                   // the node's drawn extent
  CGeoVector3 centreFromCamera;  // centre of the box minus the camera
  float farDepth = 0.0f;
  uint32_t paramIndex = 0;
  int32_t parent = -1;  // -1 for an offered root
  uint32_t visibility = 255;
};

struct SDrwRenderItem {
  uint32_t paramIndex = 0;
  CDrwNode* node = nullptr;
  const SDspBonePalette* palette = nullptr;
  uint32_t pass = 0;
  CDspMaterial* material = nullptr;
  CDspMaterialDynamicData* data = nullptr;
  CDspMesh* mesh = nullptr;
};

struct SDrwRenderKey {
  uint16_t type = 0;
  uint16_t priority = 0;
  float depth = 0.0f;
  uint32_t item = 0;
  uint32_t classMask = 0;
};
static_assert(sizeof(SDrwRenderKey) == 16);

// Draw records sit on their own 64-byte lines.
struct alignas(64) SDrwParamsSlot {
  SDspDrawParams params;
};

class CDrwRenderList {
 public:
  // Priorities from here on sort farthest first.
  static constexpr uint32_t kPriorityBackToFront = 0x1400;
  // Below this, translucent draws move among the blended ones.
  static constexpr uint32_t kPriorityOpaqueEnd = 0x0C00;
  static constexpr uint32_t kBucketTableSize = 37;

  enum EState : uint32_t { kConstructed = 0, kBegun = 1, kSorted = 2 };

  struct SStatistics {
    uint32_t nodesOffered = 0;
    uint32_t drawParams = 0;
    uint32_t items = 0;
    uint32_t keys = 0;
  };

  explicit CDrwRenderList(CDspView* view);
  ~CDrwRenderList();
  CDrwRenderList(const CDrwRenderList&) = delete;
  CDrwRenderList& operator=(const CDrwRenderList&) = delete;

  void SetView(CDspView* view) { m_view = view; }
  CDspView* GetView() const { return m_view; }

  void Begin(IDrwRenderScene* scene, uint32_t passMask);
  // Always true.
  bool AddNode(CDrwNode* node);
  void Finish(float fadeDistance);
  // From `CDrwNode::Render` during `Finish`; `farDepth` is not used.
  void AddMesh(CDrwNode* node, CDspMesh* mesh, CDspMaterial* material, CDspMaterialDynamicData* data,
               float farDepth, const SDspBonePalette* palette);

  // Submissions draw nothing before `Finish`.
  void RenderAll();
  // Keys of priorities [first, end) (by whole 256-blocks) sharing a bit with
  // `classMask`; a mask of exactly 0x80 draws in the normals pass.
  void RenderRange(uint32_t classMask, uint32_t first, uint32_t end);
  // The same, only keys nearer than `maxDepth` (0: the farthest far depth).
  void RenderRangeNear(uint32_t classMask, uint32_t first, uint32_t end, float maxDepth);
  // The same near keys, only those whose drawn box may lie behind a key of
  // `occluderMask` in priorities [occluderFirst, occluderEnd) (their screen
  // rectangles meet and the occluder's nearest point is nearer than the key's
  // farthest): a pass that draws only behind what is already drawn leaves
  // the same pixels without the rest.
  void RenderRangeNearBehind(uint32_t classMask, uint32_t first, uint32_t end, float maxDepth, uint32_t occluderMask,
                             uint32_t occluderFirst, uint32_t occluderEnd);
  // Hands the shadow map to the receiving records (those marked by their
  // shadow matrix's first element).
  void SetShadowMap(CDspTexture* shadowMap, const float matrix[16]);

  SStatistics GetStatistics() const;
  const float* GetReflectionPlane() const { return m_reflectionPlane; }
  // Keeps the plane when it is nearer than the stored one.
  void OfferReflectionPlane(float distance, const float plane[4]);
  float GetNearestNearDepth() const { return m_nearestNear; }
  float GetFarthestFarDepth() const { return m_farthestFar; }
  uint32_t GetBucketBits() const { return m_bucketBits; }
  void SetPointLightSwitch(bool on) { m_pointLights = on; }
  void SetTerrainShadowSwitch(bool on) { m_terrainShadowOff = on; }
  IDrwRenderScene* GetScene() const { return m_scene; }
  uint32_t GetState() const { return m_state; }
  uint32_t GetPassMask() const { return m_passMask; }

  // For tests and tools: the prepared frame.
  const CBaseArray<SDrwRenderEntry>& GetEntries() const { return m_entries; }
  const CBaseArray<SDrwRenderKey>& GetKeys() const { return m_keys; }
  const CBaseArray<SDrwRenderItem>& GetItems() const { return m_items; }
  const SDspDrawParams& GetDrawParams(uint32_t i) const { return m_params[i].params; }
  uint32_t GetBucketStart(uint32_t k) const;

 private:
  // The node being collected: its record, the camera in its local space and
  // its depth range.
  struct SCurrent {
    uint32_t paramIndex = 0;
    CGeoVector3 camera;
    CGeoVector3 direction;
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
  };

  uint32_t NewDrawParams();
  void ApplyFogOfWar();
  void Expand();
  void ExpandChildren(const CDrwNode& node, int32_t parent);
  void PrepareDrawParams(float fadeDistance);
  void ApplyPointLights(SDspDrawParams& params, const CGeoBox& box);
  // False for entries without a node, with their own setup or sharing a record.
  bool IsLitHere(const SDrwRenderEntry& e) const;
  void ApplyTerrainLighting();
  void ApplyLightSets();
  void Collect();
  void Sort();
  void FillBuckets();
  void DrawKey(const SDrwRenderKey& key, bool normalsPass);
  // A node's screen rectangle in clip x, y over w and its depth range (z over
  // w); the whole screen and all depths when the box is not known or reaches
  // behind the eye.
  struct SScreenBox {
    float x0, y0, x1, y1, z0, z1;
  };
  SScreenBox ScreenBoxOf(const CDrwNode& node) const;
  void SubmitRange(uint32_t classMask, uint32_t first, uint32_t end, bool nearOnly, float maxDepth,
                   const std::vector<SScreenBox>* occluders = nullptr);
  // The bucket-table index of a priority, clamped to the table.
  uint32_t TableIndex(uint32_t priority);
  bool IsShadowOrDepthPass() const { return m_passMask == 2 || m_passMask == 64; }

  CBaseArray<SDrwRenderEntry> m_entries;
  CBaseArray<SDrwParamsSlot> m_params;
  uint32_t m_paramCount = 0;  // records in use; the rest wait for reuse
  CBaseArray<SDrwRenderItem> m_items;
  CBaseArray<SDrwRenderKey> m_keys;
  CDspView* m_view;
  IDrwRenderScene* m_scene = nullptr;
  std::vector<CDrwNode*> m_lightQuery;
  std::vector<SScreenBox> m_occluders;
  uint32_t m_passMask = 0;
  float m_reflectionDistance;
  float m_reflectionPlane[4] = {0, 0, 0, 0};
  float m_nearestNear;
  float m_farthestFar;
  uint32_t m_nodesOffered = 0;
  uint32_t m_bucketBits = 0;
  uint32_t m_state = kConstructed;
  bool m_pointLights = true;
  bool m_terrainShadowOff = false;
  bool m_reportedPriority = false;
  uint32_t m_buckets[kBucketTableSize] = {};
  SCurrent m_current;
};
