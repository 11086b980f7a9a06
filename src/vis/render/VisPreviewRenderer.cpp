/*
 * Reads the cameras and lights of the preview renderers from an XML file and fits a camera around
 * a box. VisReadPreviewRenderers looks up one element for each of four renderers and passes it to
 * the constructor, or null when it is not found. The base constructor collects cameras by race and
 * sex and hands each light element to ReadLight; the selection renderer then reads a second set of
 * lights for its building. The camera fit at the end stands apart from the file and depends on the
 * box and the display size alone.
 */
#include "vis/render/VisPreviewRenderer.h"

#include <cmath>
#include <exception>

#include "base/DbgLogger.h"
#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwOrbitCamera.h"

namespace {

// The attributes present of a triple; absent ones keep their value. Whether
// any was read.
bool ReadPreviewTriple(const CXmlHandle& e, const char* const names[3], std::array<float, 3>& out) {
  bool any = false;
  // GetAttribute stands before the "or" so that it runs for all three names; the other way round,
  // reading would stop at the first one found.
  for (int i = 0; i < 3; ++i) any = e.GetAttribute(names[i], out[static_cast<size_t>(i)]) || any;
  return any;
}

constexpr const char* kPreviewColor[3] = {"colorRed", "colorGreen", "colorBlue"};
constexpr const char* kPreviewGround[3] = {"colorGroundRed", "colorGroundGreen", "colorGroundBlue"};
constexpr const char* kPreviewPosition[3] = {"posX", "posY", "posZ"};

// Walks the element's children of any kind, skipping what is no element.
template <class Visit>
void ForEachPreviewChild(const CXmlHandle& element, Visit visit) {
  // The walk moves a copy, so the caller's handle stays on its element.
  CXmlHandle child(element);
  if (!child.ToFirstChild()) return;
  do {
    visit(child);
  } while (child.ToNext());
}

}  // namespace

// Adds one light element to the lights gathered so far. The type decides which part is written; an
// absent or unknown type changes nothing.
void CVisPreviewRendererBase::ReadLight(const CXmlHandle& light, SVisPreviewLights& lights) {
  std::string type;
  light.GetAttribute("type", type);
  if (type == "directional") {
    // Starting from the present direction lets an absent axis keep its value. The result is scaled
    // to length 1: (3, 0, 4) becomes (0.6, 0, 0.8).
    std::array<float, 3> position = lights.direction;
    ReadPreviewTriple(light, kPreviewPosition, position);
    const float length = std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]);
    // A zero or broken vector names no direction: the scene keeps its own.
    if (length > 0.0f && std::isfinite(length))
      for (size_t i = 0; i < 3; ++i) lights.direction[i] = position[i] / length;
    ReadPreviewTriple(light, kPreviewColor, lights.color);
  } else if (type == "point") {
    // A point light starts from its own defaults, so a second one replaces the first completely,
    // while directional and ambient lights change only the attributes they name.
    SVisPreviewLights::SPoint point;
    ReadPreviewTriple(light, kPreviewColor, point.color);
    ReadPreviewTriple(light, kPreviewPosition, point.position);
    light.GetAttribute("radius", point.radius);
    light.GetAttribute("radiance", point.radiance);
    lights.point = point;
  } else if (type == "ambient") {
    ReadPreviewTriple(light, kPreviewColor, lights.ambientSky);
    ReadPreviewTriple(light, kPreviewGround, lights.ambientGround);
  }
}

CVisPreviewRendererBase::CVisPreviewRendererBase(const CXmlHandle* element) {
  // A null or empty handle is allowed and leaves the renderer with no cameras and its lights as
  // constructed.
  if (!element || !element->GetNode()) return;
  ForEachPreviewChild(*element, [&](const CXmlHandle& child) {
    const std::string name = child.GetName();
    if (name == "camera") {
      // An absent race counts as 0. The key holds 8 bits, so the file's number has to lie between
      // 0 and 255.
      int32_t race = 0;
      child.GetAttribute("race", race);
      std::string female;
      child.GetAttribute("isFemale", female);
      SVisPreviewCamera camera;
      const char* const lookAt[3] = {"lookAtX", "lookAtY", "lookAtZ"};
      const char* const position[3] = {"camX", "camY", "camZ"};
      ReadPreviewTriple(child, lookAt, camera.lookAt);
      ReadPreviewTriple(child, position, camera.position);
      // Exactly "true" is female; the first camera of a key stays.
      m_cameras.emplace(SVisPreviewCameraKey{static_cast<uint8_t>(race), female == "true" ? 1u : 0u}, camera);
    } else if (name == "light") {
      ReadLight(child, m_lights);
    }
  });
}

bool CVisPreviewRendererBase::FindCamera(uint8_t race, uint32_t isFemale, SVisPreviewCamera& out) const {
  auto it = m_cameras.find({race, isFemale});
  // When no camera has this key, out is left untouched.
  if (it == m_cameras.end()) return false;
  out = it->second;
  return true;
}

// The base reads the element's own cameras and lights first; the lights under "selectionBuilding"
// then go to a separate set, and other children there are ignored.
CVisSelectionRenderer::CVisSelectionRenderer(const CXmlHandle* element) : CVisPreviewRendererBase(element) {
  if (!element || !element->GetNode()) return;
  CXmlHandle building(*element);
  if (!building.ToChild("selectionBuilding")) return;
  ForEachPreviewChild(building, [&](const CXmlHandle& child) {
    if (child.GetName() == "light") ReadLight(child, m_buildingLights);
  });
}

const SVisPreviewLights& CVisSelectionRenderer::GetLights(bool building) const {
  // The base class has to be named here: a plain GetLights(false) would call this method again
  // without end.
  return building ? m_buildingLights : CVisPreviewRendererBase::GetLights(false);
}

SVisPreviewRenderers VisReadPreviewRenderers(const std::string& path) {
  // The order is tied to EVisRendererKind: an element's index plus one is its kind, which picks
  // the class made below.
  static constexpr const char* kElements[4] = {"renderButton", "equipment", "selection", "previewWidget"};
  SVisPreviewRenderers out;
  std::unique_ptr<CXmlFile> file;
  try {
    file = std::make_unique<CXmlFile>(path);
    // A file that did not load ends up like one that threw, as a null pointer. The error is logged
    // once, and all four renderers are still made, each from a null element.
    if (!file->IsLoaded()) file.reset();
  } catch (const std::exception&) {
    file.reset();
  }
  if (!file) CDbgLogger::Instance()->LogFormatted(kLogError, "VIS", "Error reading XML. (%s)", path.c_str());
  for (size_t i = 0; i < 4; ++i) {
    std::unique_ptr<CXmlHandle> element;
    if (file) {
      // A new handle for each name starts the search from the top of the file again.
      element = std::make_unique<CXmlHandle>(*file);
      // The first element of the name, the root itself included.
      if (!element->GetNode() || !element->ToElement(kElements[i])) element.reset();
    }
    const auto kind = static_cast<EVisRendererKind>(i + 1);
    if (kind == EVisRendererKind::kSelection || kind == EVisRendererKind::kPreviewWidget)
      out.renderers[i] = std::make_unique<CVisSelectionRenderer>(element.get());
    else if (kind == EVisRendererKind::kEquipment)
      out.renderers[i] = std::make_unique<CVisEquipmentRenderer>(element.get());
    else
      out.renderers[i] = std::make_unique<CVisIconRenderer>(element.get());
  }
  return out;
}

// Places the camera so far from the box's centre that a ball around the box fits the half angle,
// then turns it to a raised or lowered side view by yaw and pitch.
SVisPreviewFit VisFitPreviewCamera(const CGeoBox& box, float width, float height) {
  constexpr float kHalfAngle = 0.4f;
  constexpr float kYawTurn = 0.5235988f;    // 30 degrees
  constexpr float kPitchTurn = 0.2617994f;  // 15 degrees
  const float cot = 1.0f / std::tan(kHalfAngle);
  const CGeoVector3 centre = box.GetCenter();
  const CGeoVector3 half = box.GetSize() * 0.5f;
  // Half the diagonal times the cotangent: a box of 2 by 2 by 2 has a half diagonal of 1.73, and
  // with a cotangent of 2.37 the distance is about 4.1.
  const float distance = half.Length() * cot;
  CDrwOrbitCamera orbit(centre - CGeoVector3(0.0f, 0.0f, distance), centre);
  orbit.AddYaw(kYawTurn);
  orbit.AddPitch(kPitchTurn);
  CGeoTransform transform;
  orbit.GetTransform(transform);
  SVisPreviewFit fit;
  fit.eye = {transform.translation.x, transform.translation.y, transform.translation.z};
  fit.target = {centre.x, centre.y, centre.z};
  fit.scaleX = cot;
  // At 200 by 100 scaleY is twice scaleX, about 4.73 against 2.37, which evens out the wide
  // display. A height of 0 or less falls back to equal scales instead of dividing.
  fit.scaleY = height > 0.0f ? width / height * cot : cot;
  return fit;
}

void VisFitPreviewCamera(CDspView& view, const CGeoBox& box, float width, float height) {
  const SVisPreviewFit fit = VisFitPreviewCamera(box, width, height);
  CGeoTransform transform;
  // The view's transform is built again from the eye and target points, with y as the up
  // direction.
  transform.LookAt(CGeoVector3(fit.eye[0], fit.eye[1], fit.eye[2]), CGeoVector3(fit.target[0], fit.target[1], fit.target[2]),
                   CGeoVector3(0.0f, 1.0f, 0.0f));
  view.SetPerspectiveCamera(transform, fit.scaleX, fit.scaleY);
}
