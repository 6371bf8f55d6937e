/*
 * Keeps the last error code separately for each thread, starting at zero.
 */
#include "platform/WinError.h"

namespace ff::platform {

namespace {
thread_local uint32_t t_lastError = 0;
} // namespace

uint32_t lastError() { return t_lastError; }
void setLastError(uint32_t code) { t_lastError = code; }

} // namespace ff::platform
