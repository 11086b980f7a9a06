#pragma once
// Observer of the world's ground: textures, edited regions and cell flags.

#include <cstdint>

#include "gd/entity/GdEntityListener.h"

class CGdWorld;

class CGdWorldListener : public virtual CGdEntityListener {
 public:
  ~CGdWorldListener() override = default;
  virtual void OnTextureChanged(CGdWorld* /*world*/, uint32_t /*index*/) {}
  virtual void OnRegionChanged(CGdWorld* /*world*/, int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/,
                               uint32_t /*typesChanged*/) {}
  // `set` is 1 when the bits were set, 0 when cleared.
  virtual void OnWorldFlagsChanged(CGdWorld* /*world*/, int32_t /*x*/, int32_t /*y*/, uint32_t /*set*/,
                                   uint32_t /*bits*/) {}
};
