// Who makes the program and where to reach them: shown in the about box and in the message that
// How To gives when the help file is missing.
#pragma once

namespace maker {

inline constexpr const char* kName = "The Tolvek Digitizer developers";
inline constexpr const char* kYear = "2026";
inline constexpr const char* kEmail = "tolvek-digitizer@example.org";
// The web address as people write it, and the URL a browser opens for it.
inline constexpr const char* kWebAddress = "www.example.org/tolvek-digitizer";
inline constexpr const char* kWebUrl = "https://www.example.org/tolvek-digitizer";

} // namespace maker
