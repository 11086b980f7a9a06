#pragma once
// What the map-editing view shows of entities that are only rules of a map:
// portal points as the dummy portal mesh; defence and no-build areas and
// script zones as a white wire ball or box of their extent with a red marker
// ball above, which is what a ray picks; atmosphere and music zones as a
// green or half-transparent magenta wire shape, drawn only while the sound
// layer's debug switch is on (and always pickable by their box). All follow
// their entity's position and shape every frame.

#include <cstdint>
#include <memory>

#include "base/GeoBox.h"
#include "base/GeoSphere.h"
#include "base/GeoVector3.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/drw/DrwMeshNode.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "vis/node/VisMeshUses.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/base/VisRoomScene.h"

class CDspQuadMesh;
class CGdEntityAreaDefense;
class CGdEntityAreaNoBuild;
class CGdEntityAtmoZone;
class CGdEntityMusicZone;
class CGdEntityScriptZone;
class CGdEntityZone;
class CGdPortalPoint;
class CSphereMesh;

// The wire box of a zone's rectangle relative to the zone's place: centred
// in x and z whatever the corners' absolute coordinates, heights kept.
void VisZoneRectangle(const CGeoBox& box, float lo[3], float hi[3]);

class CVisEditorVisualisationNode : public CVisNotificationNode, public CGdEntityPositionedListener {
 public:
  static constexpr const char* kListenerTag = "CVisEditorVisualisationNode::CVisEditorVisualisationNode";
  static constexpr float kMarkerOpacity = 0.5f;
  // Drawn with the translucent objects.
  static constexpr uint32_t kMarkerPriority = 5120;

  CVisEditorVisualisationNode(IDrwRenderScene* context, CGdEntityPositioned* entity, const float colour[3]);
  ~CVisEditorVisualisationNode() override;

  // Only the marker's pick ball answers, never the shape.
  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  bool Update(CDspView* view) override;
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;

  // The three words are kept and never read again.
  void CreateSphereShape(const float words[3], float radius);
  void CreateRectangleShape(const CGeoVector3& corner0, const CGeoVector3& corner1);

  bool IsSphere() const { return m_sphereShape != 0; }
  CSphereMesh* GetSphereMesh() const { return m_sphere.get(); }
  CDspQuadMesh* GetRectangleMesh() const { return m_rectangle.get(); }
  CDspSingleColorMaterial* GetShapeMaterial() const { return m_shapeMaterial.get(); }
  const CDspSingleColorMaterial& GetMarkerMaterial() const { return m_markerMaterial; }
  CDrwMeshNode* GetMarker() const { return m_marker; }
  const CGeoSphere& GetPickSphere() const { return m_pick; }
  const CGeoBox& GetEditorBox() const { return m_editorBox; }

 protected:
  CGdEntityPositioned* Positioned() const { return m_positioned; }
  // The ball's new radius (a rectangle shape ignores it).
  void SetShapeRadius(float radius);

 private:
  void AttachShape(CDspMesh* mesh);

  CGdEntityPositioned* m_positioned;
  uint32_t m_sphereShape = 0;
  float m_radius = 0.0f;
  float m_colour[3];
  CGeoBox m_editorBox{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  CGeoVector3 m_corners[2];
  float m_areaWords[3] = {0, 0, 0};
  std::unique_ptr<CDspQuadMesh> m_rectangle;
  std::unique_ptr<CSphereMesh> m_sphere;
  std::unique_ptr<CDspSingleColorMaterial> m_shapeMaterial;
  CDrwMeshNode* m_marker = nullptr;
  std::unique_ptr<CSphereMesh> m_markerMesh;
  CDspSingleColorMaterial m_markerMaterial;
  CGeoSphere m_pick;
  uint32_t m_inTree = 0;
};

class CVisEditorDefenseArea final : public CVisEditorVisualisationNode {
 public:
  CVisEditorDefenseArea(IDrwRenderScene* context, CGdEntityAreaDefense* area);
  // The ball follows the area's radius.
  bool Update(CDspView* view) override;
};

class CVisEditorNoBuildArea final : public CVisEditorVisualisationNode {
 public:
  CVisEditorNoBuildArea(IDrwRenderScene* context, CGdEntityAreaNoBuild* area);
  bool Update(CDspView* view) override;
};

class CVisEditorScriptZone final : public CVisEditorVisualisationNode {
 public:
  CVisEditorScriptZone(IDrwRenderScene* context, CGdEntityScriptZone* zone);
  // A circular zone's ball follows its radius, a rectangular zone's box its
  // rectangle.
  bool Update(CDspView* view) override;
};

class CVisEditorPortalPoint final : public CVisNotificationNode, public CGdEntityPositionedListener {
 public:
  static constexpr const char* kListenerTag = "CVisEditorPortalPoint::CVisEditorPortalPoint";
  static constexpr const char* kMeshFile = "./base/gfx/dummy_mesh_portal.drs";

  CVisEditorPortalPoint(IDrwRenderScene* context, CGdPortalPoint* point);
  ~CVisEditorPortalPoint() override;

  void AttachListener() override;
  void DetachListener() override;
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  bool IsListening() const { return m_listening != 0; }

 private:
  CGdPortalPoint* m_point;
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};
  uint32_t m_listening = 0;
};

class CVisSoundDebugNode final : public CVisNotificationNode, public CGdEntityPositionedListener {
 public:
  static constexpr const char* kListenerTag = "CVisSoundDebugNode::CVisSoundDebugNode";

  // Draws its mesh only while the sound layer's debug switch is on.
  class CVisSoundDebugHideNode final : public CDrwMeshNode {
   public:
    using CDrwMeshNode::CDrwMeshNode;
    void Render(CDrwRenderList& list, float farDepth) override;
  };

  CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityAtmoZone* zone);
  CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityMusicZone* zone);
  ~CVisSoundDebugNode() override;

  // Against the pick box.
  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  bool Update(CDspView* view) override;
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;

  CSphereMesh* CreateSphereMesh(float radius);
  CDspQuadMesh* CreateBoxMesh(const float corner0[3], const float corner1[3]);

  CSphereMesh* GetSphereMesh() const { return m_sphere.get(); }
  CDspQuadMesh* GetRectangleMesh() const { return m_rectangle.get(); }
  const CDspSingleColorMaterial& GetMaterial() const { return *m_material; }
  const CGeoBox& GetPickBox() const { return m_pickBox; }

 private:
  CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityZone* zone, CGdEntityAtmoZone* atmo,
                     CGdEntityMusicZone* music);
  CGdEntityZone* Zone() const;
  void MoveInTree();

  std::unique_ptr<CDspQuadMesh> m_rectangle;
  std::unique_ptr<CSphereMesh> m_sphere;
  CGdEntityAtmoZone* m_atmo = nullptr;
  CGdEntityMusicZone* m_music = nullptr;
  CGeoBox m_pickBox{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  float m_radius = 0.0f;
  std::unique_ptr<CDspSingleColorMaterial> m_material;
};
