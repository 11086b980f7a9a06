#pragma once
// The one table from device formats to OpenGL texture formats.

#include <epoxy/gl.h>

#include "platform/display/DspDevice9Types.h"

struct SGlFormat {
  EDspD3DFormat d3d = D3DFMT_UNKNOWN;
  GLenum internal = 0;      // linear internal format
  GLenum srgbInternal = 0;  // the sRGB form, 0 when the format has none
  GLenum format = 0;        // client format of uploads and read-backs (0: compressed)
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool depth = false;
  bool stencil = false;
  bool renderable = false;  // as a colour target
};

// Null for a format without a GL form.
const SGlFormat* GlFindFormat(EDspD3DFormat format);
