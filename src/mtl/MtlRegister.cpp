/*
 * Ties the type key of each effect material to a function that builds it from a stream, so that
 * the factory can create one without knowing its class.
 */
#include "mtl/MtlRegister.h"

#include <memory>

#include "mtl/MtlBlackHole.h"
#include "mtl/MtlLava.h"
#include "mtl/MtlReflectRefract.h"
#include "mtl/MtlRushwater.h"
#include "mtl/MtlRushwater2.h"
#include "mtl/MtlSH4.h"
#include "mtl/MtlVolumetricFog.h"

namespace {

// Each instantiation is a plain function whose address can be registered; the caller owns the new
// material through its base pointer.
template <class T>
std::unique_ptr<CDspMaterial> MtlCreate(CBaseStreamInput& stream) {
  return std::make_unique<T>(stream);
}

}  // namespace

void MtlRegisterMaterials() {
  CDspMaterial::RegisterCreator(kDspMtlVolumetricFog, &MtlCreate<CMtlVolumetricFog>);
  CDspMaterial::RegisterCreator(kDspMtlSH4, &MtlCreate<CMtlSH4>);
  CDspMaterial::RegisterCreator(kDspMtlRushwater, &MtlCreate<CMtlRushwater>);
  CDspMaterial::RegisterCreator(kDspMtlReflectRefract, &MtlCreate<CMtlReflectRefract>);
  CDspMaterial::RegisterCreator(kDspMtlLava, &MtlCreate<CMtlLava>);
  CDspMaterial::RegisterCreator(kDspMtlBlackHole, &MtlCreate<CMtlBlackHole>);
  CDspMaterial::RegisterCreator(kDspMtlRushwater2, &MtlCreate<CMtlRushwater2>);
}
