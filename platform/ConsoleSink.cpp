// The console sink, the same on every system.
#include "platform/Console.h"

namespace vemtra {

namespace {
ConsoleSink g_sink = nullptr;
void* g_sinkContext = nullptr;
}  // namespace

void SetConsoleSink(ConsoleSink sink, void* context) {
  g_sink = sink;
  g_sinkContext = context;
}

ConsoleSink CurrentConsoleSink(void** context) {
  *context = g_sinkContext;
  return g_sink;
}

}  // namespace vemtra
