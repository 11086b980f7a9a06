#pragma once
// The factory entries of spell classes built from the usual constructors:
// (source, team, power, target, spell id) and the savegame constructor.

#include <cstdint>

#include "gd/spell/GdSpellFactory.h"

class CBaseStreamInputSeekable;
class CGdListenerLoadSaveLoad;
class CGdTarget;

template <class T>
CGdEntity* GdSpellCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                         uint32_t /*extra*/) {
  return new T(source, team, power, target, spellId);
}
template <class T>
CGdEntity* GdSpellLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                       uint32_t spellId) {
  return new T(in, mode, load, spellId);
}
template <class T>
void GdSpellRegister(CGdSpellFactory::Table& table, EGdSpellClass cls) {
  CGdSpellFactory::Register(table, cls, {&GdSpellCreate<T>, &GdSpellLoad<T>});
}
// Classes that act in their constructor and are never saved.
template <class T>
void GdSpellRegisterUnsaved(CGdSpellFactory::Table& table, EGdSpellClass cls) {
  CGdSpellFactory::Register(table, cls, {&GdSpellCreate<T>, nullptr});
}
