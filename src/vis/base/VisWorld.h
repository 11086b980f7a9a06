#pragma once
// The running visual world as its rooms see it (figures, objects,
// buildings, effects, animation, the render state): the game it shows, its
// scene and terrain view, its visual generator and the switches they read.
// The visual main implements it and hands it to the visual manager; the
// rooms never reach for the visual main itself.

#include <cstdint>

class CFastRandom;
class CGdMain;
class CLogTypeBase;
class CVisCameraShake;
class CVisRenderState;
class CVisScene;
class CVisTerrain;

class IVisWorld {
 public:
  virtual ~IVisWorld() = default;

  // The running game and its session; null without a game.
  virtual CGdMain* GetGdMain() const = 0;
  virtual CLogTypeBase* GetLogType() const = 0;

  virtual CVisScene* GetScene() const = 0;
  virtual CVisTerrain* GetTerrainView() const = 0;
  // Null in a visual world being torn down.
  virtual CVisRenderState* GetRenderState() const = 0;

  // Every visual random draw takes this generator.
  virtual CFastRandom& GetRandom() = 0;
  // The one camera shake of this world (the figure visuals start it, the
  // iso camera applies it).
  virtual CVisCameraShake& GetCameraShake() = 0;
  // A fog-of-war reveal key of its own (portals, travel stones).
  virtual uint32_t NextRevealKey() = 0;

  virtual bool IsFOWEnabled() const = 0;
  // While off, the fog-of-war view stays as it is (a cut-scene runs).
  virtual bool IsFogUpdateOn() const { return true; }
  virtual bool IsFOWDisplayFlagSet() const = 0;
  virtual bool GetAutoLighting() const = 0;
  virtual bool GetFlatShades() const = 0;
  // The water-detail switch every water twin takes outside the editor.
  virtual bool GetWaterDetail() const = 0;
  // The culling filter: far distance, minimum screen area, and the depth
  // nearer than which the minimum screen area does not apply.
  virtual float GetMaxDistance() const = 0;
  virtual float GetMinScreenArea() const = 0;
  virtual float GetMinScreenAreaMinDistance() const = 0;
};
