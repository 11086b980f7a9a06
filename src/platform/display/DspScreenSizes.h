#pragma once
// The screen sizes the devices offer besides the display's own modes, and the
// sizes the dev fonts are baked for (tools/fontbake reads this list, so that
// every size the options dialog can list has its fonts).

#include <cstdint>

struct SDspScreenSize {
  uint32_t width;
  uint32_t height;
};

inline constexpr SDspScreenSize kDspCommonScreenSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},  {1280, 960},
    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080},
    {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};
