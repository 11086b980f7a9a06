#pragma once
// Focus of the depth of field, set from outside the visual main.

struct SVisFocus;

// The track camera's take: a source tag "pl_HumanAvatar" (the path placed
// relative to the avatar) focuses the NPC, any other the avatar.
void VisSetFocusFromTakeSource(SVisFocus& focus, const char* sourceTag);
