#pragma once
// Focus of the depth of field, set from outside the visual main.

struct SVisFocus;

// The track camera's take: a source tag "pl_HumanAvatar" (the path placed
// relative to the avatar) focuses the NPC, any other the avatar.
void VisSetFocusFromTakeSource(SVisFocus& focus, const char* sourceTag);

// A conversation began: the partner's position becomes the avatar's focus
// point when the partner is an avatar, else the NPC's; a talk with the
// far-talking giant switches the dialogue's depth of field off.
void VisSetTalkFocus(SVisFocus& focus, const float partner[3], bool partnerIsAvatar, bool depthOfFieldOff);
