#pragma once
// The display switches of the visual world in one record, owned by the
// visual manager: the rooms of the visual world read them every frame, the
// visual main, the options and the console write them. Nothing here is
// game data; the record lives as long as the manager.

#include <cstdint>

// The overlay switches of the visual objects (read by their overlays).
struct SVisOverlaySwitches {
  uint32_t healthbars = 1;
  uint32_t donuts = 1;
  uint32_t digits = 0;
  uint32_t figureDamageDigits = 0;
  uint32_t buildingDeliverDigits = 0;
  uint32_t fxCache = 1;
};

// Frame-wide flags the interface, the dialogs and the cut scenes set; the
// render passes read them from the frame's input.
struct SVisFrameFlags {
  uint8_t postEffectsEnabled = 1;  // the options' post-effects choice
  uint8_t dialogueCloseUp = 0;     // a dialogue close-up is shown
  uint8_t cutSceneActive = 0;      // a cut scene runs
  uint8_t outlineMode = 0;         // a figure turned invisible: normals pass and edges
};

// Focus of the depth of field: the talk job and the track camera set it, the
// post-effect chains read it.
struct SVisFocus {
  uint8_t talkFocus = 0;               // a dialogue started with a focus
  float avatarPoint[3] = {};           // where the talk job put them
  float npcPoint[3] = {};
  uint8_t onAvatar = 0;                // from the cut-scene take's source tag
  uint8_t onNpc = 0;
};

// The track camera's take: a source tag "pl_HumanAvatar" (the path placed
// relative to the avatar) focuses the NPC, any other the avatar.
void VisSetFocusFromTakeSource(SVisFocus& focus, const char* sourceTag);
// A conversation began: the partner's position becomes the avatar's focus
// point when the partner is an avatar, else the NPC's; a talk with the
// far-talking giant switches the dialogue's depth of field off.
void VisSetTalkFocus(SVisFocus& focus, const float partner[3], bool partnerIsAvatar, bool depthOfFieldOff);

struct SVisSettings {
  SVisOverlaySwitches overlay;
  SVisFrameFlags frame;
  SVisFocus focus;
  // Dialog-state markers are shown and updated only while this is non-zero
  // (the conversation and cut-scene bars clear it while they run).
  uint32_t dialogStates = 1;
  // Set while the in-game interface hides itself: damage digits stand still
  // and do not draw.
  uint8_t interfaceHidden = 0;
  // The near-camera fade of tall nodes, on at start; the in-game layers
  // switch it off while a cut-scene or a dialogue runs.
  uint32_t nearCameraFade = 1;
  // The kind of the camera controller the visual main prepares the frame for
  // (0 isometric, 1 free, 2 debug, 3 still, 4 third person, 5 camera track).
  uint8_t cameraKind = 0;
  // The titan melee's armed flag and time.
  uint8_t titanMeleeArmed = 1;
  int64_t titanMeleeTime = 0;
};

// The manager's record; while no manager runs, a record of defaults.
const SVisSettings& VisGetSettings();
// The manager's record to change; null while no manager runs (the change
// would outlive nothing).
SVisSettings* VisEditSettings();
