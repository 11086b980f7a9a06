#pragma once
// What the preview renderers give the render manager besides the model: the
// lights of the scene a preview stands in and, for heroes and the avatar, a
// hand-placed camera per race and sex. Four renderers (button portraits and
// icons, equipment, selection, the preview widget) are read from one file;
// the selection renderers light buildings with lights of their own.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CDspView;
class CGeoBox;
class CGeoTransform;
class CXmlHandle;

namespace vispreview {
inline constexpr const char* kPortraitPositions = "base/data/portraitPositions.xml";
}  // namespace vispreview

enum class EVisRendererKind : uint8_t { kButton = 1, kEquipment = 2, kSelection = 3, kPreviewWidget = 4 };

struct SVisPreviewCameraKey {
  uint8_t race = 0;
  uint32_t isFemale = 0;
  friend auto operator<=>(const SVisPreviewCameraKey&, const SVisPreviewCameraKey&) = default;
};

struct SVisPreviewCamera {
  std::array<float, 3> lookAt{};
  std::array<float, 3> position{};
};

// The lights of a preview scene: a directional light, a hemisphere ambient
// and at most one point light (the last one read).
struct SVisPreviewLights {
  std::array<float, 3> direction{0.0f, -1.0f, 0.0f};
  std::array<float, 3> color{1.0f, 1.0f, 1.0f};
  std::array<float, 3> ambientSky{0.3f, 0.3f, 0.3f};
  std::array<float, 3> ambientGround{0.1f, 0.1f, 0.1f};
  struct SPoint {
    std::array<float, 3> color{};
    std::array<float, 3> position{};
    float radius = 0.0f;
    float radiance = 0.0f;
  };
  std::optional<SPoint> point;
};

class CVisPreviewRendererBase {
 public:
  // Reads the element's "camera" and "light" children (null: an empty
  // renderer, whose previews frame their model).
  explicit CVisPreviewRendererBase(const CXmlHandle* element);
  virtual ~CVisPreviewRendererBase() = default;
  CVisPreviewRendererBase(const CVisPreviewRendererBase&) = delete;
  CVisPreviewRendererBase& operator=(const CVisPreviewRendererBase&) = delete;

  bool FindCamera(uint8_t race, uint32_t isFemale, SVisPreviewCamera& out) const;
  // The lights a model of the kind stands in.
  virtual const SVisPreviewLights& GetLights(bool /*building*/) const { return m_lights; }
  size_t GetCameraCount() const { return m_cameras.size(); }

  // One "light" element into the lights; an unknown type changes nothing.
  static void ReadLight(const CXmlHandle& light, SVisPreviewLights& lights);

 private:
  SVisPreviewLights m_lights;
  std::map<SVisPreviewCameraKey, SVisPreviewCamera> m_cameras;
};

class CVisIconRenderer final : public CVisPreviewRendererBase {
 public:
  using CVisPreviewRendererBase::CVisPreviewRendererBase;
};

class CVisEquipmentRenderer final : public CVisPreviewRendererBase {
 public:
  using CVisPreviewRendererBase::CVisPreviewRendererBase;
};

// Buildings stand in a scene lit by the "light" children of the first
// "selectionBuilding" found from the renderer's element on.
class CVisSelectionRenderer final : public CVisPreviewRendererBase {
 public:
  explicit CVisSelectionRenderer(const CXmlHandle* element);
  const SVisPreviewLights& GetLights(bool building) const override;

 private:
  SVisPreviewLights m_buildingLights;
};

// The camera that frames a model by its bounding box when no hand-placed
// camera fits: from the box's centre c and half extents h, an orbit eye at
// distance |h| cot(0.4) in front of c, turned 30 degrees in yaw and 15 in
// pitch, looking at c; the projection scales are cot(0.4) and
// (width / height) cot(0.4).
struct SVisPreviewFit {
  std::array<float, 3> eye{};
  std::array<float, 3> target{};
  float scaleX = 0.0f;
  float scaleY = 0.0f;
};
SVisPreviewFit VisFitPreviewCamera(const CGeoBox& box, float width, float height);
// The fit handed to the view (SetPerspectiveCamera).
void VisFitPreviewCamera(CDspView& view, const CGeoBox& box, float width, float height);

// The four renderers of the file, by kind 1-4 (index kind - 1). A file that
// cannot be read is logged ("Error reading XML. (<path>)") and leaves four
// renderers without cameras.
struct SVisPreviewRenderers {
  std::array<std::unique_ptr<CVisPreviewRendererBase>, 4> renderers;
  CVisPreviewRendererBase& Get(EVisRendererKind kind) const { return *renderers[static_cast<size_t>(kind) - 1]; }
};
SVisPreviewRenderers VisReadPreviewRenderers(const std::string& path = vispreview::kPortraitPositions);
