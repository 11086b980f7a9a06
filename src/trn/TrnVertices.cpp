/*
 * Forwards the vertex count with the fixed stride and format to Create, under one of two usages.
 */
#include "trn/TrnVertices.h"

#include "dsp/DspBuffer.h"

CTrnVertices::CTrnVertices(uint32_t vertexCount, bool dynamicAppend) {
  Create(vertexCount, kStride, kFormat,
         dynamicAppend ? uint32_t(kDspUsageDynamicAppend)
                       : uint32_t(kDspUsageDynamic | kDspUsageWriteOnly | kDspUsageDefaultPool));
}
