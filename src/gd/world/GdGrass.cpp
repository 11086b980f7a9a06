/*
 * Holds the grass of a map: a stencil, and a fixed number of layers that each pair a settings
 * record with a density grid. A new object starts from default settings, while a loaded one
 * accepts versions 1 to 4 and converts the older units at once, so the rest of the code sees a
 * single scale. Save writes the settings in the order the version 4 branch of the loader reads
 * them. ComputeChecksum uses an order and a selection of its own, and Dump prints that same
 * selection as text.
 */
#include "gd/world/GdGrass.h"

#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"

// Used for newly made grass only; the loading constructor does not start from these values.
SGdGrassLayer SGdGrassLayer::MakeDefault() {
  SGdGrassLayer l;
  l.BladeTextureFilename = "base/gfx/common/grass01.dds";
  l.LayerValue = 40;
  l.Width = 2.0f;
  l.HeightScale = 2.0f;
  // Values here should stay at or below 1, because the loader takes a larger one for the old scale
  // and divides it by 128.
  l.HeightVariance = 0.15f;
  l.WindWobbelRadius = 0.1f;
  l.WindWobbelSpeed = 0.5f;
  l.WindLuminanceModulator = 0.2f;
  l.ColorVariance = 0.15f;
  // The minimum lies above the maximum in new grass.
  l.LuminanceFactorMin = 0.85f;
  l.LuminanceFactorMax = 0.7f;
  l.BladeColorRed = 0.05f;
  l.BladeColorGreen = 0.7f;
  l.BladeColorBlue = 0.0f;
  l.BladeColorWeightUpper = 1.0f;
  l.BladeColorWeightLower = 0.0f;
  return l;
}

// Each density grid has one cell per kDensityCell units of the size, filled with 0. The division
// drops a remainder, so a size below kDensityCell gives an empty grid.
CGdGrass::CGdGrass(uint32_t sizeX, uint32_t sizeY) : m_stencil(sizeX, sizeY, true) {
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    m_layers[i] = SGdGrassLayer::MakeDefault();
    m_density[i] = CGdByteGrid(sizeX / kDensityCell, sizeY / kDensityCell);
  }
}

namespace {
// Versions 1 to 3 stored three settings as 1/256 steps.
float Steps(uint32_t stored) { return static_cast<float>(static_cast<int32_t>(stored)) / 256.0f; }
constexpr float kInvTwoPi = 0.15915494f;
}  // namespace

CGdGrass::CGdGrass(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Checked before anything else is read, since the layout of every layer depends on it.
  if (version < 1 || version > 4) throw std::runtime_error("CGdGrass::CGdGrass: mapfile: wrong version!");
  m_stencil.Load(in);
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    SGdGrassLayer& l = m_layers[i];
    StreamReadString(in, l.BladeTextureFilename);
    l.LayerValue = StreamRead<uint32_t>(in);
    l.Width = StreamRead<float>(in);
    l.HeightScale = StreamRead<float>(in);
    l.HeightVariance = StreamRead<float>(in);
    l.WindWobbelRadius = StreamRead<float>(in);
    l.WindWobbelSpeed = StreamRead<float>(in);
    if (version == 4) {
      l.WindLuminanceModulator = StreamRead<float>(in);
      l.ColorVariance = StreamRead<float>(in);
      l.LuminanceFactorMin = StreamRead<float>(in);
      l.LuminanceFactorMax = StreamRead<float>(in);
      l.BladeColorRed = StreamRead<float>(in);
      l.BladeColorGreen = StreamRead<float>(in);
      l.BladeColorBlue = StreamRead<float>(in);
      l.BladeColorWeightUpper = StreamRead<float>(in);
      l.BladeColorWeightLower = StreamRead<float>(in);
      // Some version 4 records still carry the old scale, recognised by a value above 1: 19.2
      // becomes 0.15. A value of exactly 1 is kept.
      if (l.HeightVariance > 1.0f) l.HeightVariance /= 128.0f;
    } else {
      // Version 1 has no such field and gets 0, not the 0.2 of new grass.
      l.WindLuminanceModulator = version >= 2 ? StreamRead<float>(in) : 0.0f;
      // The three step values come before the version 3 colours in the stream, so they are read
      // here and converted afterwards.
      const uint32_t a = StreamRead<uint32_t>(in);
      const uint32_t b = StreamRead<uint32_t>(in);
      const uint32_t c = StreamRead<uint32_t>(in);
      // For versions 1 and 2 the colours and their weights stay as the layer was constructed.
      if (version == 3) {
        l.BladeColorRed = StreamRead<float>(in);
        l.BladeColorGreen = StreamRead<float>(in);
        l.BladeColorBlue = StreamRead<float>(in);
        l.BladeColorWeightUpper = StreamRead<float>(in);
        l.BladeColorWeightLower = StreamRead<float>(in);
      }
      // The stored number is read as signed: 64 gives 0.25, and 0xFFFFFFFF gives -1/256.
      l.ColorVariance = Steps(a);
      // The old records store how far the factor lies below 1, so 64 becomes 0.75 and 0 becomes 1.
      l.LuminanceFactorMin = 1.0f - Steps(b);
      l.LuminanceFactorMax = 1.0f - Steps(c);
      // Unconditional here, unlike in version 4: these versions always use the larger scale.
      l.HeightVariance /= 128.0f;
      // The older speeds are larger by a factor of two pi: 3.1416 becomes about 0.5.
      l.WindWobbelSpeed *= kInvTwoPi;
    }
    // The grid closes each layer's record and brings its own size, which is not derived from
    // kDensityCell here.
    m_density[i].Load(in);
  }
}

void CGdGrass::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  m_stencil.Save(out);
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    const SGdGrassLayer& l = m_layers[i];
    StreamWriteString(out, l.BladeTextureFilename);
    StreamWrite<uint32_t>(out, l.LayerValue);
    // The order of this list is the file order. A field moved or added here needs the same change
    // in the loader and a new version.
    for (float v : {l.Width, l.HeightScale, l.HeightVariance, l.WindWobbelRadius, l.WindWobbelSpeed,
                    l.WindLuminanceModulator, l.ColorVariance, l.LuminanceFactorMin, l.LuminanceFactorMax,
                    l.BladeColorRed, l.BladeColorGreen, l.BladeColorBlue, l.BladeColorWeightUpper,
                    l.BladeColorWeightLower}) {
      StreamWrite<float>(out, v);
    }
    m_density[i].Save(out);
  }
}

// LayerValue is not fed, and the density grids and the stencil count by their sizes alone, so
// editing their cells leaves the checksum as it was. The order differs from Save, with the
// luminance maximum before the minimum, and changing it changes the result for the same grass.
void CGdGrass::ComputeChecksum(CBaseStreamOutput& out) const {
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    const SGdGrassLayer& l = m_layers[i];
    for (float v : {l.BladeColorRed, l.BladeColorGreen, l.BladeColorBlue, l.HeightScale, l.HeightVariance, l.Width,
                    l.WindWobbelRadius, l.WindWobbelSpeed, l.WindLuminanceModulator, l.ColorVariance,
                    l.LuminanceFactorMax, l.LuminanceFactorMin}) {
      StreamWrite<float>(out, v);
    }
    StreamWriteString(out, l.BladeTextureFilename);
    StreamWrite<uint32_t>(out, m_density[i].GetWidth());
    StreamWrite<uint32_t>(out, m_density[i].GetHeight());
    StreamWrite<float>(out, l.BladeColorWeightUpper);
    StreamWrite<float>(out, l.BladeColorWeightLower);
  }
  StreamWrite<uint32_t>(out, m_stencil.GetWidth());
  StreamWrite<uint32_t>(out, m_stencil.GetHeight());
}

// The checksum object is itself an output stream, so ComputeChecksum can write straight into it.
// Each value fed to it is also printed below, which lets two dumps with different Crc lines be
// compared field by field.
void CGdGrass::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  ComputeChecksum(crc);
  out.Write("# CGdGrass #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    const SGdGrassLayer& l = m_layers[i];
    GdDumpLine(out, "GrasLayer", i);
    GdDumpLine(out, "HeightScale", l.HeightScale);
    GdDumpLine(out, "HeightVariance", l.HeightVariance);
    GdDumpLine(out, "Width", l.Width);
    GdDumpLine(out, "WindWobbelRadius", l.WindWobbelRadius);
    GdDumpLine(out, "WindWobbelSpeed", l.WindWobbelSpeed);
    GdDumpLine(out, "WindLuminanceModulator", l.WindLuminanceModulator);
    GdDumpLine(out, "ColorVariance", l.ColorVariance);
    GdDumpLine(out, "LuminanceFactorMax", l.LuminanceFactorMax);
    GdDumpLine(out, "LuminanceFactorMin", l.LuminanceFactorMin);
    GdDumpLine(out, "BladeTextureFilename", l.BladeTextureFilename);
    GdDumpLine(out, "Density ResolutionU", m_density[i].GetWidth());
    GdDumpLine(out, "Density ResolutionV", m_density[i].GetHeight());
    GdDumpLine(out, "BladeColorRed", l.BladeColorRed);
    GdDumpLine(out, "BladeColorGreen", l.BladeColorGreen);
    GdDumpLine(out, "BladeColorBlue", l.BladeColorBlue);
    GdDumpLine(out, "BladeColorWeightUpper", l.BladeColorWeightUpper);
    GdDumpLine(out, "BladeColorWeightLower", l.BladeColorWeightLower);
  }
  GdDumpLine(out, "Stencil ResolutionU", m_stencil.GetWidth());
  GdDumpLine(out, "Stencil ResolutionV", m_stencil.GetHeight());
  out.Write("# \\CGdGrass #\n");
}
