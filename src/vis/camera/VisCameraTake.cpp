/*
 * Loads a camera take, a source track and a target track, from XML, and writes the same layout
 * from plain structs. ReadTrack reports bad content by throwing, and Load turns that into a log
 * entry and a null result. Elements are found by their position and not by their names, so the
 * order in which the writer emits them is part of the format. The writer does not apply the
 * reader's limits to its values.
 */
#include "vis/camera/VisCameraTake.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "base/DbgLogger.h"
#include "base/FsException.h"
#include "base/XmlDomDocument.h"
#include "base/XmlDomElement.h"

namespace {

constexpr double kDegreesToRadians = 0.01745329238474369;
// Samples per segment of a path: each sample is a curve evaluation on every
// key change, so an outside file may not ask for millions.
constexpr int32_t kMaxResolution = 1000;

// A type of its own lets Load catch content errors apart from other runtime errors. Exceptions
// that are neither this nor CBaseStreamException pass through to the caller.
class CTakeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A null element yields the fallback, so callers can pass optional children without testing them
// first.
float Finite(const CXmlDomElement* e, const char* attribute, float fallback) {
  float v = fallback;
  if (e && e->GetAttributeFloat(attribute, v) && !std::isfinite(v))
    throw CTakeError(std::string("\"") + attribute + "\" is not a finite number");
  return v;
}

// The tag is both input and output: a track without the attribute keeps the text handed in, and
// the next track receives whatever is left in it.
std::unique_ptr<CVisCameraTrack> ReadTrack(const CXmlDomElement* element, std::string& tag,
                                           const IVisCameraTagWorld* world) {
  if (!element) throw CTakeError("a track is missing");
  int32_t type = -1;
  // Starting from -1 makes a missing attribute fail like a wrong one. The code below uses the
  // track without a null test, so the accepted range must match the kinds CreateTrack knows.
  if (!element->GetAttributeInt("Type", type) || type < 0 || type > 3)
    throw CTakeError("\"Type\" of " + element->GetName() + " is not 0 to 3");
  std::unique_ptr<CVisCameraTrack> track = CVisCameraTake::CreateTrack(static_cast<uint32_t>(type), world);
  // The cast below is valid only because CreateTrack builds the interpolated class for this kind.
  // For other kinds both attributes are ignored.
  if (type == kVisTrackInterpolated) {
    int32_t resolution = 10;
    element->GetAttributeInt("Resolution", resolution);
    if (resolution < 0 || resolution > kMaxResolution) throw CTakeError("\"Resolution\" is out of range");
    track->GetPath().SetSamplesPerSegment(static_cast<uint32_t>(resolution));
    int32_t accelerated = 0;
    element->GetAttributeInt("Acceleration", accelerated);
    // Only the exact value 1 switches acceleration on, while any nonzero RelRotation counts as
    // set: a 2 means off here and on there.
    static_cast<CVisCameraTrackInterpolated&>(*track).SetAccelerated(accelerated == 1 ? 1 : 0);
  }
  element->GetAttributeString("ScriptTag", tag);
  int32_t relative = 0;
  element->GetAttributeInt("RelRotation", relative);
  track->SetRelativeRotation(relative != 0 ? 1 : 0);
  uint32_t count = 0;
  // Counts before adding anything, so an oversized track is refused without processing a single
  // key. Every child element counts as a key, whatever its name.
  for (const CXmlDomElement* key = CXmlDomElement::FirstChild(element); key; key = CXmlDomElement::NextSibling(key)) {
    if (++count > CVisCameraTrack::kMaxKeys) throw CTakeError("a track holds more than 255 key frames");
  }
  CGeoVector3 position;
  // These live outside the loop so that a value missing from a key repeats the one before it:
  // after a key at 1.5, a key without a time also gets 1.5. The roll does not carry over and
  // restarts at 0 for each key.
  float time = 0.0f, fov = 0.0f;
  uint32_t k = 0;
  for (const CXmlDomElement* key = CXmlDomElement::FirstChild(element); key; key = CXmlDomElement::NextSibling(key)) {
    // By position: position, time, field of view, then an optional roll.
    const CXmlDomElement* at = CXmlDomElement::FirstChild(key);
    // Each step tests the one before, so a key with few children ends in null pointers and
    // fallbacks. Leaving out a middle child shifts the rest: without the second, the third is read
    // as the time.
    const CXmlDomElement* when = at ? CXmlDomElement::NextSibling(at) : nullptr;
    const CXmlDomElement* view = when ? CXmlDomElement::NextSibling(when) : nullptr;
    const CXmlDomElement* up = view ? CXmlDomElement::NextSibling(view) : nullptr;
    position.x = Finite(at, "x", position.x);
    position.y = Finite(at, "y", position.y);
    position.z = Finite(at, "z", position.z);
    time = Finite(when, "Value", time);
    fov = Finite(view, "Value", fov);
    // The file holds degrees and the track radians: 90 becomes about 1.571.
    const float roll = static_cast<float>(Finite(up, "Value", 0.0f) * kDegreesToRadians);
    track->AddKeyFrame(position, fov, roll);
    track->SetKeyTime(k, time);
    ++k;
  }
  track->SetScriptTag(tag);
  return track;
}

}  // namespace

std::unique_ptr<CVisCameraTrack> CVisCameraTake::CreateTrack(uint32_t kind, const IVisCameraTagWorld* world) {
  switch (kind) {
    case kVisTrackFixedPosition:
      return std::make_unique<CVisCameraTrackFixedPosition>(world);
    case kVisTrackInterpolated:
      return std::make_unique<CVisCameraTrackInterpolated>(world);
    case kVisTrackJumpCut:
      return std::make_unique<CVisCameraTrackJumpCut>(world);
    case kVisTrackScriptTag:
      return std::make_unique<CVisCameraTrackScriptTag>(world);
    default:
      return nullptr;
  }
}

// Only the first take under the root is read, and its first two children are the source and the
// target. A missing level becomes a null pointer, which ReadTrack reports. A failure in either
// track drops the whole take, so the caller never gets half of one.
std::unique_ptr<CVisCameraTake> CVisCameraTake::Load(const std::string& path, const IVisCameraTagWorld* world) {
  auto take = std::make_unique<CVisCameraTake>();
  try {
    CXmlDomDocument doc;
    doc.Load(path);
    const CXmlDomElement* root = doc.GetRootElement();
    const CXmlDomElement* shot = root ? CXmlDomElement::FirstChild(root) : nullptr;
    const CXmlDomElement* source = shot ? CXmlDomElement::FirstChild(shot) : nullptr;
    const CXmlDomElement* target = source ? CXmlDomElement::NextSibling(source) : nullptr;
    // The tag of a track without one is the tag read before it.
    std::string tag;
    take->SetSourceTrack(ReadTrack(source, tag, world));
    take->SetTargetTrack(ReadTrack(target, tag, world));
  } catch (const CTakeError& e) {
    CDbgLogger::Instance()->Log(kLogError, "Vis", "CVisCameraTake::Load() " + path + ": " + e.what());
    return nullptr;
  } catch (const CBaseStreamException& e) {
    CDbgLogger::Instance()->Log(kLogError, "Vis", "CVisCameraTake::Load() " + path + ": " + e.what());
    return nullptr;
  }
  return take;
}

// Replacing a track hands the old tag and keys to the new one, which allows changing its kind
// without losing the key frames. The old keys go behind those the new track already has, and other
// settings such as relative rotation are not copied. A null track empties the slot.
void CVisCameraTake::Install(std::unique_ptr<CVisCameraTrack>& slot, std::unique_ptr<CVisCameraTrack> track) {
  if (slot && track) {
    track->SetScriptTag(slot->GetScriptTag());
    const std::vector<SVisCameraKeyFrame> keys = slot->GetKeyFrames();
    for (const SVisCameraKeyFrame& key : keys) {
      track->AddKeyFrame(key.position, key.fov, key.roll);
      // AddKeyFrame takes no time, so the time is set on the last key afterwards. The test keeps
      // the index from wrapping below 0 when the track holds no keys.
      if (track->GetKeyFrameCount() > 0) track->SetKeyTime(track->GetKeyFrameCount() - 1, key.time);
    }
  }
  slot = std::move(track);
}

void CVisCameraTake::SetSourceTrack(std::unique_ptr<CVisCameraTrack> track) { Install(m_source, std::move(track)); }
void CVisCameraTake::SetTargetTrack(std::unique_ptr<CVisCameraTrack> track) { Install(m_target, std::move(track)); }

// ---- the writer -----------------------------------------------------------------------------

namespace {

std::string Number(float v) {
  char text[64];
  // Nine significant digits are enough to get the same float back on reading: 0.1f is written as
  // 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// LinkEndChild hands each new element to its parent, which deletes it later, so nothing here is
// freed by hand.
void WriteTrack(TiXmlElement& take, const char* name, const SVisCameraTakeTrackFile& track) {
  auto* element = new TiXmlElement(name);
  take.LinkEndChild(element);
  element->SetAttribute("Type", std::to_string(track.type));
  element->SetAttribute("Resolution", std::to_string(track.resolution));
  element->SetAttribute("Acceleration", std::to_string(track.acceleration));
  // Leaving the attribute out differs from writing an empty one: a target track without it takes
  // over the source's tag on loading.
  if (track.hasTag) element->SetAttribute("ScriptTag", track.scriptTag);
  element->SetAttribute("RelRotation", std::to_string(track.relRotation));
  for (const SVisCameraTakeKey& key : track.keys) {
    auto* frame = new TiXmlElement("KeyFrame");
    element->LinkEndChild(frame);
    auto* position = new TiXmlElement("Position");
    position->SetAttribute("x", Number(key.position.x));
    position->SetAttribute("y", Number(key.position.y));
    position->SetAttribute("z", Number(key.position.z));
    frame->LinkEndChild(position);
    // This order is the one the reader counts on. The roll comes last because it is the only value
    // that may be left out, and the reader then uses 0.
    const std::pair<const char*, float> values[] = {{"Time", key.time}, {"FoV", key.fov}, {"UpVector", key.rollDegrees}};
    for (const auto& [child, value] : values) {
      if (std::string(child) == "UpVector" && !key.hasRoll) continue;
      auto* e = new TiXmlElement(child);
      e->SetAttribute("Value", Number(value));
      frame->LinkEndChild(e);
    }
  }
}

}  // namespace

// The document on the stack owns the whole tree. The source must be written before the target,
// since Load tells them apart by order alone. The returned string is a copy, so it outlives the
// printer.
std::string VisWriteCameraTake(const SVisCameraTakeFile& take) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* takes = new TiXmlElement("Takes");
  doc.LinkEndChild(takes);
  auto* shot = new TiXmlElement("Take");
  shot->SetAttribute("Name", take.name);
  takes->LinkEndChild(shot);
  WriteTrack(*shot, "SourceTrack", take.source);
  WriteTrack(*shot, "TargetTrack", take.target);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.CStr();
}
