// Password hashing of the simulated LIMS: PBKDF2-HMAC-SHA256 over the exact password text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lims {

std::string toHex(const std::uint8_t* data, std::size_t size);

// Hex of PBKDF2-HMAC-SHA256(password, salt, iterations), 32 bytes of output.
std::string passwordHash(const std::string& password, const std::string& salt, int iterations);

// Compares two texts in time independent of where they differ.
bool constantTimeEquals(const std::string& a, const std::string& b);

}  // namespace lims
