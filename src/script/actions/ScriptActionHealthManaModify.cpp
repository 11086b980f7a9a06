/*
 * Looks up the tagged entity when the action executes, picks its health or mana aspect by category
 * and attribute, and applies a share of that aspect's maximum. The stream constructor, WriteFields
 * and Save have to agree on one field order, and WriteFields also feeds the checksum.
 */
#include "script/actions/ScriptActionHealthManaModify.h"

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/ScriptWorld.h"

CScriptActionHealthManaModify::CScriptActionHealthManaModify(const std::string& tag, uint8_t op, uint32_t percent,
                                                             uint8_t attribute)
    : CScriptAction(kScriptActionHealthManaModify), m_tag(tag), m_percent(percent), m_operator(op),
      m_attribute(attribute) {}

CScriptActionHealthManaModify::CScriptActionHealthManaModify(CBaseStreamInput& in)
    : CScriptAction(kScriptActionHealthManaModify, in) {
  // The version is not used, but its byte must be consumed or the tag would be read one byte too
  // early.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  m_percent = StreamRead<uint32_t>(in);
  m_operator = StreamRead<uint8_t>(in);
  m_attribute = StreamRead<uint8_t>(in);
}

void CScriptActionHealthManaModify::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  // The operator is written as the byte itself.
  out.Write("(Tag = '" + m_tag + "', Operator = " + std::string(1, static_cast<char>(m_operator)) +
            ", Percent = " + std::to_string(m_percent) + ", Type = " + std::to_string(GetType()) + ")");
}

void CScriptActionHealthManaModify::Execute() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByScriptTag(m_tag) : nullptr;
  // A missing or dead entity ends the action without a change or a notification.
  if (!entity || !entity->IsAlive()) return;
  CGdAspectAttributesBase* aspect = nullptr;
  if (entity->GetCategory() == kGdCategoryFigure) {
    if (m_attribute == kHealth) aspect = static_cast<CGdFigure*>(entity)->GetAspectHealth();
    else if (m_attribute == kMana) aspect = static_cast<CGdAspectAttributesBase*>(entity->GetAspect(kGdAspectTypeMana));
    else return;
  } else if (entity->GetCategory() == kGdCategoryBuilding) {
    if (m_attribute != kHealth) return;
    aspect = static_cast<CGdBuilding*>(entity)->GetAspectHealth();
  } else {
    return;
  }
  if (aspect) {
    // With a maximum of 250 and Percent 20 this is 250 * 20 * 0.01 = 50. Percent is unsigned, so
    // lowering a value takes kSubtract.
    const float amount =
        static_cast<float>(static_cast<double>(aspect->GetMaximum() * static_cast<float>(m_percent)) * 0.01);
    switch (m_operator) {
      case kAssign:
        aspect->SetCurrent(amount);
        break;
      case kAdd:
        aspect->ModifyCurrent(amount);
        break;
      case kSubtract:
        aspect->ModifyCurrent(-amount);
        break;
      default:
        break;
    }
  }
  // Sent for health only. It is reached even when the entity has no such aspect or the operator is
  // unknown, so it does not prove that the value changed.
  if (m_attribute == kHealth) ScriptNotifyHealthChanged(*entity);
}

void CScriptActionHealthManaModify::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  StreamWrite<uint32_t>(out, m_percent);
  StreamWrite<uint8_t>(out, m_operator);
  StreamWrite<uint8_t>(out, m_attribute);
}

void CScriptActionHealthManaModify::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionHealthManaModify::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}
