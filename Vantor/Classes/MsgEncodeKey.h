// The 7-byte key that scrambles every game-server payload, in both directions. The client and the
// loopback game server include this one definition, so the two can never disagree.
#pragma once

#include <cstddef>

inline constexpr unsigned char msgEncodeKey[7] = {0x5A, 0x3C, 0xA7, 0x19, 0xE2, 0x6D, 0x84};

// XORs payload byte j with key byte j mod 7, restarting at key byte 0 for each payload; applying it
// twice gives the original bytes back. The frame's two length bytes are never passed in.
inline void ScrambleMsgBytes(unsigned char *bytes, size_t length)
{
    size_t k = 0; // j mod 7, without a division per byte
    for (size_t j = 0; j < length; ++j) {
        bytes[j] ^= msgEncodeKey[k];
        if (++k == sizeof(msgEncodeKey)) {
            k = 0;
        }
    }
}
