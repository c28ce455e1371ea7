#pragma once

#include <QByteArray>
#include <cstdint>

// A seeded generator whose sequence is the same on every platform and standard library (the standard
// distributions are not), so a seed always gives the same school.
class GenRandom
{
public:
    explicit GenRandom(std::uint64_t seed)
    {
        // splitmix64 spreads a small seed over the whole state of xoshiro256**.
        for (auto& s : m_s) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [lo, hi] (rejection keeps it unbiased).
    std::int64_t range(std::int64_t lo, std::int64_t hi)
    {
        if (hi <= lo)
            return lo;
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t x = next();
        while (x >= limit)
            x = next();
        return lo + static_cast<std::int64_t>(x % span);
    }
    int below(int n) { return static_cast<int>(range(0, n - 1)); }
    // True with the given probability in percent.
    bool chance(int percent) { return range(1, 100) <= percent; }

    QByteArray bytes16()
    {
        QByteArray b(16, '\0');
        const std::uint64_t a = next();
        const std::uint64_t c = next();
        for (int i = 0; i < 8; ++i) {
            b[i] = static_cast<char>((a >> (8 * i)) & 0xFF);
            b[8 + i] = static_cast<char>((c >> (8 * i)) & 0xFF);
        }
        return b;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
};
