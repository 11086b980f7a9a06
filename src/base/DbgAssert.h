#pragma once
// Failed assertions: logged, shown to the user, who ends the process or goes on.

// Both return only when the user chose to go on.
void BaseAssert(const char* file, int line, const char* expression);
void BaseAssertMsg(const char* file, int line, const char* expression, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define BASE_ASSERT(expr) \
  do {                                                 \
    if (!(expr)) BaseAssert(__FILE__, __LINE__, #expr); \
  } while (0)

#define BASE_ASSERT_MSG(expr, ...)                                  \
  do {                                                              \
    if (!(expr)) BaseAssertMsg(__FILE__, __LINE__, #expr, __VA_ARGS__); \
  } while (0)
