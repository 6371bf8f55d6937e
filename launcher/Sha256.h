#pragma once
/* SHA-256 for the launcher and the runtime packer (no other library needed). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    uint32_t state[8];
    uint64_t length; /* bytes hashed so far */
    uint8_t block[64];
    size_t used;
} ff_sha256;

void ff_sha256_init(ff_sha256* h);
void ff_sha256_update(ff_sha256* h, const void* data, size_t size);
void ff_sha256_final(ff_sha256* h, uint8_t digest[32]);

/* Whether the processor's SHA instructions are used (x86 with SHA-NI). */
int ff_sha256_accelerated(void);
/* Uses the portable rounds only (on) or what the processor offers (off). */
void ff_sha256_portable_only(int on);

#ifdef __cplusplus
}
#endif
