#pragma once
// Focus state of the depth of field, which the talk job and the track
// camera set and the post-effect chains read.

#include <cstdint>

extern uint8_t g_talkFocus;             // a dialogue started with a focus
extern float g_avatarFocusPoint[3];     // where the talk job put them
extern float g_npcFocusPoint[3];
extern uint8_t g_focusOnAvatar;         // from the cut-scene take's source tag
extern uint8_t g_focusOnNpc;
extern float g_avatarFocalDistance;     // the last computed distances
extern float g_npcFocalDistance;
extern float g_dofTime;                 // running time of the plain picture pass

// The track camera's take: a source tag "pl_HumanAvatar" (the path placed
// relative to the avatar) focuses the NPC, any other the avatar.
void VisSetFocusFromTakeSource(const char* sourceTag);
