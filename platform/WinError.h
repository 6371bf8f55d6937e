#pragma once
// Failures of the resource service set a Windows error code, so messages read
// the same as on Windows.
#include <cstdint>

namespace ff::platform {

namespace winerr {
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kInvalidData = 13;
constexpr uint32_t kWriteFault = 29;
constexpr uint32_t kReadFault = 30;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kNotSupported = 50;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kBadExeFormat = 193;
constexpr uint32_t kResourceDataNotFound = 1812;
constexpr uint32_t kResourceTypeNotFound = 1813;
constexpr uint32_t kResourceNameNotFound = 1814;
constexpr uint32_t kResourceLangNotFound = 1815;
} // namespace winerr

// The calling thread's last error code.
uint32_t lastError();
void setLastError(uint32_t code);

} // namespace ff::platform
