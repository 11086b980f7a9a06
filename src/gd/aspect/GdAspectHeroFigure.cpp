/*
 * Stores, checksums and dumps the hero slot number of a figure, with Save and the loading
 * constructor keeping the same field order.
 */
#include "gd/aspect/GdAspectHeroFigure.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"

CGdAspectHeroFigure::CGdAspectHeroFigure(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeHeroFigure, in, mode, load) {
  // In a mode without a body the position stays at its initial 0.
  if (!SavesBody(mode)) return;
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error("CGdAspectHeroFigure: save-file wrong version!");
  m_heroPosition = StreamRead<uint16_t>(in);
}

void CGdAspectHeroFigure::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, m_heroPosition);
}

// The slot follows the base data into the checksum, so two game states that differ just in a
// hero's slot give different checksum input.
void CGdAspectHeroFigure::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint16_t>(out, m_heroPosition);
}

void CGdAspectHeroFigure::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectHeroFigure #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "HeroPosition", static_cast<uint32_t>(m_heroPosition));
  out.Write("# \\AspectHeroFigure #\n");
}
