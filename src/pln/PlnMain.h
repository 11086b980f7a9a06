#pragma once
// The vegetation manager as the visual main sees it. Until plants and grass
// are drawn it is a stand-in that only builds the wind; its frame step does
// nothing.

#include <memory>

#include "base/GeoVector3.h"

class CFastRandom;
class CPlnWind;
struct SPlnWindParameters;

class CPlnMain {
 public:
  virtual ~CPlnMain() = default;
  // Once a frame, with the camera position.
  virtual void BeginFrame(const CGeoVector3& /*camera*/) {}
  // The wind over the visual main's record, drawing from its generator; both
  // outlive the wind.
  virtual std::unique_ptr<CPlnWind> CreateWind(const SPlnWindParameters& parameters, CFastRandom& random);
};

class CPlnMainST final : public CPlnMain {};
