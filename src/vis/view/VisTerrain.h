#pragma once
// The terrain view: the visual twin of the world's terrain. It finds the 32
// textures the map names below the data roots, hands them, the terrain
// edits and the setting changes to the display's terrain main, and keeps
// the display mode, grass flag and anisotropy the visual main sets.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "gd/world/GdWorldListener.h"

class CGdWorld;
class CGeoRay;
class CVisScene;
struct STrnRayHit;

// What the terrain view needs of the display's terrain main. The game's
// terrain main plugs in through VisSetTerrainMainFactory; without one the
// view keeps its settings only.
class IVisTerrainMain {
 public:
  virtual ~IVisTerrainMain() = default;
  virtual void LoadTexture(uint32_t slot, const std::string& path) = 0;
  virtual void SetNearSectorDistance(float distance) = 0;
  virtual void SetFarDistance(float distance) = 0;
  // Heights changed: geometry rebuilt in the rectangle; else refreshed.
  virtual void RebuildRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
  virtual void RefreshRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
  virtual void ResetSectors() = 0;
  virtual void SetDisplayMode(uint32_t mode) = 0;
  virtual void SetAnisotropy(uint32_t value) = 0;
};
using VisTerrainMainFactory = std::unique_ptr<IVisTerrainMain> (*)(CGdWorld* world, CVisScene* scene);
void VisSetTerrainMainFactory(VisTerrainMainFactory factory);

// The search of one texture: with "gfx" in the path the path itself with
// each extension, else root + "/gfx/terrain/" + path + extension for the
// roots "base", "addon1", "addon2", "mod" in order; the first that exists.
// Empty when none does; `tried` gets every candidate tested.
std::string VisFindTerrainTexture(const std::string& path, std::vector<std::string>* tried = nullptr);

class CVisTerrain : public CGdWorldListener, public CConfigListener {
 public:
  static constexpr uint32_t kSlots = 32;

  // Null world: a view without terrain (no game).
  CVisTerrain(CGdWorld* world, CVisScene* scene, bool grass);
  ~CVisTerrain() override;
  CVisTerrain(const CVisTerrain&) = delete;
  CVisTerrain& operator=(const CVisTerrain&) = delete;

  // The texture each slot loaded (a missing one shows the slot before it).
  const std::string& GetSlotTexture(uint32_t slot) const { return m_slots.at(slot); }
  float GetNearSectorDistance() const { return m_nearSectorDistance; }
  IVisTerrainMain* GetTerrainMain() const { return m_main.get(); }
  STrnRayHit IntersectRay(const CGeoRay& ray) const;
  void ResetSectors();

  void OnTextureChanged(CGdWorld* world, uint32_t index) override;
  void OnRegionChanged(CGdWorld* world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t typesChanged) override;
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;

  // 0, 1 or 2; the terrain data re-applies its settings.
  void SetDisplayMode(uint32_t mode);
  uint32_t GetDisplayMode() const { return m_displayMode; }
  void SetGrassFlag(bool on) { m_grass = on ? 1 : 0; }
  bool GetGrassFlag() const { return m_grass != 0; }
  void SetAnisotropy(uint32_t value);
  uint32_t GetAnisotropy() const { return m_anisotropy; }
  void SetTransition(bool on) { m_transition = on ? 1 : 0; }
  bool GetTransition() const { return m_transition != 0; }

 private:
  void ResolveSlot(uint32_t slot);

  CGdWorld* m_world;
  CVisScene* m_scene;
  std::unique_ptr<IVisTerrainMain> m_main;
  std::array<std::string, kSlots> m_slots;
  std::array<uint8_t, kSlots> m_reported{};
  float m_nearSectorDistance = 120.0f;
  uint32_t m_displayMode = 0;
  uint32_t m_grass = 0;
  uint32_t m_anisotropy = 4;
  uint32_t m_transition = 0;
};
