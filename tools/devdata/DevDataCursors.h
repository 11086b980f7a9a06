#pragma once
// The cursor images of the dev game folder: the base pointer or ring of
// DevCursorImage with a 4 x 4 badge of the name's 16-bit hash in the lower
// right corner, so that no two cursor names share an image.

#include <string>

#include "DevDataImages.h"

SDevImage DevDistinctCursorImage(const std::string& cursorName, bool centred);
