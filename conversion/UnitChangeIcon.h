#pragma once
// Gives an unpacked player stub the chosen main icon: the "MAINICON" icon group
// and its icon images are replaced through the resource update service.
#include "platform/PeResources.h"

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace ff {

// Every failure of the icon replacement; the message begins with
// "Resource update error: ".
class EResourceUpdateError : public std::runtime_error {
public:
    explicit EResourceUpdateError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

constexpr int64_t kMaxIconFileSize = 1048576;

// True on success; every failure raises EResourceUpdateError (or, when the icon
// file cannot be opened or read, std::runtime_error).
bool ReplaceMainIcon(const QString& exePath, const QString& iconPath);
bool IsValidIconFile(const uint8_t* data, int64_t length);
// The first language of the resource, 0 when there is none.
uint16_t GetResourceLanguage(const platform::ResourceModule& module, const platform::ResId& type,
                             const platform::ResId& name);
// Language enumeration callback: stores the language in *param (a uint16_t)
// and stops the enumeration.
bool FirstLanguageCallback(uint16_t language, void* param);
[[noreturn]] void RaiseResourceError(const QString& text);
// As RaiseResourceError, with "(<last error code>)" after the text.
[[noreturn]] void RaiseResourceErrorWithCode(const QString& text);

} // namespace ff
