#pragma once
// Draw nodes that put a particle system into the scene graph: each owns its
// particle material, holds a use of the shared particle mesh, adds the mesh
// with its material to the render list and gives the scene a box to cull.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/drw/DrwNode.h"

class CPtlEmitter;
class CPtlMesh;
class CPtlSatellite;
class CPtlParticleSystem;

// Flags, passes and render class of particle nodes.
void PtlSetupParticleNode(CDrwNode& node, uint32_t flags);
// Draws the system's 2 x count triangles of the shared mesh, or the whole
// mesh when that is no fewer; a count of 0 or below draws nothing.
void PtlAddParticles(CDrwNode& node, CDrwRenderList& list, CPtlMesh* mesh, CPtlParticleSystem& system,
                     float farDepth);

class CPtlEmitterNode : public CDrwNode {
 public:
  static constexpr uint32_t kSortBias = 16;

  // The integer has the place of the satellite node's count; the emitter's
  // own count comes from its settings.
  CPtlEmitterNode(int32_t unused, const std::string& texture, IDrwRenderScene* context, CDrwNodeLink* link);
  CPtlEmitterNode(const CPtlEmitterNode& source, IDrwRenderScene* context);
  ~CPtlEmitterNode() override;

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // The emitter's local box through the world transform.
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CPtlEmitter& GetEmitter() const { return *m_emitter; }
  CPtlMesh* GetMesh() const { return m_mesh; }

 private:
  CPtlMesh* m_mesh;
  std::unique_ptr<CPtlEmitter> m_emitter;
};

class CPtlSatelliteNode : public CDrwNode {
 public:
  CPtlSatelliteNode(int32_t particleCount, const std::string& texture, IDrwRenderScene* context, CDrwNodeLink* link);
  CPtlSatelliteNode(const CPtlSatelliteNode& source, IDrwRenderScene* context);
  ~CPtlSatelliteNode() override;

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // A cube of radius + start size around the node.
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CPtlSatellite& GetSatellite() const { return *m_satellite; }
  CPtlMesh* GetMesh() const { return m_mesh; }

 private:
  CPtlMesh* m_mesh;
  std::unique_ptr<CPtlSatellite> m_satellite;
};
