#include "gd/core/GdDump.h"

#include <cstdio>

std::string GdFormatFloat(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
  return buf;
}
