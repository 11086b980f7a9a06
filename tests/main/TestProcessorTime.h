#pragma once
// The last line of a test program's run: the processor time it took, its own
// and that of the processes it started and waited for. tools/ci-budget.sh
// reads it from CTest's log: unlike wall-clock time it does not grow when
// other work shares the machine.

#include <sys/resource.h>

#include <cstdio>

inline void TestPrintProcessorTime() {
  long long ms = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage use{};
    if (getrusage(who, &use) != 0) continue;
    for (const timeval& t : {use.ru_utime, use.ru_stime}) ms += t.tv_sec * 1000LL + t.tv_usec / 1000;
  }
  std::printf("mb2-test-processor-ms: %lld\n", ms);
}
