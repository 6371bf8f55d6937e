/*
 * Implements SHA-256 behind a streaming init, update and final interface. Input is buffered into
 * 64-byte blocks in the ff_sha256 state, and whole blocks go to compress. On x86, compress uses
 * the processor's SHA instructions when cpuid reports them and ff_sha256_portable_only has not
 * switched them off; otherwise it uses the portable rounds. Final appends the standard padding and
 * the big-endian bit length through update, then writes the state out big-endian.
 */
#include "launcher/Sha256.h"

#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define FF_SHA_NI 1
#endif

/* The standard SHA-256 round constants, shared by both round implementations; compressShaNi loads
   them four at a time. */
static const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

/* Every call here passes n between 1 and 31, so neither shift reaches 32. */
static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

static void compressPortable(ff_sha256* h, const uint8_t* p)
{
    uint32_t w[64];
    /* Message words are read big-endian, as the standard requires, so the digest is the same on
       any host byte order. */
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t)p[4 * i] << 24 | (uint32_t)p[4 * i + 1] << 16 | (uint32_t)p[4 * i + 2] << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h->state[0], b = h->state[1], c = h->state[2], d = h->state[3];
    uint32_t e = h->state[4], f = h->state[5], g = h->state[6], k = h->state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        /* k serves as the eighth working variable; each round shifts all eight down by one place. */
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h->state[0] += a;
    h->state[1] += b;
    h->state[2] += c;
    h->state[3] += d;
    h->state[4] += e;
    h->state[5] += f;
    h->state[6] += g;
    h->state[7] += k;
}

#ifdef FF_SHA_NI
/* The processor's SHA instructions: the same rounds, several times faster. */
__attribute__((target("sha,sse4.1"))) static void compressShaNi(uint32_t state[8], const uint8_t* p, size_t blocks)
{
    const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128((const __m128i*)&state[0]);
    __m128i state1 = _mm_loadu_si128((const __m128i*)&state[4]);
    tmp = _mm_shuffle_epi32(tmp, 0xB1);                  /* CDAB */
    state1 = _mm_shuffle_epi32(state1, 0x1B);            /* EFGH */
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);    /* ABEF */
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);         /* CDGH */
    for (; blocks; --blocks, p += 64) {
        /* Kept so the block's result can be added back after its 64 rounds, as the portable path
           does with h->state. */
        const __m128i abef = state0, cdgh = state1;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * i)), mask);
        /* Four rounds a step; the message schedule runs three steps ahead. */
        for (int i = 0; i < 16; ++i) {
            __m128i* cur = &m[i & 3];
            __m128i* next = &m[(i + 1) & 3];
            __m128i* prev = &m[(i + 3) & 3];
            __m128i msg = _mm_add_epi32(*cur, _mm_loadu_si128((const __m128i*)&K[4 * i]));
            /* Each sha256rnds2 call does two rounds: first with the low half of msg, then, after
               the shuffle below, with its high half, giving the step's four rounds. */
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            if (i >= 3 && i <= 14) {
                *next = _mm_add_epi32(*next, _mm_alignr_epi8(*cur, *prev, 4));
                *next = _mm_sha256msg2_epu32(*next, *cur);
            }
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
            if (i >= 1 && i <= 12)
                *prev = _mm_sha256msg1_epu32(*prev, *cur);
        }
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1B);               /* FEBA */
    state1 = _mm_shuffle_epi32(state1, 0xB1);            /* DCHG */
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);         /* DCBA */
    state1 = _mm_alignr_epi8(state1, tmp, 8);            /* ABEF */
    _mm_storeu_si128((__m128i*)&state[0], state0);
    _mm_storeu_si128((__m128i*)&state[4], state1);
}

/* Set by ff_sha256_portable_only and read on every haveShaNi call. */
static int g_portableOnly;

static int haveShaNi(void)
{
    /* The cpuid answer is cached in known, so the query runs once per process. g_portableOnly is
       not cached, so switching it takes effect from the next compress. */
    static int known = -1;
    if (known < 0) {
        unsigned a, b, c, d;
        known = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) && __get_cpuid(1, &a, &b, &c, &d) &&
                (c & (1u << 19)) && (c & (1u << 9));
    }
    return known && !g_portableOnly;
}

int ff_sha256_accelerated(void) { return haveShaNi(); }
void ff_sha256_portable_only(int on) { g_portableOnly = on; }
#else
int ff_sha256_accelerated(void) { return 0; }
void ff_sha256_portable_only(int on) { (void)on; }
#endif

/* Hashes whole 64-byte blocks. */
static void compress(ff_sha256* h, const uint8_t* p, size_t blocks)
{
#ifdef FF_SHA_NI
    if (haveShaNi()) {
        compressShaNi(h->state, p, blocks);
        return;
    }
#endif
    for (; blocks; --blocks, p += 64)
        compressPortable(h, p);
}

void ff_sha256_init(ff_sha256* h)
{
    static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(h->state, init, sizeof init);
    h->length = 0;
    h->used = 0;
}

void ff_sha256_update(ff_sha256* h, const void* data, size_t size)
{
    const uint8_t* p = (const uint8_t*)data;
    h->length += size;
    /* A partly filled block from an earlier call is topped up first; if the new data still does
       not fill it, everything stays buffered. For example, with used 60 and size 10, 4 bytes
       complete the block, which is compressed, and the other 6 bytes continue below. */
    if (h->used) {
        size_t take = 64 - h->used < size ? 64 - h->used : size;
        memcpy(h->block + h->used, p, take);
        h->used += take;
        p += take;
        size -= take;
        if (h->used < 64)
            return;
        compress(h, h->block, 1);
        h->used = 0;
    }
    /* Whole blocks are hashed straight from the caller's buffer without copying; only the tail of
       under 64 bytes is kept in h->block. */
    compress(h, p, size / 64);
    p += size / 64 * 64;
    size %= 64;
    memcpy(h->block, p, size);
    h->used = size;
}

void ff_sha256_final(ff_sha256* h, uint8_t digest[32])
{
    /* Taken before padding, because the update calls below also add to length. */
    const uint64_t bits = h->length * 8;
    const uint8_t pad = 0x80;
    const uint8_t zero = 0;
    ff_sha256_update(h, &pad, 1);
    /* Pads with zeros until 56 bytes are buffered, which leaves room for the 8-byte length. For
       example, with 60 bytes used, 0x80 makes 61, three zeros fill and compress the block, and
       then 56 more zeros follow. */
    while (h->used != 56)
        ff_sha256_update(h, &zero, 1);
    uint8_t len[8];
    /* The bit length is written big-endian. Its 8 bytes fill the block to 64, so this update
       compresses the final block. */
    for (int i = 0; i < 8; ++i)
        len[i] = (uint8_t)(bits >> (56 - 8 * i));
    ff_sha256_update(h, len, 8);
    /* The state is not reset here; h must be initialised again before reuse. */
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = (uint8_t)(h->state[i] >> 24);
        digest[4 * i + 1] = (uint8_t)(h->state[i] >> 16);
        digest[4 * i + 2] = (uint8_t)(h->state[i] >> 8);
        digest[4 * i + 3] = (uint8_t)h->state[i];
    }
}
