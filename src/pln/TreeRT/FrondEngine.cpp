#include "pln/TreeRT/FrondEngine.h"

#include "pln/TreeRT/TreeRTContext.h"

CFrondEngine::CFrondEngine(CTreeRTContext& context)
    : m_context(&context), profile(CBezierSpline::CreateFromText(context.SplineCache(), kDefaultProfile)) {}
