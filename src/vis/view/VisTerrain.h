#pragma once
// The terrain view: the visual twin of the world's terrain. It owns the
// display's terrain main, built from the world's height field and texture
// types, finds the 32 textures the map names below the data roots, passes
// terrain edits and setting changes on, and draws the terrain in the frame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "gd/world/GdWorldListener.h"

class CGeoCamera;
class CDspTexture;
class CDspView;
class CGdWorld;
class CGeoRay;
class CTrnDisplayAdapter;
class CTrnMain;
class CVisGrass;
class CVisScene;
struct STrnPointLight;
struct STrnRayHit;

// The search of one texture: with "gfx" in the path the path itself with
// each extension, else root + "/gfx/terrain/" + path + extension for the
// roots "base", "addon1", "addon2", "mod" in order; the first that exists.
// Empty when none does; `tried` gets every candidate tested.
std::string VisFindTerrainTexture(const std::string& path, std::vector<std::string>* tried = nullptr);

// The light map's lights: the point lights of the scene's light list whose
// reach the camera sees, at most 390, each at the centre of its box.
void VisCollectTerrainLights(CVisScene& scene, const CGeoCamera& camera, std::vector<STrnPointLight>& out);

class CVisTerrain : public CGdWorldListener, public CConfigListener {
 public:
  static constexpr uint32_t kSlots = 32;
  static constexpr float kFarDistance = 800.0f;
  static constexpr const char* kTransitionTexture = "smooth_transition.dds";

  // Null world: a view without terrain (no game). The terrain draws when a
  // display main exists at construction; without one it is built undrawn.
  CVisTerrain(CGdWorld* world, CVisScene* scene, bool grass);
  ~CVisTerrain() override;
  CVisTerrain(const CVisTerrain&) = delete;
  CVisTerrain& operator=(const CVisTerrain&) = delete;

  // The texture each slot loaded (a missing one shows the slot before it).
  const std::string& GetSlotTexture(uint32_t slot) const { return m_slots.at(slot); }
  float GetNearSectorDistance() const { return m_nearSectorDistance; }
  // Null without a world.
  CTrnMain* GetTerrainMain() const { return m_terrain.get(); }
  // The drawing terrain display (lighting, depth row and point lights go
  // through it); null without a display main.
  CTrnDisplayAdapter* GetDisplayAdapter() const;
  STrnRayHit IntersectRay(const CGeoRay& ray) const;
  void ResetSectors();

  // One frame's terrain for the view, inside a frame: the sectors its camera
  // sees, the light map with the scene's point lights, then the colour pass
  // inside the view's colour scene.
  void DrawFrame(CDspView& view);

  void OnTextureChanged(CGdWorld* world, uint32_t index) override;
  void OnRegionChanged(CGdWorld* world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t typesChanged) override;
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;

  // 0 solid, 1 wireframe, 2 both: the terrain's pass mode.
  void SetDisplayMode(uint32_t mode);
  uint32_t GetDisplayMode() const { return m_displayMode; }
  // On: the grass view is made when missing (with a drawing terrain) and
  // shown; off: hidden.
  void SetGrassFlag(bool on);
  // Null without grass.
  CVisGrass* GetGrass() const { return m_grassView.get(); }
  void SetAnisotropy(uint32_t value);
  void SetTransition(bool on);
  bool GetTransition() const { return m_transition != 0; }

 private:
  void ResolveSlot(uint32_t slot);
  // A one-colour sky cube for frames whose lighting brings no sky of its
  // own: the single-pass terrain draws only with a sky to fog towards.
  CDspTexture* StandInSky();

  CGdWorld* m_world;
  CVisScene* m_scene;
  std::unique_ptr<CTrnMain> m_terrain;
  // A node of the scene over the terrain main: goes first.
  std::unique_ptr<CVisGrass> m_grassView;
  std::unique_ptr<CDspTexture> m_standInSky;
  std::array<std::string, kSlots> m_slots;
  std::array<uint8_t, kSlots> m_reported{};
  float m_nearSectorDistance = 120.0f;
  uint32_t m_displayMode = 0;
  uint32_t m_grass = 0;
  uint32_t m_anisotropy = 4;
  uint32_t m_transition = 0;
};
