/*
 * Plays recorded camera takes: a source track gives the eye, roll and field of view, a target
 * track gives the point looked at. AddTake loads takes into a map by path, Play starts at the
 * first one, and Update advances the time, moves to the next take when one runs out and builds the
 * view from both tracks. The track pointers are borrowed from the current take, so TakeTracks must
 * run whenever that take changes or is replaced.
 */
#include "vis/camera/VisTrackCameraController.h"

#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/FsFileSystem.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisCameraRecord.h"

namespace {
constexpr const char* kTrackRecord = "CVisTrackCameraController";
constexpr float kTrackPi = 3.14159265f;
}  // namespace

CVisTrackCameraController::CVisTrackCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                                                     const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraTrack, view, name, start, heights) {}

// The record holds the play flag and times but no takes.
CVisTrackCameraController::CVisTrackCameraController(CDspView* view, CBaseStreamInput& in,
                                                     const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraTrack, view, in, heights) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0) throw std::runtime_error(std::string(kTrackRecord) + ": unknown record version " + std::to_string(version));
  m_playing = StreamRead<uint32_t>(in);
  m_elapsed = VisCameraReadFinite(in, kTrackRecord);
  m_duration = VisCameraReadFinite(in, kTrackRecord);
}

CVisTrackCameraController::~CVisTrackCameraController() = default;

void CVisTrackCameraController::Save(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_playing);
  StreamWrite<float>(out, m_elapsed);
  StreamWrite<float>(out, m_duration);
}

// Without a clock the time stays at 0, so a play does not advance.
float CVisTrackCameraController::Now() const { return m_clock ? m_clock->GetTime() : 0.0f; }

void CVisTrackCameraController::SetServices(CVisManager* services) {
  CVisCameraController::SetServices(services);
  // The tag lookup handed to loaded takes needs the same services as the camera.
  m_gameTags.SetServices(services);
}

// The returned take belongs to the map: the pointer holds until the path is loaded again or Clear
// runs. Null means the file is absent or did not load, but the focus setting has been passed on by
// then.
CVisCameraTake* CVisTrackCameraController::AddTake(const std::string& path, const std::string& sourceTag,
                                                   const std::string& targetTag) {
  if (m_services) VisSetFocusFromTakeSource(m_services->GetSettings().focus, sourceTag.c_str());
  if (!CFsFileSystem::Instance()->FileExists(path)) return nullptr;
  std::unique_ptr<CVisCameraTake> loaded = CVisCameraTake::Load(path, m_tagWorld ? m_tagWorld : &m_gameTags);
  if (!loaded) return nullptr;
  CVisCameraTake* take = loaded.get();
  // Copied before the map changes, so that the current take can be found again by its path.
  const std::string current = GetCurrentTakeName();
  m_takes[path] = std::move(loaded);
  if (m_takes.size() == 1) {
    m_current = m_takes.begin();
  } else if (!current.empty()) {
    // A take replaced under the current one's path stays current.
    m_current = m_takes.find(current);
  }
  // If the current take was just replaced, the track pointers still refer to the old one and must
  // be fetched again.
  if (m_current != m_takes.end() && m_current->second.get() == take) TakeTracks();
  if (!sourceTag.empty() && take->GetSourceTrack()) take->GetSourceTrack()->SetScriptTag(sourceTag);
  if (!targetTag.empty() && take->GetTargetTrack()) take->GetTargetTrack()->SetScriptTag(targetTag);
  return take;
}

std::string CVisTrackCameraController::GetCurrentTakeName() const {
  return m_current == m_takes.end() ? std::string() : m_current->first;
}

void CVisTrackCameraController::TakeTracks() {
  if (m_current == m_takes.end()) {
    m_sourceTrack = m_targetTrack = nullptr;
    m_duration = 0.0f;
    return;
  }
  m_sourceTrack = m_current->second->GetSourceTrack();
  m_targetTrack = m_current->second->GetTargetTrack();
  m_duration = m_sourceTrack ? m_sourceTrack->GetDuration() : 0.0f;
  // The source track sets the length; the target's counts only when the source is missing or has
  // length 0.
  if (m_duration == 0.0f && m_targetTrack) m_duration = m_targetTrack->GetDuration();
}

// With `single` set, the play stops after the last take; otherwise it starts over. Taking the time
// here keeps a pause before the play out of the elapsed time. With no takes the tracks become null
// and Update leaves the view alone.
void CVisTrackCameraController::Play(uint32_t single) {
  m_playing = 1;
  m_single = single;
  m_current = m_takes.begin();
  TakeTracks();
  if (m_sourceTrack) m_sourceTrack->SelectKey(0);
  if (m_targetTrack) m_targetTrack->SelectKey(0);
  m_lastTime = Now();
  m_elapsed = 0.0f;
}

void CVisTrackCameraController::PlayAllLooped() { Play(0); }
void CVisTrackCameraController::PlayAllOnce() { Play(1); }

void CVisTrackCameraController::Clear() {
  m_elapsed = 0.0f;
  m_playing = 0;
  m_single = 0;
  m_sourceTrack = m_targetTrack = nullptr;
  m_takes.clear();
  // Clearing the map invalidates the iterator, and end() is what the other methods test for as no
  // current take.
  m_current = m_takes.end();
}

void CVisTrackCameraController::Update() {
  if (m_playing || m_single) {
    const float now = Now();
    m_elapsed += now - m_lastTime;
    m_lastTime = now;
    // Only a running play ends a take: once a play is over, the camera holds
    // the last take's last frame instead of stepping on every frame.
    if (m_elapsed > m_duration && m_current != m_takes.end()) {
      if (!m_single || m_playing) {
        auto next = std::next(m_current);
        if (next == m_takes.end()) {
          // In a single play the last take stays current and its tracks stay set, which lets the
          // camera go on showing its end.
          if (m_playing && m_single) {
            m_playing = 0;
            m_single = 0;
          } else {
            m_current = m_takes.begin();
          }
        } else {
          m_current = next;
        }
      } else {
        m_playing = 0;
        m_single = 0;
        m_elapsed = 0.0f;
      }
      TakeTracks();
      // A take that follows starts at exactly 0, and the overshoot is dropped: 5.02 of 5.0 seconds
      // does not carry 0.02 over. A finished play skips this, so its time stays past the end.
      if (m_playing || m_single) {
        m_elapsed = 0.0f;
        if (m_sourceTrack) m_sourceTrack->SelectKey(0);
        if (m_targetTrack) m_targetTrack->SelectKey(0);
      }
    }
  }
  // Both tracks are needed for a view; without them nothing is applied this frame.
  if (!m_sourceTrack || !m_targetTrack) return;
  const SVisCameraKeyFrame frame = m_sourceTrack->GetFrame(m_elapsed);
  const CGeoVector3 eye = frame.position;
  const CGeoVector3 focus = m_targetTrack->GetPosition(m_elapsed);
  // Roll tilts the up vector in the world's XY plane: 0 gives (0, 1, 0) and 90 degrees gives (1,
  // 0, 0).
  const CGeoVector3 up = frame.roll == 0.0f ? CGeoVector3(0.0f, 1.0f, 0.0f)
                                            : CGeoVector3(std::sin(frame.roll), std::cos(frame.roll), 0.0f);
  const CGeoVector3 forward = focus - eye;
  const CGeoVector3 side = up.Cross(forward);
  // An eye on its focus, or looking along the up vector, has no frame: the
  // last one stays.
  if (forward.LengthSquared() > 0.0f && side.LengthSquared() > 0.0f) {
    const CGeoVector3 f = VectorNormalize(forward);
    // Side, up and forward become rows 0 to 2. The up row is recomputed from the other two, since
    // the given up vector need not be at right angles to the view.
    const CGeoVector3 r = VectorNormalize(up.Cross(f));
    m_transform.rotation.SetRow(0, r);
    m_transform.rotation.SetRow(1, f.Cross(r));
    m_transform.rotation.SetRow(2, f);
    m_transform.translation = eye;
    m_focus = focus;
  }
  // A take without a usable field of view (0 where a file left it out)
  // would give an infinite projection.
  if (frame.fov > 0.0f && frame.fov < kTrackPi) m_fov = frame.fov;
  ApplyCamera();
}
