#pragma once
// Who makes the product: shown in the windows and used as initial values.

namespace ff::maker {

inline constexpr char kProductName[] = "Zelmora Folioforge Pro";
inline constexpr char kWebsite[] = "https://www.zelmora.example";
inline constexpr char kSupportAddress[] = "support@zelmora.example";
inline constexpr char kCopyright[] = "Copyright (C) 2026 Zelmora";

} // namespace ff::maker
