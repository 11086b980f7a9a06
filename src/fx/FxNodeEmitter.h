#pragma once
// The particle kinds of effect nodes: an emitter and a satellite swarm, each
// driving its particle system from the effect's tracks and clock.

#include <cstdint>
#include <string>

#include "base/GeoTransform.h"
#include "fx/FxNode.h"
#include "fx/PtlEmitterNode.h"

// The tile grid of a particle texture atlas, shared by both kinds.
struct SFxParticleTiles {
  uint32_t count = 8;  // tiles per side
  float size = 0.125f;
  // The first tile offset of a tile number.
  void Offset(float shape, float& u, float& v) const;
  // "Particle Texture Division": 2^k tiles per side, k clamped to 0-31.
  void SetDivision(float value);
};

class CFxNodeEmitter : public CFxNode, public CPtlEmitterNode {
 public:
  CFxNodeEmitter(SFxContext* context, int32_t particleCount, const std::string& resource, IDrwRenderScene* scene,
                 CDrwNodeLink* link);
  CFxNodeEmitter(const CFxNodeEmitter& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void SetParameter(const SFxStaticParameter& parameter) override;
  void GetParameter(SFxStaticParameter& parameter) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

  const SFxParticleTiles& GetTiles() const { return m_tiles; }
  const CGeoTransform& GetPendingLocal() const { return m_pendingLocal; }

 private:
  SFxParticleTiles m_tiles;
  CGeoTransform m_pendingLocal;
};

class CFxNodeSatellite : public CFxNode, public CPtlSatelliteNode {
 public:
  CFxNodeSatellite(SFxContext* context, int32_t particleCount, const std::string& resource, IDrwRenderScene* scene,
                   CDrwNodeLink* link);
  CFxNodeSatellite(const CFxNodeSatellite& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  // Every float value, handled or not, ends with the satellite applying a
  // pending change.
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

  const SFxParticleTiles& GetTiles() const { return m_tiles; }
  const CGeoTransform& GetPendingLocal() const { return m_pendingLocal; }

 private:
  SFxParticleTiles m_tiles;
  CGeoTransform m_pendingLocal;
};
