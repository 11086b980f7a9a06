/*
 * Splits a tree into a shared block, a small record of its own and a pointer to the context, so
 * that a master and its instances work on one set of models and geometry. A tree is filled by
 * LoadTree, adjusted by the setters, then computed; the Get methods hand the results out, partly
 * through the plain structs declared first. Those structs carry raw pointers and free nothing.
 * Position and level sit in the tree's own record, so changing them leaves the shared block alone.
 */
#pragma once
// The runtime object of one tree model: loads a tree file, computes the
// geometry once, and serves the drawing side (level of detail, geometry per
// level, textures, box, collision shapes, materials, wind). Instances share
// every computed object with their master and differ in position and level.
// Errors are reported as the context's last-error text, never thrown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pln/TreeRT/FrondEngine.h"
#include "pln/TreeRT/LeafCardGeometry.h"
#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeModel.h"
#include "pln/TreeRT/TreeRTContext.h"
#include "pln/TreeRT/TreeRecords.h"
#include "pln/TreeRT/WindState.h"

// A view, not a container: copying it copies pointers, and the arrays must outlive every copy.
// strips is an array of arrays, and strips[i][k] is a 16-bit value, so no vertex number above
// 65535 fits.
struct SGeometryStrips {
  int16_t lodLevel = -1;
  int16_t stripCount = 0;
  const uint16_t* stripLengths = nullptr;
  const uint16_t* const* strips = nullptr;
  int vertexCount = 0;
  const uint32_t* colors = nullptr;
  const float* normals = nullptr;
  const float* tangents = nullptr;
  const float* binormals = nullptr;
  const float* positions = nullptr;
  const float* texCoords = nullptr;
  const float* shadowTexCoords = nullptr;
  const float* windWeights = nullptr;
  const uint8_t* windMatrixIndices = nullptr;
  float alphaTest = 84.0f;
};

struct STreeBillboard {
  bool visible = false;
  const float* texCoords = nullptr;
  const float* corners = nullptr;
  float alphaTest = 255.0f;
};

struct STreeGeometry {
  SGeometryStrips branches;
  SGeometryStrips fronds;
  SLeafGeometry leaves0;
  SLeafGeometry leaves1;
  STreeBillboard billboard0;
  STreeBillboard billboard1;
  STreeBillboard horizontalBillboard;
};

// The vectors own their lists of pointers but not the characters pointed to; copy a name that must
// outlive its source.
struct STreeTextures {
  const char* branchTexture = nullptr;
  std::vector<const char*> leafTextures;
  std::vector<const char*> frondTextures;
  const char* compositeTexture = nullptr;
  const char* shadowTexture = nullptr;
};

// Starts as a unit cube, not as an empty box. Code that grows it by minimum and maximum must
// overwrite these values first, or the cube stays included.
struct STreeBox {
  float min[3] = {0, 0, 0};
  float max[3] = {1, 1, 1};
  float size = 1.0f;
};

// The defaults describe level 0 alone at alpha 84. A level2 of -1 is no index, so test it before
// using it as one.
struct SLodFade {
  int level1 = 0;
  float alpha1 = 84.0f;
  int level2 = -1;
  float alpha2 = 255.0f;
};

class CTreeFileReader;

class CTreeRT {
 public:
  // Each value is one bit, so kinds combine with |: kBranches | kLeaves gives 5. A further kind
  // needs an unused bit, the next being 64.
  enum EGeometryFlags { kBranches = 1, kFronds = 2, kLeaves = 4, kBillboards = 8, kSimpleBillboard = 16,
                        kOne360Image = 32 };

  explicit CTreeRT(CTreeRTContext& context);
  ~CTreeRT();
  CTreeRT(const CTreeRT&) = delete;
  CTreeRT& operator=(const CTreeRT&) = delete;

  bool LoadTree(const uint8_t* data, size_t size);
  void SetTreeSize(float size, float variance);
  void SetBranchLightingMethod(int method);
  void SetLeafLightingMethod(int method);
  void SetFrondLightingMethod(int method);
  void SetBranchWindMethod(int method);
  void SetFrondWindMethod(int method);
  void SetLeafWindMethod(int method);
  void SetNumLeafRockingGroups(int count);
  void SetLodDistances(float nearDistance, float farDistance);
  void EnableLeafRocking(bool enable);
  bool Compute(const float* transform, int seed, bool mergeStrips);
  CTreeRT* MakeInstance();
  void DeleteBranchGeometry();
  void DeleteFrondGeometry();

  static void SetCamera(CTreeRTContext& context, const float* position, const float* direction);
  static void SetFadeToBillboard(CTreeRTContext& context, bool on) { context.fadeToBillboard = on; }
  static void SetInvertTextureT(CTreeRTContext& context, bool on) { context.invertTextureT = on; }
  static void NotifyAllTreesOfEvent(CTreeRTContext& context, int event);
  // Static and given no context, so it cannot reach a tree's transition settings; the caller
  // passes them in.
  static SLodFade ComputeLodFade(float v, int n, float band, float shift, float exponent, float minAlpha);

  void ComputeLodLevel();
  void SetLodLevel(float level);
  float GetLodLevel() const;
  int16_t GetDiscreteBranchLod(float level = -1.0f) const;
  int16_t GetDiscreteFrondLod(float level = -1.0f) const;
  int16_t GetDiscreteLeafLod(float level = -1.0f) const;
  uint16_t GetBranchLodCount() const;
  uint16_t GetFrondLodCount() const;
  uint16_t GetLeafLodCount() const;
  const float* GetLeafLodSizeAdjustments();
  void SetTreePosition(float x, float y, float z);
  const float* GetTreePosition() const;

  void GetGeometry(STreeGeometry& geometry, int flags, int branchLod = -1, int frondLod = -1, int leafLod = -1);
  void GetTextures(STreeTextures& textures);
  void GetBoundingBox(float* box) const;
  const float* GetLeafBillboardTable(uint32_t& count);
  int GetCollisionObjectCount() const;
  // Despite the [3], both arrays arrive as plain pointers, so the compiler does not reject a
  // shorter one.
  void GetCollisionObject(int index, uint32_t& kind, float position[3], float dimensions[3]);
  const float* GetBranchMaterial() const;
  const float* GetLeafMaterial() const;
  const float* GetFrondMaterial() const;
  void ComputeLeafStaticLighting();
  // The text belongs to the context, so a later message from another tree replaces it, even behind
  // a reference already returned. Copy it to keep it.
  const std::string& GetLastErrorText() const { return m_context->GetLastErrorText(); }
  CTreeRTContext& Context() const { return *m_context; }

  // An empty text comes back as null. Otherwise the pointer leads into the shared string and holds
  // only while that string is unchanged and some tree keeps the block.
  const char* GetUserText() const { return m_shared->userText.empty() ? nullptr : m_shared->userText.c_str(); }
  // Dereferences without a test, as Fronds() and Wind() do, so the object must exist. The
  // accessors that return pointers give null instead.
  const CTreeModel& Model() const { return *m_shared->model; }
  const CStripGeometry* BranchGeometry() const { return m_shared->branches.get(); }
  const CStripGeometry* FrondGeometry() const { return m_shared->frondGeometry.get(); }
  const CFrondEngine& Fronds() const { return *m_shared->fronds; }
  const CWindState& Wind() const { return *m_shared->wind; }
  const CTextureCoordSet* TextureCoords() const { return m_shared->texCoords.get(); }
  const CShadowProjection* ShadowProjection() const { return m_shared->shadow.get(); }
  int GetLodTransitionKind() const { return m_shared->transitionKind; }
  float GetLodTransitionShift() const { return m_shared->transitionShift; }
  int GetWindLevel() const { return m_shared->windLevel; }

 private:
  // Lets the reader reach the private shared block directly, past the public setters.
  friend class CTreeFileReader;
  // Everything a master owns and its instances share.
  struct SShared {
    explicit SShared(CTreeRTContext& context);
    ~SShared();
    // Members are destroyed in reverse order, so frondGeometry goes before fronds, and model and
    // wind go last. Keep this in mind when one object refers to another.
    std::unique_ptr<CWindState> wind;
    std::unique_ptr<CTreeModel> model;
    std::unique_ptr<CStripGeometry> branches;
    std::unique_ptr<CLeafCardGeometry> leafCards;
    std::unique_ptr<CLightingSettings> lighting;
    SBillboardCorners billboard;
    int transitionKind = 1;
    float transitionBand = 0.07f;
    float transitionExponent = 0.7f;
    float leafSizeIncrease = 0.5f;
    float transitionShift = 0.0f;
    std::vector<float> leafSizeAdjustments;
    // Plain pointers that own nothing; an entry must not be followed once its tree is gone.
    std::vector<CTreeRT*> instances;
    int firstFrondLevel = -1;
    STreeBox box;
    uint8_t minAlpha = 84;
    // One flag for the master and all its instances, since it lives in the shared block.
    bool computed = false;
    int windLevel = -1;
    std::unique_ptr<CTextureCoordSet> texCoords;
    std::unique_ptr<CShadowProjection> shadow;
    std::unique_ptr<std::vector<SCollisionObject>> collision;
    std::unique_ptr<CFrondEngine> fronds;
    std::unique_ptr<CStripGeometry> frondGeometry;
    uint16_t frondLodCount = 0;
    uint16_t deletedBranchLodCount = 0;
    std::string userText;
    bool billboards360 = false;
    bool horizontalBillboard = false;
    float horizontalCorners[12] = {};
  };
  struct SInstance {
    // Does not keep the master alive. The shared block can outlast the master while an instance
    // still holds it.
    CTreeRT* master = nullptr;
    float position[3] = {0, 0, 0};
    float lodLevel = 1.0f;
  };
  // Private, so ordinary callers get instances through MakeInstance.
  CTreeRT(CTreeRT* source);
  void StoreError(const char* what);
  // A setting refused (with its message) once the tree is computed.
  template <class Fn>
  void SetBeforeCompute(const char* label, const char* name, Fn&& fn);
  bool HasBillboardImages() const;
  int LeafLevelsForFade() const;
  void FinishLoad();

  CTreeRTContext* m_context;
  // The last tree to let go frees the block. A const method can still change it, because const
  // covers this pointer and not what it points to.
  std::shared_ptr<SShared> m_shared;
  std::unique_ptr<SInstance> m_instance;
};
