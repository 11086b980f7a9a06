#pragma once
// The cut-scene camera: plays camera takes, the eye along a take's source
// track and the focus along its target track. Takes are kept by file path in
// byte order; they are not saved with the game.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "vis/camera/VisCameraController.h"
#include "vis/camera/VisCameraTake.h"

class CVisTrackCameraController : public CVisLookAtCameraController {
 public:
  CVisTrackCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                            const CTrnHeightField* heights = nullptr);
  // The look-at record, then version 0, playing, elapsed and duration.
  CVisTrackCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);
  ~CVisTrackCameraController() override;

  void Save(CBaseStreamOutput& out) const override;
  void Update() override;

  // The depth-of-field subject follows the source tag ("pl_HumanAvatar": the
  // other party). Null when the file is missing or its take is refused; else
  // the take, stored under the path (replacing one there), current when it is
  // the only one, with the non-empty tags given to its tracks.
  CVisCameraTake* AddTake(const std::string& path, const std::string& sourceTag, const std::string& targetTag);
  void PlayAllLooped();
  void PlayAllOnce();
  void Clear();

  size_t GetTakeCount() const { return m_takes.size(); }
  bool IsPlaying() const { return m_playing != 0; }
  bool IsSingle() const { return m_single != 0; }
  float GetElapsed() const { return m_elapsed; }
  float GetTakeDuration() const { return m_duration; }
  // The path of the current take (empty without one).
  std::string GetCurrentTakeName() const;
  // Also how the tracks find tagged entities.
  void SetServices(CVisManager* services) override;
  // How the tracks of takes added from now on find tagged entities (tests;
  // null: the running game's).
  void SetTagWorld(const IVisCameraTagWorld* world) { m_tagWorld = world; }

 private:
  void Play(uint32_t single);
  void TakeTracks();
  float Now() const;

  uint32_t m_playing = 0;
  uint32_t m_single = 0;
  float m_elapsed = 0.0f;
  float m_duration = 0.0f;
  float m_lastTime = 0.0f;
  std::map<std::string, std::unique_ptr<CVisCameraTake>> m_takes;
  std::map<std::string, std::unique_ptr<CVisCameraTake>>::iterator m_current = m_takes.end();
  std::string m_name;
  CVisCameraTrack* m_sourceTrack = nullptr;
  CVisCameraTrack* m_targetTrack = nullptr;
  CVisGameCameraTagWorld m_gameTags;
  const IVisCameraTagWorld* m_tagWorld = nullptr;
};
