#pragma once

// A seeded byte mutator for the tests that feed damaged variants of good files to a reader:
// bit flips, boundary values in 16- and 32-bit fields (either byte order), cuts, lost and
// repeated runs, and splices with another file of the corpus. The same seed gives the same
// inputs on every run.

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace glimmora::test {

class Mutator {
public:
    explicit Mutator(uint32_t seed)
        : m_rng(seed)
    {
    }

    std::vector<uint8_t> Mutate(const std::vector<std::vector<uint8_t>>& corpus)
    {
        std::vector<uint8_t> v = corpus[Below(corpus.size())];
        const size_t rounds = 1 + Below(4);
        for (size_t i = 0; i < rounds && !v.empty(); ++i)
            MutateOnce(v, corpus);
        return v;
    }

private:
    size_t Below(size_t n) { return n ? size_t(m_rng() % n) : 0; }

    void MutateOnce(std::vector<uint8_t>& v, const std::vector<std::vector<uint8_t>>& corpus)
    {
        static constexpr uint32_t kInteresting[] = { 0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x4000, 0x7FFF, 0x8000, 0xFFFF,
            0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF };
        const size_t at = Below(v.size());
        switch (Below(7)) {
        case 0: // flip a bit
            v[at] ^= uint8_t(1u << Below(8));
            break;
        case 1: // a random byte
            v[at] = uint8_t(m_rng());
            break;
        case 2: { // a boundary value in a 16- or 32-bit field, either byte order
            const uint32_t value = kInteresting[Below(std::size(kInteresting))];
            const size_t width = Below(2) ? 4 : 2;
            const bool big = Below(2);
            for (size_t i = 0; i < width && at + i < v.size(); ++i)
                v[at + i] = uint8_t(value >> (8 * (big ? width - 1 - i : i)));
            break;
        }
        case 3: // cut
            v.resize(at);
            break;
        case 4: { // lose a run of bytes
            const size_t n = std::min(v.size() - at, 1 + Below(64));
            v.erase(v.begin() + long(at), v.begin() + long(at + n));
            break;
        }
        case 5: { // repeat a run of bytes
            const size_t n = std::min(v.size() - at, 1 + Below(64));
            std::vector<uint8_t> run(v.begin() + long(at), v.begin() + long(at + n));
            v.insert(v.begin() + long(Below(v.size())), run.begin(), run.end());
            break;
        }
        default: { // the tail of another file of the family
            const std::vector<uint8_t>& other = corpus[Below(corpus.size())];
            const size_t from = Below(other.size());
            v.resize(at);
            v.insert(v.end(), other.begin() + long(from), other.end());
            break;
        }
        }
    }

    std::mt19937 m_rng;
};

} // namespace glimmora::test
