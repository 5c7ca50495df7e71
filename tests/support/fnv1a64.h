// SPDX-License-Identifier: MIT
// FNV-1a, 64 bits: a short, well-known hash for telling byte strings apart
// in a committed manifest. Not for security. Numbers go in as little-endian
// bytes, so the hash of the same values is the same on every processor.
#ifndef TESTS_SUPPORT_FNV1A64_H
#define TESTS_SUPPORT_FNV1A64_H

#include <stddef.h>
#include <stdint.h>

class Fnv1a64 {
  public:
    void add(const uint8_t *bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            value_ ^= bytes[i];
            value_ *= kPrime;
        }
    }
    void addInt32(int32_t number)
    {
        const uint32_t bits = static_cast<uint32_t>(number);
        const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                  static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
        add(bytes, sizeof bytes);
    }
    uint64_t value() const
    {
        return value_;
    }

  private:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325u;
    static constexpr uint64_t kPrime = 0x100000001b3u;
    uint64_t value_ = kOffsetBasis;
};

#endif
