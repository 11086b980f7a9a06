#pragma once
// A far-away billboard of the scenery (category 6): its visual twin draws
// the textures of its name where its transform puts it, while it is visible.

#include <cstdint>
#include <string>

#include "base/GeoTransform.h"
#include "gd/entity/GdEntity.h"

struct SGdImpostorDesc {
  std::string Name;
  CGeoTransform Transform;
  float Radius = 0.0f;
  uint32_t DrawKind = 1;
  bool operator==(const SGdImpostorDesc&) const = default;
};

class CGdEntityImpostor : public CGdEntity {
 public:
  static constexpr uint8_t kVersion = 2;

  // Visible, with a copy of the description.
  explicit CGdEntityImpostor(const SGdImpostorDesc& desc);
  // Versions 1 (visible) and 2; another version throws std::runtime_error.
  CGdEntityImpostor(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  // Nothing of the entity's own.
  CGdTarget GetTarget() const override { return CGdTarget(); }

  const SGdImpostorDesc& GetDesc() const { return m_desc; }
  uint8_t GetVisible() const { return m_visible; }
  void SetVisible(uint8_t visible) { m_visible = visible; }

 private:
  uint8_t m_visible = 1;
  SGdImpostorDesc m_desc;
};
