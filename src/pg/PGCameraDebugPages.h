#pragma once
// The cameras' pages of the developers' overlay: the iso, free and debug
// cameras each show their pose text, and the iso page marks its focus with
// the world label "LookAt" 2 m above it. A page asks for the camera of its
// mode each time it is drawn, so a camera made anew (a savegame's) is the
// one it shows; a mode without a camera draws nothing.

#include <cstdint>
#include <functional>

class CDebugMain;
class CVisCameraController;

using PGCameraOfMode = std::function<const CVisCameraController*(uint32_t mode)>;

void PGAddCameraDebugPages(CDebugMain& overlay, PGCameraOfMode camera);
