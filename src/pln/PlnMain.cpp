#include "pln/PlnMain.h"

#include "pln/PlnWind.h"

std::unique_ptr<CPlnWind> CPlnMain::CreateWind(const SPlnWindParameters& parameters, CFastRandom& random) {
  return std::make_unique<CPlnWindST>(parameters, random);
}
