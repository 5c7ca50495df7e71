// SPDX-License-Identifier: MIT
#include "write/row_staging.h"

#include "common/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

constexpr uint32_t kGroup = 16;
constexpr uint32_t kGroupText = kGroup * XBM_VALUE_TEXT_LENGTH; // 112 bytes, seven vectors

// The text of a group is seven 16-byte vectors. Each is a template (" 0x",
// two digit slots, " ,") with its digit slots filled by one shuffle from the
// group's digit pairs: byte 2i of the pairs is value i's first digit, byte
// 2i + 1 its second. Vector k takes its digits from pair bytes
// kPairStart[k] onwards, sixteen bytes that hold every digit it needs.
constexpr uint32_t kPairStart[7] = {0, 0, 0, 8, 16, 16, 16};

struct GroupLayout {
    uint8_t templateText[7][16];
    uint8_t digitIndex[7][16];
};

constexpr GroupLayout makeGroupLayout()
{
    constexpr char kValueTemplate[XBM_VALUE_TEXT_LENGTH] = {' ', '0', 'x', 0, 0, ' ', ','};
    GroupLayout layout{};
    for (uint32_t k = 0; k < 7; ++k) {
        for (uint32_t j = 0; j < 16; ++j) {
            const uint32_t at = k * 16 + j;
            const uint32_t value = at / XBM_VALUE_TEXT_LENGTH;
            const uint32_t offset = at % XBM_VALUE_TEXT_LENGTH;
            layout.templateText[k][j] = static_cast<uint8_t>(kValueTemplate[offset]);
            // 0x80 makes the shuffle give 0, which leaves the template's byte.
            layout.digitIndex[k][j] = offset == 3 || offset == 4
                                          ? static_cast<uint8_t>(2 * value + (offset - 3) - kPairStart[k])
                                          : 0x80;
        }
    }
    return layout;
}

constexpr GroupLayout kLayout = makeGroupLayout();

__attribute__((target("ssse3"))) __m128i loadVector(const uint8_t *bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

__attribute__((target("ssse3"))) void storeText(char *out, uint32_t k, __m128i pairs)
{
    const __m128i digits = _mm_shuffle_epi8(pairs, loadVector(kLayout.digitIndex[k]));
    const __m128i text = _mm_or_si128(digits, loadVector(kLayout.templateText[k]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * k), text);
}

} // namespace

__attribute__((target("ssse3"))) uint32_t xbmStageValuesSsse3(char *out, const uint8_t *row, uint32_t count,
                                                              uint8_t mask)
{
    // A byte's reversal has the reversed low nibble as its high digit and
    // the reversed high nibble as its low digit, so one table of reversed
    // hex digits, indexed by each nibble, gives both digits.
    const __m128i reversedDigits =
        _mm_setr_epi8('0', '8', '4', 'c', '2', 'a', '6', 'e', '1', '9', '5', 'd', '3', 'b', '7', 'f');
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    const __m128i flip = _mm_set1_epi8(static_cast<char>(mask));
    uint32_t done = 0;
    for (; count - done >= kGroup; done += kGroup, out += kGroupText) {
        const __m128i bytes = _mm_xor_si128(loadVector(row + done), flip);
        const __m128i first = _mm_shuffle_epi8(reversedDigits, _mm_and_si128(bytes, lowNibbles));
        const __m128i second =
            _mm_shuffle_epi8(reversedDigits, _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibbles));
        const __m128i pairs0 = _mm_unpacklo_epi8(first, second); // values 0-7
        const __m128i pairs1 = _mm_unpackhi_epi8(first, second); // values 8-15
        storeText(out, 0, pairs0);
        storeText(out, 1, pairs0);
        storeText(out, 2, pairs0);
        storeText(out, 3, _mm_alignr_epi8(pairs1, pairs0, 8));
        storeText(out, 4, pairs1);
        storeText(out, 5, pairs1);
        storeText(out, 6, pairs1);
    }
    return done;
}

XbmStaging xbmQuickestStaging()
{
    return xbmProcessorHasSsse3() ? XbmStaging::ssse3 : XbmStaging::table;
}

#else

uint32_t xbmStageValuesSsse3(char *, const uint8_t *, uint32_t, uint8_t)
{
    return 0;
}

XbmStaging xbmQuickestStaging()
{
    return XbmStaging::table;
}

#endif
