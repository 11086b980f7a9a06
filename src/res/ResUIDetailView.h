#pragma once
// The camera set-up with which the interface's detail view shows a unit or building.

#include <array>
#include <cstdint>

#include "base/BaseStream.h"

struct SResUIDetailView {
  using Vec3 = std::array<float, 3>;

  SResUIDetailView() = default;
  // No version byte: u32 id and three vectors of three floats.
  explicit SResUIDetailView(CBaseStreamInput& in) {
    ID = StreamRead<uint32_t>(in);
    for (Vec3* v : {&Vector1, &CameraPosition, &CameraTarget}) {
      for (float& f : *v) f = StreamRead<float>(in);
    }
  }

  uint32_t GetID() const { return ID; }
  Vec3 GetVector1() const { return Vector1; }
  Vec3 GetCameraPosition() const { return CameraPosition; }
  Vec3 GetCameraTarget() const { return CameraTarget; }

  uint32_t ID = 0;
  Vec3 Vector1{};
  Vec3 CameraPosition{};
  Vec3 CameraTarget{};
};
