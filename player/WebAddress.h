#pragma once
// Addresses from the document or the option files are opened only as web or
// mail addresses; never as a program or a local file.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace ff::player {

// http, https and mailto addresses pass; an address without a scheme gets
// https://. Anything else (file:, javascript:, a path, an empty text) is refused.
std::optional<QUrl> SafeWebAddress(const QString& text);

// Opens the address when it is safe; false when refused or the opener failed.
bool OpenWebAddress(const QString& text);

// Tests and scripted runs replace the desktop's opener (null: the desktop's).
using AddressOpener = std::function<bool(const QUrl&)>;
void SetAddressOpener(AddressOpener opener);

} // namespace ff::player
