#pragma once
// What the game overlay's pages share: the game entity of a drawable and the
// number texts of the pages.

#include <sstream>
#include <string>

class CDrwNode;
class CGdEntity;
class CGeoVector3;

// The entity behind an entity's visual twin; null for other drawables.
CGdEntity* DebugEntityOf(CDrwNode* node);
// "(x/y/z)" in fixed notation with two decimals, without the brackets.
std::string DebugFixed2(const CGeoVector3& v);
// "(x/y/z)" with the stream's default number format, without the brackets.
std::string DebugDefault(const CGeoVector3& v);
