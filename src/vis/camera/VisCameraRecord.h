#pragma once
// Pieces the cameras' savegame records share.

#include "base/GeoVector3.h"

class CBaseStreamInput;
class CBaseStreamOutput;

// A float of a record; a non-finite one throws std::runtime_error naming it.
float VisCameraReadFinite(CBaseStreamInput& in, const char* record);
CGeoVector3 VisCameraReadFiniteVector(CBaseStreamInput& in, const char* record);
void VisCameraWriteVector(CBaseStreamOutput& out, const CGeoVector3& v);
// The horizontal part of a row, normalised unless it is too short.
CGeoVector3 VisCameraHorizontal(const CGeoVector3& row);
