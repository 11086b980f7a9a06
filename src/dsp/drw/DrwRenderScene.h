#pragma once
// The scene a draw node belongs to (its owner context): the visual world
// that fills render lists. Light nodes register in its object index and the
// render list asks it for lights, the directional light block, the scene
// context of the effect materials, fog-of-war visibility and the terrain and
// sky lighting of each entry. Every operation has a neutral default, so a
// scene without terrain, sky or fog of war overrides only what it has.

#include <cstdint>
#include <vector>

class CDrwNode;
class CGeoBox;
class CGeoVector3;
struct SVisSceneContext;

// Object-index lists (selectors) of the scene. Only light sources
// (DrwLightSource.h) register under the light selector: the render list
// reads what it finds there as lights.
inline constexpr uint32_t kDrwIndexLights = 1;
// Water bodies that lend their level and wave set (water providers).
inline constexpr uint32_t kDrwIndexWater = 2;

// What the sky hands every entry's draw record in the light-set step.
struct SDrwSkyLightSet {
  uint8_t word = 0;       // the sky's current light-set word
  float factor = 1.0f;    // first closing factor
  float factor2a = 1.0f;  // the second closing factor is their product
  float factor2b = 1.0f;
};

class IDrwRenderScene {
 public:
  virtual ~IDrwRenderScene() = default;

  // The object index: register, unregister (nothing for an unknown node) and
  // move a node in the list of a selector.
  virtual void AddIndexItem(CDrwNode* /*node*/, uint32_t /*selector*/, const CGeoBox& /*box*/) {}
  virtual void RemoveIndexItem(CDrwNode* /*node*/, uint32_t /*selector*/) {}
  virtual void MoveIndexItem(CDrwNode* /*node*/, uint32_t /*selector*/, const CGeoBox& /*box*/) {}
  // Appends the nodes of the lists in `mask` (bit 1 << selector) whose stored
  // boxes overlap `box`; `out` is not emptied.
  virtual void CollectInBox(const CGeoBox& /*box*/, uint32_t /*mask*/, std::vector<CDrwNode*>& /*out*/) const {}

  // Direction and three colour triples, copied into every draw record; null
  // leaves the record's block as it is.
  virtual const float* GetDirectionalLights() const { return nullptr; }
  virtual const SVisSceneContext* GetSceneContext() const { return nullptr; }
  // The world's default water body (the ocean), a node that is also a water
  // provider; null without one.
  virtual CDrwNode* GetDefaultWater() const { return nullptr; }

  virtual bool HasFogOfWar() const { return false; }
  // 0 (hidden) to 255 (seen) at a world point.
  virtual uint32_t GetFogOfWarVisibility(const CGeoVector3& /*point*/) const { return 255; }

  // Terrain lighting: occlusion over an entry's box scales its directional
  // colours, the shadow at its centre the third one; two four-float values
  // go to every lit record.
  virtual bool HasTerrain() const { return false; }
  virtual float GetTerrainOcclusion(const CGeoBox& /*box*/) const { return 1.0f; }
  virtual float GetTerrainShadow(const CGeoVector3& /*centre*/) const { return 1.0f; }
  // The terrain's term of the third directional colour (floats 9-11) of an
  // entry's record: by default scaled by the shadow at the box's centre.
  virtual void ApplyTerrainShadow(const CGeoBox& box, float (&directional)[12]) const;
  virtual void GetTerrainLightValues(float (&/*out*/)[2][4]) const {}

  // Sky light sets: the current set, and the light colour pair (tint and
  // second colour) at a position relative to the camera.
  virtual bool HasSky() const { return false; }
  virtual SDrwSkyLightSet GetSkyLightSet() const { return {}; }
  virtual void GetSkyLightColours(const CGeoVector3& /*relative*/, float (&/*tint*/)[3],
                                  float (&/*second*/)[3]) const {}
};
