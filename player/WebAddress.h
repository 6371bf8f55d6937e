#pragma once
// Addresses from the document or the option files are opened only as web or
// mail addresses; never as a program or a local file.
#include <QString>
#include <QUrl>
#include <optional>

namespace ff::player {

// http, https and mailto addresses pass; an address without a scheme gets
// https://. Anything else (file:, javascript:, a path, an empty text) is refused.
std::optional<QUrl> SafeWebAddress(const QString& text);

// Opens the address through the shell when it is safe; false when refused or
// nothing could handle it.
bool OpenWebAddress(const QString& text);

} // namespace ff::player
