#pragma once
// The vegetation manager of one world view: one shared resource per tree file,
// counted by its draw nodes; the tree runtime's context (camera, switches,
// generator, last error); the wind; and per composite texture a batch of
// camera-facing billboard quads that the tree instances refill every frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspIndices;
class CDspTexture;
class CFastRandom;
class CPlnBillboardVertices;
class CPlnResource;
class CPlnResourceST;
class CPlnWind;
class CTreeRTContext;
struct SPlnWindParameters;

// One corner of a billboard quad as the billboard vertex format lays it out.
struct SPlnBillboardVertex {
  float position[3];
  uint32_t diffuse;  // blue, green, red, alpha in memory order
  float tex[2];
};
static_assert(sizeof(SPlnBillboardVertex) == 24);

class CPlnMain {
 public:
  static constexpr uint32_t kInitialQuads = 100;
  static constexpr uint32_t kBillboardFormat = 0x28001;

  struct SBatch {
    std::string name;
    CDspTexture* texture = nullptr;
    std::unique_ptr<CPlnBillboardVertices> vertices;
    uint32_t capacity = kInitialQuads;
    uint32_t quadCount = 0;
    bool overflow = false;
    uint8_t* write = nullptr;
  };

  // The display objects (white texture, quad indices) are made when a display
  // is there; without one the manager still serves resources and batches
  // hold nothing.
  CPlnMain();
  virtual ~CPlnMain();
  CPlnMain(const CPlnMain&) = delete;
  CPlnMain& operator=(const CPlnMain&) = delete;

  // The resource of a tree file; the first request's seed is the one used.
  virtual CPlnResource* AcquireResource(const std::string& name, int seed) = 0;
  // One reference less; the last one deletes the resource. Unknown ones are ignored.
  virtual void ReleaseResource(CPlnResource* resource) = 0;
  // The wind over the visual main's record, drawing from its generator; both
  // outlive the wind.
  virtual std::unique_ptr<CPlnWind> CreateWind(const SPlnWindParameters& parameters, CFastRandom& random);
  virtual void UpdateResources(const CGeoVector3& camera) = 0;

  // Once a frame, with the camera position: the resources, then every batch
  // made ready for refilling (grown by half after an overflow).
  void BeginFrame(const CGeoVector3& camera);
  // The composite texture of that name, loaded once (null when it cannot be),
  // and its batch.
  CDspTexture* RegisterBillboardTexture(const std::string& name);
  // One quad into the named batch, its corners moved by `position`.
  void AddBillboard(const std::string& batch, const float position[3], const SPlnBillboardVertex quad[4]);

  const std::vector<SBatch>& GetBatches() const { return m_batches; }
  uint32_t GetMaxQuads() const { return m_maxQuads; }
  CDspIndices* GetBillboardIndices() const { return m_indices.get(); }
  // No pass of the plants draws the batches; a billboard pass would bind these.
  CDspGeneratedPixelShader* GetBillboardPixelProgram() const { return m_billboardPs.get(); }
  CDspGeneratedVertexShader* GetBillboardVertexProgram() const { return m_billboardVs.get(); }

 private:
  void RebuildBillboardIndices();
  static void LockBatch(SBatch& batch);

  uint32_t m_maxQuads = kInitialQuads;
  std::unique_ptr<CDspIndices> m_indices;
  std::unique_ptr<CDspTexture> m_white;
  std::unique_ptr<CDspGeneratedPixelShader> m_billboardPs;
  std::unique_ptr<CDspGeneratedVertexShader> m_billboardVs;
  struct STextureEntry {
    std::unique_ptr<CDspTexture> texture;
    std::string name;
  };
  std::vector<STextureEntry> m_textures;
  std::vector<SBatch> m_batches;
  std::map<std::string, size_t> m_batchByName;
};

class CPlnMainST final : public CPlnMain {
 public:
  // `clockRandom` gives the "time" of the tree runtime's clock seed; without
  // one the generator handed to `CreateWind` is used.
  explicit CPlnMainST(CFastRandom* clockRandom = nullptr);
  ~CPlnMainST() override;

  CPlnResource* AcquireResource(const std::string& name, int seed) override;
  void ReleaseResource(CPlnResource* resource) override;
  std::unique_ptr<CPlnWind> CreateWind(const SPlnWindParameters& parameters, CFastRandom& random) override;
  void UpdateResources(const CGeoVector3& camera) override;

  CTreeRTContext& TreeContext() { return *m_context; }
  size_t GetResourceCount() const { return m_resources.size(); }
  // The references held on the named resource, 0 when there is none.
  int GetReferenceCount(const std::string& name) const;

 private:
  struct SEntry {
    int seed = 0;
    int references = 0;
    std::unique_ptr<CPlnResourceST> resource;
  };
  CFastRandom* m_clockRandom;
  // Every tree is made in the context and goes before it.
  std::unique_ptr<CTreeRTContext> m_context;
  std::map<std::string, SEntry> m_resources;
};
