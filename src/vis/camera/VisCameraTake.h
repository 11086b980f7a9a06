#pragma once
// One shot of a cut scene: a source track the eye follows and a target track
// it looks at. Takes are XML files (".tak") loaded on demand by the track
// camera; the writer beside the reader makes them for the dev content and the
// tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vis/camera/VisCameraTrack.h"

class CVisCameraTake {
 public:
  CVisCameraTake() = default;
  // Reads a take file. A file that is not well formed, lacks the take or one
  // of its tracks, names a "Type" outside 0-3, holds a number that is not
  // finite or more keys than a track keeps is logged and gives null (the
  // reader walks children by position: a half-read take would play garbage).
  static std::unique_ptr<CVisCameraTake> Load(const std::string& path, const IVisCameraTagWorld* world);
  // A track of kind 0-3, else null.
  static std::unique_ptr<CVisCameraTrack> CreateTrack(uint32_t kind, const IVisCameraTagWorld* world);

  // A new track takes over the old one's tag and keys (and times), and the
  // old one goes.
  void SetSourceTrack(std::unique_ptr<CVisCameraTrack> track);
  void SetTargetTrack(std::unique_ptr<CVisCameraTrack> track);
  CVisCameraTrack* GetSourceTrack() const { return m_source.get(); }
  CVisCameraTrack* GetTargetTrack() const { return m_target.get(); }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

 private:
  static void Install(std::unique_ptr<CVisCameraTrack>& slot, std::unique_ptr<CVisCameraTrack> track);

  std::string m_name;
  std::unique_ptr<CVisCameraTrack> m_source;
  std::unique_ptr<CVisCameraTrack> m_target;
};

// What the take writer writes: a take of two tracks, keys with positions in
// metres, times in seconds, field of view in radians and roll in degrees.
struct SVisCameraTakeKey {
  CGeoVector3 position;
  float time = 0.0f;
  float fov = 0.8f;
  bool hasRoll = false;  // without it the key has no "UpVector"
  float rollDegrees = 0.0f;
};
struct SVisCameraTakeTrackFile {
  uint32_t type = kVisTrackInterpolated;
  uint32_t resolution = 10;
  uint32_t acceleration = 0;
  bool hasTag = false;  // without it the track has no "ScriptTag"
  std::string scriptTag;
  uint32_t relRotation = 0;
  std::vector<SVisCameraTakeKey> keys;
};
struct SVisCameraTakeFile {
  std::string name = "Take";
  SVisCameraTakeTrackFile source;
  SVisCameraTakeTrackFile target;
};
// The file's text.
std::string VisWriteCameraTake(const SVisCameraTakeFile& take);
