#include "DevDataImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "ToolTerrainTextures.h"
#include "dsp/image/DspImageCodec.h"

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint32_t Scale(uint32_t argb, float f) {
  auto c = [&](int shift) {
    const float v = static_cast<float>((argb >> shift) & 0xFF) * f;
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f));
  };
  return Argb(argb >> 24, c(16), c(8), c(0));
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// FNV-1a: a stable colour for a name.
uint32_t NameHash(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

SDevImage Filled(uint32_t w, uint32_t h, uint32_t argb) {
  SDevImage image;
  image.width = w;
  image.height = h;
  image.argb.assign(static_cast<size_t>(w) * h, argb);
  return image;
}

// A panel: a vertical gradient from `top` to `top` darkened, with a border.
SDevImage Panel(uint32_t w, uint32_t h, uint32_t top, uint32_t border, uint32_t borderWidth) {
  SDevImage image = Filled(w, h, top);
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t fill = Scale(top, 1.0f - 0.45f * static_cast<float>(y) / static_cast<float>(h));
    for (uint32_t x = 0; x < w; ++x) {
      const bool edge = x < borderWidth || y < borderWidth || x >= w - borderWidth || y >= h - borderWidth;
      image.argb[y * w + x] = edge ? border : fill;
    }
  }
  return image;
}

uint32_t CursorColour(const std::string& name) {
  const std::string n = Lower(name);
  if (Contains(n, "busy")) return Argb(255, 240, 180, 40);
  if (Contains(n, "not_possible") || Contains(n, "impossible") || Contains(n, "disabled") || Contains(n, "badplace") ||
      Contains(n, "invalid") || Contains(n, "enemy") || Contains(n, "attack")) {
    return Argb(255, 230, 60, 50);
  }
  if (Contains(n, "possible") || Contains(n, "enabled") || Contains(n, "friendly")) return Argb(255, 80, 210, 90);
  if (Contains(n, "waypoint")) return Argb(255, 90, 170, 240);
  if (Contains(n, "active") || Contains(n, "dialog") || Contains(n, "merchant") || Contains(n, "work")) {
    return Argb(255, 250, 220, 120);
  }
  return Argb(255, 245, 245, 245);
}

// The classic pointer: a head from the corner and a tail down to the right
// (pixel centres inside the outline, even-odd rule).
bool InArrow(uint32_t px, uint32_t py) {
  static constexpr float kOutline[][2] = {{0, 0}, {0, 22}, {6, 17}, {10, 26}, {14, 24.5f}, {10, 16}, {17, 16}};
  constexpr size_t n = sizeof kOutline / sizeof kOutline[0];
  const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = kOutline[i][0], yi = kOutline[i][1], xj = kOutline[j][0], yj = kOutline[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace

std::string DevTgaBytes(const SDevImage& image) { return ToolTgaBytes(image.width, image.height, image.argb); }

std::string DevBmpBytes(const SDevImage& image) {
  const uint32_t stride = (image.width * 3 + 3) & ~3u;
  const uint32_t pixels = stride * image.height;
  std::string out;
  const auto le = [&out](uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  out += "BM";
  le(54 + pixels, 4);  // file size
  le(0, 4);            // reserved
  le(54, 4);           // pixel offset
  le(40, 4);           // info header size
  le(image.width, 4);
  le(image.height, 4);  // positive: bottom-up rows
  le(1, 2);             // planes
  le(24, 2);            // bits per pixel
  le(0, 4);             // no compression
  le(pixels, 4);
  le(2835, 4);  // 72 dpi
  le(2835, 4);
  le(0, 4);
  le(0, 4);
  for (uint32_t row = image.height; row-- > 0;) {
    for (uint32_t x = 0; x < image.width; ++x) le(image.argb[row * image.width + x] & 0xFFFFFF, 3);
    out.append(stride - image.width * 3, '\0');
  }
  return out;
}

std::string DevJpegBytes(const SDevImage& image) {
  SDspRgbaImage rgba;
  rgba.width = image.width;
  rgba.height = image.height;
  rgba.rgba.reserve(image.argb.size() * 4);
  for (uint32_t p : image.argb) {
    rgba.rgba.push_back(static_cast<uint8_t>(p >> 16));
    rgba.rgba.push_back(static_cast<uint8_t>(p >> 8));
    rgba.rgba.push_back(static_cast<uint8_t>(p));
    rgba.rgba.push_back(static_cast<uint8_t>(p >> 24));
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!DspWriteJpeg(rgba, 90, bytes, &error)) throw std::runtime_error("JPEG encoding failed: " + error);
  return std::string(bytes.begin(), bytes.end());
}

SDevImage DevCursorImage(const std::string& cursorName, bool centred) {
  constexpr uint32_t kSize = 32;
  const uint32_t colour = CursorColour(cursorName);
  const uint32_t outline = Argb(255, 20, 20, 20);
  SDevImage image = Filled(kSize, kSize, 0);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      uint32_t& p = image.argb[y * kSize + x];
      if (centred) {
        const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r >= 8.0f && r < 11.0f) p = colour;
        else if ((r >= 7.0f && r < 8.0f) || (r >= 11.0f && r < 12.0f)) p = outline;
        else if (r < 2.0f) p = colour;
      } else if (InArrow(x, y)) {
        const bool edge = x == 0 || y == 0 || !InArrow(x - 1, y) || !InArrow(x + 1, y) || !InArrow(x, y - 1) ||
                          !InArrow(x, y + 1);
        p = edge ? outline : colour;
      }
    }
  }
  return image;
}

// An arrow head pointing left or right on a clear ground, outlined dark.
SDevImage Arrow(bool left, uint32_t colour) {
  constexpr uint32_t kSide = 32;
  SDevImage image = Filled(kSide, kSide, 0);
  const uint32_t outline = Argb(255, 30, 24, 18);
  for (uint32_t y = 0; y < kSide; ++y) {
    // Half the arrow's height at this column: 0 at its point, 12 at its back.
    const float dy = std::fabs(static_cast<float>(y) + 0.5f - kSide * 0.5f);
    for (uint32_t x = 4; x < kSide - 4; ++x) {
      const float along = static_cast<float>(left ? x - 4 : kSide - 5 - x);
      const float half = along * 0.5f;
      if (dy > half) continue;
      const bool edge = dy > half - 1.5f || along > static_cast<float>(kSide - 10);
      image.argb[y * kSide + x] = edge ? outline : colour;
    }
  }
  return image;
}

// A triangle pointing up, down, left or right in the middle of a square
// button, in `colour` over the button's own face.
enum class EPointing { kUp, kDown, kLeft, kRight };
SDevImage PointerButton(EPointing pointing, uint32_t face, uint32_t border, uint32_t colour) {
  constexpr uint32_t kSide = 32;
  SDevImage image = Panel(kSide, kSide, face, border, 2);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      // along: 0 at the triangle's back, 1 at its point; across: from its axis.
      float along = 0, across = 0;
      const float fx = (static_cast<float>(x) + 0.5f - 16.0f) / 9.0f, fy = (static_cast<float>(y) + 0.5f - 16.0f) / 9.0f;
      switch (pointing) {
        case EPointing::kUp: along = 0.5f - fy * 0.5f; across = fx; break;
        case EPointing::kDown: along = 0.5f + fy * 0.5f; across = fx; break;
        case EPointing::kLeft: along = 0.5f - fx * 0.5f; across = fy; break;
        case EPointing::kRight: along = 0.5f + fx * 0.5f; across = fy; break;
      }
      if (along >= 0.0f && along <= 1.0f && std::fabs(across) <= 1.0f - along) image.argb[y * kSide + x] = colour;
    }
  }
  return image;
}

// A middle-dark hue of its own for a name.
uint32_t HashedHue(const std::string& name) {
  const uint32_t h = NameHash(name);
  return Argb(255, 50 + (h & 0x5F), 50 + ((h >> 8) & 0x5F), 50 + ((h >> 16) & 0x5F));
}

// An action-bar icon: a tile in its own hue with a sign of what it stands
// for (units: a hammer for workers, a sword, a bow, a star for casters, a
// horseshoe for riders; a house for a building, an arrow up for an upgrade),
// so that each button tells its meaning at a glance.
SDevImage ActionIcon(const std::string& n, uint32_t gold) {
  constexpr uint32_t kSide = 64;
  enum class ESign { kHammer, kSword, kBow, kStar, kHorseshoe, kHouse, kUpgrade };
  ESign sign = ESign::kHammer;
  uint32_t hue = Argb(255, 120, 96, 60);
  const uint32_t named = HashedHue(n);
  if (Contains(n, "icon/buildings/")) sign = ESign::kHouse, hue = named;
  else if (Contains(n, "icon/upgrades/")) sign = ESign::kUpgrade, hue = named;
  // Skills in their line's own hue: a bow for the ranged lines, a star for
  // magic, a sword for the rest.
  else if (Contains(n, "icon/skills/"))
    sign = Contains(n, "bow") || Contains(n, "Ranged") ? ESign::kBow
           : Contains(n, "Magic") || Contains(n, "Enchant") || Contains(n, "Domination") || Contains(n, "Illusion") ||
                   Contains(n, "Necromancy") || Contains(n, "Demonology")
               ? ESign::kStar
               : ESign::kSword,
    hue = HashedHue(n.substr(0, n.rfind('_')));
  else if (Contains(n, "_300_")) sign = ESign::kSword, hue = Argb(255, 150, 50, 44);
  else if (Contains(n, "_301_")) sign = ESign::kBow, hue = Argb(255, 48, 120, 60);
  else if (Contains(n, "_302_")) sign = ESign::kStar, hue = Argb(255, 70, 70, 160);
  else if (Contains(n, "_303_")) sign = ESign::kHorseshoe, hue = Argb(255, 150, 110, 40);
  // Resource workers: the hammer over the colour of their good.
  else if (Contains(n, "stone")) hue = Argb(255, 110, 110, 116);
  else if (Contains(n, "iron") || Contains(n, "silver")) hue = Argb(255, 90, 110, 150);
  else if (Contains(n, "verdin")) hue = Argb(255, 60, 130, 90);
  SDevImage image = Panel(kSide, kSide, Scale(hue, 1.3f), gold, 3);
  const uint32_t ink = Argb(255, 245, 235, 210);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const auto in = [&](float l, float t, float r, float b) { return fx >= l && fx < r && fy >= t && fy < b; };
      const float dx = fx - 32.0f, dy = fy - 30.0f, r = std::sqrt(dx * dx + dy * dy);
      bool on = false;
      switch (sign) {
        case ESign::kHammer: on = in(16, 14, 48, 25) || in(29, 25, 35, 52); break;
        case ESign::kSword: on = in(29, 10, 35, 42) || in(18, 42, 46, 47) || in(30, 47, 34, 55); break;
        case ESign::kBow: {
          const float bx = fx - 40.0f, by = fy - 32.0f, br = std::sqrt(bx * bx + by * by);
          on = (br >= 19.0f && br < 22.5f && bx < 0.0f) || in(38, 12, 40, 52) || in(14, 31, 50, 33) ||
               (fx >= 46 && fx < 52 && std::fabs(fy - 32.0f) <= 52.0f - fx);
          break;
        }
        case ESign::kStar: {
          const float a = std::atan2(dy, dx);
          on = r < 9.0f + 11.0f * std::pow(std::fabs(std::cos(2.5f * a)), 3.0f);
          break;
        }
        case ESign::kHorseshoe: on = r >= 11.0f && r < 18.0f && !(dy > 6.0f && std::fabs(dx) < 9.0f); break;
        case ESign::kHouse: on = in(18, 30, 46, 52) || (fy >= 12 && fy < 30 && std::fabs(fx - 32.0f) <= (fy - 12.0f) * 1.1f); break;
        case ESign::kUpgrade: on = in(27, 30, 37, 52) || (fy >= 10 && fy < 30 && std::fabs(fx - 32.0f) <= (fy - 10.0f) * 0.8f); break;
      }
      if (on) image.argb[y * kSide + x] = ink;
    }
  }
  return image;
}

SDevImage DevPlaceholderImage(const std::string& path) {
  const std::string n = Lower(path);
  const uint32_t bronze = Argb(255, 92, 70, 44);
  const uint32_t gold = Argb(255, 200, 170, 110);
  const bool disabled = Contains(n, "disabled") || Contains(n, "disabeld");
  // The drop-downs' opener and the scroll bars' and sliders' step buttons
  // point where they move; the thumb and handle are raised bronze.
  if (Contains(n, "dropdown_down_btn") || Contains(n, "scrollbar_up_btn") || Contains(n, "scrollbar_down_btn") ||
      Contains(n, "scrollbar_left") || Contains(n, "scrollbar_right")) {
    const EPointing pointing = Contains(n, "scrollbar_up") ? EPointing::kUp
                               : Contains(n, "left")       ? EPointing::kLeft
                               : Contains(n, "right")      ? EPointing::kRight
                                                           : EPointing::kDown;
    return PointerButton(pointing, Argb(255, 52, 42, 30), disabled ? Argb(255, 90, 86, 80) : gold,
                         disabled ? Argb(255, 110, 106, 100) : gold);
  }
  if (Contains(n, "scrollbar_scroll_btn") || Contains(n, "scrollbar_handle")) return Panel(32, 32, Scale(gold, 0.8f), bronze, 2);
  // An empty action-bar slot and a skill slot before its skill's icon: a
  // dark recess, plainly unlike any button.
  if (Contains(n, "actionbar_empty") || Contains(n, "skill_slot_empty")) {
    return Panel(64, 64, Argb(255, 26, 22, 18), Argb(255, 58, 48, 36), 3);
  }
  // The tiles of a selection of several figures: a dark recess behind each
  // group's picture, framed in bronze; the active part of the selection in
  // gold.
  if (Contains(n, "detail_unit_back")) {
    return Contains(n, "selected") ? Panel(64, 64, Argb(255, 58, 48, 30), gold, 4)
                                   : Panel(64, 64, Argb(255, 30, 26, 22), bronze, 3);
  }
  if (Contains(n, "icon/units/") || Contains(n, "icon/buildings/") || Contains(n, "icon/upgrades/") ||
      Contains(n, "icon/skills/")) {
    return ActionIcon(n, gold);
  }
  // Minimap dots are white discs (the minimap colours them), drawn over an
  // outline of the same size: a dark ring round the disc, so that a dot
  // stands out on any ground; alert markers are frames.
  if (Contains(n, "minimap/ui_oth_minimap_dot_")) {
    // 16 units across: some 10 pixels at 640 x 480, where smaller dots were
    // lost on the ground.
    constexpr uint32_t kSide = 16;
    const bool outline = Contains(n, "_outline");
    SDevImage image = Filled(kSide, kSide, 0);
    for (uint32_t y = 0; y < kSide; ++y) {
      for (uint32_t x = 0; x < kSide; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - 8.0f, dy = static_cast<float>(y) + 0.5f - 8.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (outline ? (r >= 5.0f && r < 8.0f) : r < 6.0f) image.argb[y * kSide + x] = outline ? Argb(255, 12, 12, 12) : Argb(255, 255, 255, 255);
      }
    }
    return image;
  }
  if (Contains(n, "minimap/marker_")) return Panel(16, 16, Argb(0, 0, 0, 0), Argb(255, 255, 255, 255), 2);
  // Over an item's icon: the set highlight a frame, the set marker a corner.
  if (Contains(n, "equi_button_item_inner_highlight")) return Panel(64, 64, Argb(0, 0, 0, 0), Argb(255, 250, 220, 120), 4);
  if (Contains(n, "equi_item_set_icon")) {
    SDevImage image = Filled(64, 64, 0);
    for (uint32_t y = 0; y < 14; ++y) {
      for (uint32_t x = 0; x < 14 - y; ++x) image.argb[y * 64 + x] = Argb(255, 69, 113, 194);
    }
    return image;
  }
  if (Contains(n, "arrow_left") || Contains(n, "arrow_right")) {
    return Arrow(Contains(n, "arrow_left"), Scale(gold, Contains(n, "over") ? 1.25f : Contains(n, "down") ? 0.7f : 1.0f));
  }
  if (Contains(n, "button")) {
    // A button that cannot be pressed is grey.
    if (disabled) return Panel(128, 32, Argb(255, 70, 68, 64), Argb(255, 120, 116, 110), 2);
    const float f = Contains(n, "over") ? 1.35f : Contains(n, "down") ? 0.7f : 1.0f;
    return Panel(128, 32, Scale(bronze, f), Scale(gold, f), 2);
  }
  if (Contains(n, "logo")) {
    SDevImage image = Panel(256, 128, Argb(255, 60, 40, 80), gold, 4);
    // Add-on logos differ by a band of their own colour.
    const uint32_t band = Contains(n, "addon2") ? Argb(255, 60, 160, 200)
                          : Contains(n, "addon1") ? Argb(255, 200, 90, 60)
                          : Contains(n, "mod")    ? Argb(255, 90, 200, 90)
                                                  : gold;
    for (uint32_t y = 56; y < 72; ++y) {
      for (uint32_t x = 16; x < 240; ++x) image.argb[y * 256 + x] = band;
    }
    return image;
  }
  // The message box stands over other dialogs: framed, so that it stands out.
  if (Contains(n, "message_box/message_back")) return Panel(256, 128, Argb(255, 30, 26, 22), gold, 2);
  if (Contains(n, "background") || Contains(n, "_back.") || Contains(n, "credits")) {
    return Panel(256, 256, Argb(255, 38, 44, 62), Argb(255, 38, 44, 62), 0);
  }
  if (Contains(n, "box") || Contains(n, "headline") || Contains(n, "dialog") || Contains(n, "panel") ||
      Contains(n, "character_screen")) {
    return Panel(128, 64, Argb(220, 40, 34, 28), gold, 2);
  }
  const uint32_t h = NameHash(n);
  return Panel(64, 64, Argb(255, 64 + (h & 0x7F), 64 + ((h >> 8) & 0x7F), 64 + ((h >> 16) & 0x7F)), gold, 2);
}

SDevImage DevCreditsBackground(int index) {
  static constexpr uint32_t kTops[] = {0xFF283C5A, 0xFF3C2A46, 0xFF2A4636};
  const uint32_t top = kTops[static_cast<size_t>(index) % 3];
  return Panel(256, 192, top, top, 0);
}
