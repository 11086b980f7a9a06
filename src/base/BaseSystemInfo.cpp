/*
 * Forwards both queries to the platform layer on each call, caching nothing.
 */
#include "base/BaseSystemInfo.h"

#include "platform/PlatformThread.h"

uint32_t CBaseSystemInfo::GetProcessorCount() const { return plat::ProcessorCount(); }

uint64_t CBaseSystemInfo::GetMemoryStatus() const { return plat::PhysicalMemoryBytes(); }
