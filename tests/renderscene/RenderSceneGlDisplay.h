/*
 * Turns an exception from the display's constructor into a null pointer with a reason, on which
 * the macro ends the calling test.
 */
#pragma once
// The OpenGL display of the render-scene tests, or a skip (a failure under
// MB2_REQUIRE_GL=1) when OpenGL cannot start here.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "RenderScene.h"
#include "support/DspTestDisplay.h"

// Leaves `why` untouched on success; an exception not derived from std::exception still reaches
// the caller.
inline std::unique_ptr<CRenderSceneDisplay> OpenRenderSceneGlDisplay(std::string& why, uint32_t width = 640,
                                                                     uint32_t height = 480) {
  try {
    return std::make_unique<CRenderSceneDisplay>(ERenderSceneDevice::Gl, width, height);
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

// Expands to bare statements so that `display` outlives the check, hence one use per scope
// (`glWhy_` would clash). FAIL and GTEST_SKIP return, so the enclosing function must return void.
#define MB2_OPEN_GL_DISPLAY(display)                                         \
  std::string glWhy_;                                                        \
  auto display = OpenRenderSceneGlDisplay(glWhy_);                           \
  if (!display) {                                                            \
    if (DspTestGlRequired()) FAIL() << "OpenGL could not start: " << glWhy_; \
    GTEST_SKIP() << "OpenGL could not start: " << glWhy_;                   \
  }
