#pragma once

// Default reply key and initialisation vector (base64 text of 8 bytes each). The client and the
// local catalogue service both start from these; CORVANTA_DES_KEY and CORVANTA_DES_IV override
// them for both alike. Never print or log the values.
namespace corvanta {
inline constexpr const char *kDefaultDesKey = "Q29ydmFudGE=";
inline constexpr const char *kDefaultDesIv = "Wm9ycGxleDc=";
} // namespace corvanta
