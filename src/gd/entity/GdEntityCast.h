#pragma once
// Casts of entities in hot loops. Nearly every figure and building of a game
// is of that very class, so its type is compared first, sparing the general
// cast's search of the class tree; any other class takes the general cast,
// so the answer is always the general cast's.

#include <type_traits>
#include <typeinfo>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"

template <class TEntity>
auto* GdAsFigure(TEntity* entity) {
  using Result = std::conditional_t<std::is_const_v<TEntity>, const CGdFigure, CGdFigure>;
  if (!entity) return static_cast<Result*>(nullptr);
  if (typeid(*entity) == typeid(CGdFigure)) return static_cast<Result*>(entity);
  return dynamic_cast<Result*>(entity);
}

template <class TEntity>
auto* GdAsBuilding(TEntity* entity) {
  using Result = std::conditional_t<std::is_const_v<TEntity>, const CGdBuilding, CGdBuilding>;
  if (!entity) return static_cast<Result*>(nullptr);
  if (typeid(*entity) == typeid(CGdBuilding)) return static_cast<Result*>(entity);
  return dynamic_cast<Result*>(entity);
}

template <class TEntity>
auto* GdAsPositioned(TEntity* entity) {
  using Result = std::conditional_t<std::is_const_v<TEntity>, const CGdEntityPositioned, CGdEntityPositioned>;
  if (!entity) return static_cast<Result*>(nullptr);
  const std::type_info& type = typeid(*entity);
  if (type == typeid(CGdFigure) || type == typeid(CGdBuilding)) return static_cast<Result*>(entity);
  return dynamic_cast<Result*>(entity);
}
