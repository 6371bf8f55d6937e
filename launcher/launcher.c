/* The first piece of an output that carries the viewer's libraries.
 *
 * It finds the runtime right after its own image, unpacks it once into the
 * user's cache (~/.cache/zelmora/runtime/<content hash>/), checks that folder
 * before each use and starts the player from there with this file as the
 * document to show. When the runtime cannot be used it falls back to the
 * system's libraries; when those are missing too it says so on the terminal
 * and as a desktop notification. It links nothing but the C library (the
 * decompressor is built in), so it runs where Qt is not installed.
 *
 * FOLIOFORGE_LAUNCHER_LOG=<file> appends one line per decision ("unpacked",
 * "cached", "system", "failed") for scripted checks.
 */
#define _GNU_SOURCE
#include "launcher/RuntimeFormat.h"
#include "launcher/Sha256.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <lzma.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

/* kChunk is the read size when hashing, kMaxName bounds a name together with its terminator, and
   kMaxThreads caps the unpack threads, this one included. */
enum { kChunk = 1 << 20, kMaxName = FF_RUNTIME_MAX_NAME + 1, kMaxThreads = 8 };

/* One entry of the runtime's file table; readTable keeps only the permission bits 0755 of mode. */
typedef struct {
    char* name;
    uint32_t mode;
    uint64_t size;
} RtFile;

/* A piece of a file and its frame. */
typedef struct {
    /* Indexes rt->files. readTable appends the pieces of one file consecutively and in order, so
       file 0's pieces come first. */
    uint32_t file;
    uint32_t packedSize;
    uint64_t at;     /* in the file */
    uint64_t size;   /* unpacked */
    uint64_t offset; /* of its frame, from the first frame */
} RtPiece;

/* The parsed runtime header and file table, filled by readRuntime. tableOffset and dataOffset are
   absolute positions in the launcher's own file, while piece offsets count from dataOffset. */
typedef struct {
    uint32_t headerSize, compression;
    uint64_t compressedSize, unpackedSize;
    uint8_t digest[32];
    char hex[65];
    char* hostLibs;   /* one soname a line */
    char* playerLibs; /* one soname a line */
    uint64_t tableOffset; /* where the hashed part begins */
    uint64_t dataOffset;  /* the first frame */
    uint32_t fileCount;
    RtFile* files;
    uint32_t pieceCount;
    RtPiece* pieces;
} Runtime;

/* Path of this executable from /proc/self/exe; it is passed to the player as the document because
   the document is this same file. */
static char g_self[4096];
/* Basename used in messages; main replaces it once the own path is known. */
static const char* g_name = "This program";

/* The log is opened and closed for each line. The glibc 'e' mode flag makes it close-on-exec, so
   it never leaks into the player. */
static void logLine(const char* fmt, ...)
{
    const char* path = getenv("FOLIOFORGE_LAUNCHER_LOG");
    if (!path || !*path)
        return;
    FILE* f = fopen(path, "ae");
    if (!f)
        return;
    va_list ap;
    va_start(ap, fmt);
    vfprintf(f, fmt, ap);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

/* Formats into the caller's buffer, truncated to size. */
static void setReason(char* reason, size_t size, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(reason, size, fmt, ap);
    va_end(ap);
}

/* ---- Reading the own file ------------------------------------------------ */

static int readAt(int fd, void* buf, size_t size, uint64_t offset)
{
    uint8_t* p = (uint8_t*)buf;
    /* Loops because pread may return fewer bytes than asked. EINTR retries, while end of file or
       any other error returns 0, so callers get either all size bytes or failure. */
    while (size) {
        const ssize_t n = pread(fd, p, size, (off_t)offset);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return 0;
        }
        p += n;
        size -= (size_t)n;
        offset += (uint64_t)n;
    }
    return 1;
}

/* Fields are little-endian whatever the host byte order. */
static uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }

/* Where the launcher's own ELF image ends: after its section headers or its
 * last loaded segment, whichever is later. */
static int elfImageEnd(int fd, uint64_t fileSize, uint64_t* end)
{
    Elf64_Ehdr eh;
    /* Only 64-bit ELF is accepted; any other header makes readRuntime fail. */
    if (!readAt(fd, &eh, sizeof eh, 0) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return 0;
    /* The end of the section header table is the starting guess; program headers can only push the
       end later. */
    uint64_t e = (uint64_t)eh.e_shoff + (uint64_t)eh.e_shnum * eh.e_shentsize;
    /* The program header size must match Elf64_Phdr, and more than 256 headers are refused, which
       bounds the reads below. */
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum > 256)
        return 0;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        /* Each program header is read at its own offset; a read past the file fails. */
        if (!readAt(fd, &ph, sizeof ph, eh.e_phoff + (uint64_t)i * sizeof ph))
            return 0;
        if (ph.p_offset + ph.p_filesz > e)
            e = ph.p_offset + ph.p_filesz;
    }
    /* An end beyond the file size fails, so the start of the runtime always lies within the file. */
    if (e > fileSize)
        return 0;
    *end = e;
    return 1;
}

/* Reads a u32 length followed by that many bytes at *offset, refusing texts over 65536 bytes or
   past limit. calloc leaves the text NUL-terminated, and *offset moves past it only on success. */
static char* readText(int fd, uint64_t* offset, uint64_t limit)
{
    uint8_t lenBytes[4];
    if (*offset + 4 > limit || !readAt(fd, lenBytes, 4, *offset))
        return NULL;
    const uint32_t len = le32(lenBytes);
    if (len > 65536 || *offset + 4 + len > limit)
        return NULL;
    char* text = (char*)calloc(1, len + 1);
    if (!text || !readAt(fd, text, len, *offset + 4)) {
        free(text);
        return NULL;
    }
    *offset += 4 + len;
    return text;
}

/* A relative name of plain characters, without empty, "." or ".." parts. */
static int safeName(const char* name)
{
    /* Characters are checked first, then components. For example, "lib/x.so" passes, while
       "lib//x", "./x", "a/../b" and "lib/" fail. */
    if (!*name || name[0] == '/')
        return 0;
    for (const char* c = name; *c; ++c) {
        const unsigned char ch = (unsigned char)*c;
        if (!(ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '+' || (ch >= '0' && ch <= '9') ||
              (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
            return 0;
    }
    /* No empty, "." or ".." component. */
    const char* c = name;
    while (*c) {
        const char* slash = strchr(c, '/');
        const size_t len = slash ? (size_t)(slash - c) : strlen(c);
        if (len == 0 || (len == 1 && c[0] == '.') || (len == 2 && c[0] == '.' && c[1] == '.'))
            return 0;
        c += len + (slash ? 1 : 0);
        if (slash && !*c)
            return 0;
    }
    return 1;
}

/* The file table between `at` and `end`: every name safe, every size within
 * the header's totals, the frames filling the compressed data exactly. */
static int readTable(int fd, Runtime* rt, uint64_t at, uint64_t end)
{
    /* The table must fit in 16 MiB, which bounds this allocation before any of its content is
       trusted. */
    if (end - at > ((uint64_t)16 << 20))
        return 0;
    const size_t size = (size_t)(end - at);
    uint8_t* t = (uint8_t*)malloc(size ? size : 1);
    /* Fewer than 8 bytes cannot hold the count and the piece size. */
    if (!t || size < 8 || !readAt(fd, t, size, at)) {
        free(t);
        return 0;
    }
    size_t pos = 8, capacity = 0;
    const uint32_t count = le32(t), pieceSize = le32(t + 4);
    /* Allows 1 to 4096 files and a piece size between 64 KiB and 64 MiB, as RuntimeFormat.h sets. */
    int ok = count > 0 && count <= FF_RUNTIME_MAX_FILES && pieceSize >= FF_RUNTIME_MIN_PIECE &&
             pieceSize <= FF_RUNTIME_MAX_PIECE;
    rt->files = ok ? (RtFile*)calloc(count, sizeof *rt->files) : NULL;
    ok = ok && rt->files;
    uint64_t unpacked = 0, packed = 0;
    for (uint32_t i = 0; ok && i < count; ++i) {
        RtFile* f = &rt->files[i];
        /* Each field read from t is guarded by a check of the bytes left. */
        ok = size - pos >= 2;
        const unsigned len = ok ? ((unsigned)t[pos] | (unsigned)t[pos + 1] << 8) : 0;
        pos += 2;
        /* The name length must be 1..1023 and leave room for the 12 bytes of mode and size that
           follow it. */
        ok = ok && len > 0 && len < kMaxName && size - pos >= (size_t)len + 12 && (f->name = (char*)calloc(1, len + 1));
        if (!ok)
            break;
        memcpy(f->name, t + pos, len);
        pos += len;
        /* Only permission bits survive; unpackInto later looks at just the execute bits. */
        f->mode = le32(t + pos) & 0755;
        f->size = le64(t + pos + 4);
        pos += 12;
        /* strlen must equal len, so a name with an embedded NUL fails. The size check is written
           as a subtraction, so the running sum of sizes cannot overflow. */
        ok = safeName(f->name) && strlen(f->name) == len && f->size <= rt->unpackedSize - unpacked;
        if (!ok)
            break;
        unpacked += f->size;
        /* The piece count is the size divided by pieceSize, rounded up. For example, a 20 MiB file
           with 8 MiB pieces has 3 pieces of 8, 8 and 4 MiB, and an empty file has none. */
        const uint64_t pieces = (f->size + pieceSize - 1) / pieceSize;
        /* Each piece needs a 4-byte frame size still left in the table. */
        ok = pieces <= (size - pos) / 4;
        for (uint64_t k = 0; ok && k < pieces; ++k) {
            /* rt->pieces grows by doubling, starting at 256 entries. */
            if (rt->pieceCount == capacity) {
                capacity = capacity ? capacity * 2 : 256;
                RtPiece* grown = (RtPiece*)realloc(rt->pieces, capacity * sizeof *grown);
                if (!grown) {
                    ok = 0;
                    break;
                }
                rt->pieces = grown;
            }
            RtPiece* piece = &rt->pieces[rt->pieceCount++];
            piece->file = i;
            piece->packedSize = le32(t + pos);
            piece->at = k * pieceSize;
            piece->size = f->size - piece->at < pieceSize ? f->size - piece->at : pieceSize;
            /* Frames lie back to back in table order, so a frame's offset is the sum of the
               earlier frame sizes. */
            piece->offset = packed;
            pos += 4;
            ok = piece->packedSize <= rt->compressedSize - packed;
            packed += ok ? piece->packedSize : 0;
        }
    }
    free(t);
    rt->fileCount = ok ? count : 0;
    /* The table must be consumed exactly, its sizes must add up to the header's totals, and the
       first file must be the player. */
    return ok && pos == size && unpacked == rt->unpackedSize && packed == rt->compressedSize &&
           strcmp(rt->files[0].name, FF_RUNTIME_PLAYER) == 0;
}

static int readRuntime(int fd, Runtime* rt)
{
    struct stat st;
    uint64_t start = 0;
    uint8_t h[FF_RUNTIME_FIXED_HEADER];
    /* The runtime header starts where the ELF image ends and must begin with the magic. */
    if (fstat(fd, &st) != 0 || !elfImageEnd(fd, (uint64_t)st.st_size, &start) ||
        start + sizeof h > (uint64_t)st.st_size || !readAt(fd, h, sizeof h, start) ||
        memcmp(h, FF_RUNTIME_MAGIC, 8) != 0)
        return 0;
    rt->headerSize = le32(h + 8);
    rt->compression = le32(h + 12);
    rt->compressedSize = le64(h + 16);
    rt->unpackedSize = le64(h + 24);
    memcpy(rt->digest, h + 32, 32);
    /* hex names the cache folder and the lock; 32 digest bytes make 64 hex digits, plus the
       terminator in hex[65]. */
    for (int i = 0; i < 32; ++i)
        snprintf(rt->hex + 2 * i, 3, "%02x", rt->digest[i]);
    const uint64_t limit = (uint64_t)st.st_size;
    /* The header must cover at least the fixed 64 bytes, and the frames must fit in the file after
       it. The earlier checks in the same condition keep the final subtraction from wrapping. */
    if (rt->headerSize < sizeof h || start + rt->headerSize > limit ||
        rt->compressedSize > limit - start - rt->headerSize)
        return 0;
    uint64_t at = start + sizeof h;
    const uint64_t headerEnd = start + rt->headerSize;
    rt->hostLibs = readText(fd, &at, headerEnd);
    rt->playerLibs = rt->hostLibs ? readText(fd, &at, headerEnd) : NULL;
    /* The hashed region starts at the file table, after both soname texts; the frames start at the
       header's end. */
    rt->tableOffset = at;
    rt->dataOffset = headerEnd;
    return rt->playerLibs != NULL && readTable(fd, rt, at, headerEnd);
}

/* ---- Checking and unpacking -------------------------------------------- */

/* True when the file table and the frames hash to the digest the header names. */
static int runtimeIntact(int fd, const Runtime* rt)
{
    /* Hashes from tableOffset to the end of the last frame, the region the header's digest covers,
       reading 1 MiB at a time. */
    uint8_t* buf = (uint8_t*)malloc(kChunk);
    if (!buf)
        return 0;
    ff_sha256 h;
    ff_sha256_init(&h);
    const uint64_t end = rt->dataOffset + rt->compressedSize;
    int ok = 1;
    for (uint64_t at = rt->tableOffset; ok && at < end;) {
        const size_t n = end - at < kChunk ? (size_t)(end - at) : kChunk;
        /* A failed read stops the loop; the buffer hashed on that pass does not matter because ok
           is then false. */
        ok = readAt(fd, buf, n, at);
        ff_sha256_update(&h, buf, n);
        at += n;
    }
    free(buf);
    uint8_t digest[32];
    ff_sha256_final(&h, digest);
    return ok && memcmp(digest, rt->digest, 32) == 0;
}

/* Buffers a thread reuses from file to file. */
typedef struct {
    uint8_t *in, *out;
    size_t inSize, outSize;
    ZSTD_DCtx* zstd;
} Scratch;

/* Enlarges *buf to at least want bytes and never shrinks it. A want of 0 is treated as 1, so empty
   pieces still get a valid buffer, and sizes beyond size_t fail. */
static int grow(uint8_t** buf, size_t* have, uint64_t want)
{
    if (want == 0)
        want = 1;
    if (want > SIZE_MAX || *have >= want)
        return want <= SIZE_MAX;
    uint8_t* b = (uint8_t*)realloc(*buf, (size_t)want);
    if (!b)
        return 0;
    *buf = b;
    *have = (size_t)want;
    return 1;
}

static void scratchFree(Scratch* s)
{
    free(s->in);
    free(s->out);
    if (s->zstd)
        ZSTD_freeDCtx(s->zstd);
    /* Zeroed after freeing, so the structure is back to its empty starting state. */
    memset(s, 0, sizeof *s);
}

/* Reads a piece's frame and unpacks it into s->out; false when the frame is
 * not exactly that piece (its own check value included). */
static int unpackPiece(int fd, const Runtime* rt, const RtPiece* f, Scratch* s)
{
    /* The input buffer holds the whole frame and the output buffer the whole piece; the same
       thread reuses both for later pieces. */
    if (!grow(&s->in, &s->inSize, f->packedSize) || !grow(&s->out, &s->outSize, f->size) ||
        !readAt(fd, s->in, (size_t)f->packedSize, rt->dataOffset + f->offset))
        return 0;
    if (rt->compression == FF_RUNTIME_ZSTD) {
        if (!s->zstd && !(s->zstd = ZSTD_createDCtx()))
            return 0;
        /* The frame must span exactly packedSize, so bytes left after one frame are refused, and
           it must unpack to exactly the piece's size. */
        const size_t frame = ZSTD_findFrameCompressedSize(s->in, (size_t)f->packedSize);
        const size_t n = ZSTD_decompressDCtx(s->zstd, s->out, (size_t)f->size, s->in, (size_t)f->packedSize);
        return !ZSTD_isError(frame) && frame == f->packedSize && !ZSTD_isError(n) && n == f->size;
    }
    if (rt->compression == FF_RUNTIME_XZ) {
        /* xz decoding is capped at 512 MiB of memory. Flags 0 and a null allocator give the
           library defaults, and both buffers must be consumed and filled exactly. */
        uint64_t memlimit = (uint64_t)512 << 20;
        size_t inPos = 0, outPos = 0;
        return lzma_stream_buffer_decode(&memlimit, 0, NULL, s->in, &inPos, (size_t)f->packedSize, s->out, &outPos,
                                         (size_t)f->size) == LZMA_OK &&
               inPos == f->packedSize && outPos == f->size;
    }
    return 0;
}

static int writeAll(int out, const uint8_t* p, uint64_t size, uint64_t at)
{
    while (size) {
        /* Writes at most 1 GiB per call. A zero-byte write is turned into ENOSPC so callers can
           report an errno. */
        const ssize_t w = pwrite(out, p, size < ((size_t)1 << 30) ? (size_t)size : ((size_t)1 << 30), (off_t)at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return 0;
        }
        p += w;
        size -= (uint64_t)w;
        at += (uint64_t)w;
    }
    return 1;
}

/* One unpack shared by several threads: each takes the next piece (the largest
 * first) until none is left or one of them fails. */
typedef struct {
    int fd, dfd;
    const Runtime* rt;
    const uint32_t* order;
    /* next is the shared cursor into order, advanced atomically. failed is set under lock but read
       without it, only as a signal to stop. */
    uint32_t next;
    int failed;
    pthread_mutex_t lock;
    char* reason;
    size_t reasonSize;
} Unpack;

/* Only the first failure to take the lock records its reason; later ones are dropped. With error
   0, fmt is the reason text itself. */
static void unpackFailed(Unpack* u, const char* fmt, const char* name, int error)
{
    pthread_mutex_lock(&u->lock);
    if (!u->failed) {
        __atomic_store_n(&u->failed, 1, __ATOMIC_RELAXED);
        if (error)
            setReason(u->reason, u->reasonSize, fmt, name, strerror(error));
        else
            setReason(u->reason, u->reasonSize, "%s", fmt);
    }
    pthread_mutex_unlock(&u->lock);
}

static void* unpackWorker(void* arg)
{
    Unpack* u = (Unpack*)arg;
    Scratch s;
    memset(&s, 0, sizeof s);
    for (;;) {
        /* Each worker claims the next index. next can pass pieceCount because every thread claims
           one extra index, which just ends its loop. */
        const uint32_t i = __atomic_fetch_add(&u->next, 1, __ATOMIC_RELAXED);
        /* Once any worker fails, the others stop at their next claim, leaving later pieces
           unwritten. */
        if (i >= u->rt->pieceCount || __atomic_load_n(&u->failed, __ATOMIC_RELAXED))
            break;
        const RtPiece* piece = &u->rt->pieces[u->order[i]];
        const char* name = u->rt->files[piece->file].name;
        if (!unpackPiece(u->fd, u->rt, piece, &s)) {
            unpackFailed(u, "the carried libraries are damaged", NULL, 0);
            break;
        }
        /* unpackInto created the file empty. O_NOFOLLOW refuses a symlink at that name, and each
           piece is written at its own offset, so the order between threads does not matter. */
        const int out = openat(u->dfd, name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (out < 0) {
            unpackFailed(u, "cannot write %s: %s", name, errno);
            break;
        }
        const int written = writeAll(out, s.out, piece->size, piece->at);
        /* errno is saved before close, which may overwrite it. */
        const int error = errno;
        if (close(out) != 0 || !written) {
            unpackFailed(u, "cannot write %s: %s", name, written ? errno : error);
            break;
        }
    }
    scratchFree(&s);
    return NULL;
}

/* qsort_r comparator that orders piece indexes by unpacked size, largest first, so big pieces
   start early and small ones fill in at the end. */
static int byLargest(const void* a, const void* b, void* pieces)
{
    const RtPiece* p = (const RtPiece*)pieces;
    const uint64_t x = p[*(const uint32_t*)a].size, y = p[*(const uint32_t*)b].size;
    return x < y ? 1 : x > y ? -1 : 0;
}

static int processors(void)
{
    cpu_set_t set;
    /* Counts the CPUs this process may run on, or the online CPUs if that fails, clamped to
       1..kMaxThreads. */
    const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : (int)sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : n;
}

/* ---- The cache ------------------------------------------------------------ */

static int cacheRoot(char* out, size_t size)
{
    /* XDG_CACHE_HOME counts only when it is an absolute path; otherwise HOME, then the password
       entry, gives the base. A truncated path fails. */
    const char* base = getenv("XDG_CACHE_HOME");
    if (base && base[0] == '/')
        return snprintf(out, size, "%s/zelmora/runtime", base) < (int)size;
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') {
        const struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : NULL;
    }
    if (!home || home[0] != '/')
        return 0;
    return snprintf(out, size, "%s/.cache/zelmora/runtime", home) < (int)size;
}

static int makePath(const char* path, char* reason, size_t reasonSize)
{
    char buf[4096];
    if (snprintf(buf, sizeof buf, "%s", path) >= (int)sizeof buf)
        return 0;
    /* Creates each prefix of the path in turn and tolerates ones that exist; for example,
       /h/u/.cache/zelmora/runtime makes /h, then /h/u, and so on. */
    for (char* p = buf + 1;; ++p) {
        if (*p == '/' || *p == 0) {
            const char saved = *p;
            *p = 0;
            if (mkdir(buf, 0700) != 0 && errno != EEXIST) {
                setReason(reason, reasonSize, "cannot create the folder %s: %s", buf, strerror(errno));
                return 0;
            }
            *p = saved;
            if (!saved)
                break;
        }
    }
    return 1;
}

/* nftw callback. With FTW_DEPTH, directories arrive after their contents as FTW_DP; errors are
   ignored and the walk always continues. */
static int removeOne(const char* path, const struct stat* st, int flag, struct FTW* ftw)
{
    (void)st;
    (void)ftw;
    if (flag == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

/* FTW_PHYS keeps the walk from following symlinks out of the tree. */
static void removeTree(const char* path) { nftw(path, removeOne, 16, FTW_DEPTH | FTW_PHYS); }

/* The folder holds a complete runtime: its stamp lists every file with the
 * size and modification time it had when it was unpacked. */
static int cacheValid(const char* dir)
{
    char path[4200];
    snprintf(path, sizeof path, "%s/%s", dir, FF_RUNTIME_STAMP);
    /* A missing stamp means the unpack never finished, since unpackInto writes the stamp last. */
    FILE* f = fopen(path, "re");
    if (!f)
        return 0;
    const int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int ok = dfd >= 0, files = 0, player = 0;
    char line[kMaxName + 80];
    while (ok && fgets(line, sizeof line, f)) {
        unsigned long long size, sec, nsec;
        char name[kMaxName];
        struct stat st;
        /* Each line must name a regular file whose size and modification time, down to the
           nanosecond, still match, so a file changed after unpacking invalidates the folder. */
        if (sscanf(line, "%llu %llu %llu %1023s", &size, &sec, &nsec, name) != 4 || !safeName(name) ||
            fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            (unsigned long long)st.st_size != size || (unsigned long long)st.st_mtim.tv_sec != sec ||
            (unsigned long long)st.st_mtim.tv_nsec != nsec) {
            ok = 0;
            break;
        }
        ++files;
        /* The player must be listed and executable by its owner. */
        if (strcmp(name, FF_RUNTIME_PLAYER) == 0)
            player = (st.st_mode & S_IXUSR) != 0;
    }
    fclose(f);
    if (dfd >= 0)
        close(dfd);
    /* An empty stamp, or one without an executable player, fails. */
    return ok && files > 0 && player;
}

/* Unpacks the runtime into the folder `dir` (which exists and is empty) and
 * writes its stamp. The files unpack on every processor while this thread
 * checks the data against the header's digest. */
static int unpackInto(int fd, const Runtime* rt, const char* dir, char* reason, size_t reasonSize)
{
    /* The compression is checked before anything is created. */
    if (rt->compression != FF_RUNTIME_ZSTD && rt->compression != FF_RUNTIME_XZ) {
        setReason(reason, reasonSize, "the carried libraries use an unknown compression");
        return 0;
    }
    const int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        setReason(reason, reasonSize, "cannot open %s: %s", dir, strerror(errno));
        return 0;
    }
    /* Folders first, so the threads only write files. */
    for (uint32_t i = 0; i < rt->fileCount; ++i) {
        char* name = rt->files[i].name;
        /* Each parent prefix is made by cutting the name at a slash in place and then restoring
           it; for example, "a/b/c.so" makes "a", then "a/b". */
        for (char* slash = strchr(name, '/'); slash; slash = strchr(slash + 1, '/')) {
            *slash = 0;
            const int m = mkdirat(dfd, name, 0700);
            *slash = '/';
            if (m != 0 && errno != EEXIST) {
                setReason(reason, reasonSize, "cannot create %s/%s: %s", dir, name, strerror(errno));
                close(dfd);
                return 0;
            }
        }
    }
    /* Every file, empty and private until the unpack is complete. */
    for (uint32_t i = 0; i < rt->fileCount; ++i) {
        /* O_EXCL fails on a name that already exists, so two table entries with the same name are
           refused. */
        const int out = openat(dfd, rt->files[i].name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0 || close(out) != 0) {
            setReason(reason, reasonSize, "cannot write %s/%s: %s", dir, rt->files[i].name, strerror(errno));
            close(dfd);
            return 0;
        }
    }
    uint32_t* order = (uint32_t*)malloc((rt->pieceCount + 1) * sizeof *order);
    if (!order) {
        close(dfd);
        setReason(reason, reasonSize, "out of memory");
        return 0;
    }
    for (uint32_t i = 0; i < rt->pieceCount; ++i)
        order[i] = i;
    qsort_r(order, rt->pieceCount, sizeof *order, byLargest, rt->pieces);

    Unpack u = {.fd = fd, .dfd = dfd, .rt = rt, .order = order, .reason = reason, .reasonSize = reasonSize};
    pthread_mutex_init(&u.lock, NULL);
    pthread_t threads[kMaxThreads];
    int started = 0;
    /* Extra threads start only while there are more pieces than workers; for example, 4 CPUs and
       10 pieces give 3 threads plus this one. */
    const int wanted = processors() - 1; /* this thread works too */
    for (int i = 0; i < wanted && (uint32_t)i + 1 < rt->pieceCount; ++i)
        if (pthread_create(&threads[started], NULL, unpackWorker, &u) == 0)
            ++started;
    /* The digest check runs while the workers unpack. A mismatch marks the unpack failed, so the
       workers stop and the caller discards the folder. */
    const int intact = runtimeIntact(fd, rt);
    if (!intact)
        unpackFailed(&u, "the carried libraries are damaged", NULL, 0);
    /* This thread then works on the remaining pieces itself. */
    unpackWorker(&u);
    for (int i = 0; i < started; ++i)
        pthread_join(threads[i], NULL);
    pthread_mutex_destroy(&u.lock);
    free(order);
    /* Read-only: the cache is not meant to be edited. */
    for (uint32_t i = 0; !u.failed && i < rt->fileCount; ++i)
        if (fchmodat(dfd, rt->files[i].name, (rt->files[i].mode & 0111) ? 0555 : 0444, 0) != 0)
            unpackFailed(&u, "cannot write %s: %s", rt->files[i].name, errno);
    int ok = !u.failed;
    if (ok) {
        /* The stamp is created only after every file is complete and read-only, so it records the
           sizes and times that cacheValid will compare. */
        const int sfd = openat(dfd, FF_RUNTIME_STAMP, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        FILE* stamp = sfd >= 0 ? fdopen(sfd, "w") : NULL;
        ok = stamp != NULL;
        for (uint32_t i = 0; ok && i < rt->fileCount; ++i) {
            struct stat st;
            const char* name = rt->files[i].name;
            ok = fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 fprintf(stamp, "%llu %llu %llu %s\n", (unsigned long long)st.st_size,
                         (unsigned long long)st.st_mtim.tv_sec, (unsigned long long)st.st_mtim.tv_nsec, name) > 0;
        }
        /* fclose also closes sfd; without a stream the descriptor is closed directly. */
        if (stamp && fclose(stamp) != 0)
            ok = 0;
        else if (!stamp && sfd >= 0)
            close(sfd);
        if (!ok)
            setReason(reason, reasonSize, "cannot write %s/%s: %s", dir, FF_RUNTIME_STAMP, strerror(errno));
    }
    close(dfd);
    return ok;
}

/* Leftovers of unpacks that were cut short (the caller holds the lock). */
static void removeLeftovers(const char* root, const char* hex)
{
    /* Removes .tmp-<hex>-<pid> and .old-<hex>-<pid> folders of this runtime, left behind by
       processes that stopped mid-unpack; it leaves other runtimes' folders alone. */
    DIR* d = opendir(root);
    if (!d)
        return;
    char prefixTmp[96], prefixOld[96], path[4400];
    snprintf(prefixTmp, sizeof prefixTmp, ".tmp-%s-", hex);
    snprintf(prefixOld, sizeof prefixOld, ".old-%s-", hex);
    for (struct dirent* de; (de = readdir(d));) {
        if (strncmp(de->d_name, prefixTmp, strlen(prefixTmp)) == 0 ||
            strncmp(de->d_name, prefixOld, strlen(prefixOld)) == 0) {
            snprintf(path, sizeof path, "%s/%s", root, de->d_name);
            removeTree(path);
        }
    }
    closedir(d);
}

/* Makes `dir` hold the runtime: unpacks it when it is missing or damaged. One
 * process unpacks at a time; the others wait for it and use its result. */
static int prepareCache(int fd, const Runtime* rt, const char* root, const char* dir, char* reason, size_t reasonSize)
{
    if (!makePath(root, reason, reasonSize))
        return 0;
    char lockPath[4200], tmp[4200], old[4200];
    snprintf(lockPath, sizeof lockPath, "%s/%s.lock", root, rt->hex);
    /* There is one lock file per runtime hash, so different runtimes unpack independently. */
    const int lock = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        setReason(reason, reasonSize, "cannot write in the folder %s: %s", root, strerror(errno));
        return 0;
    }
    /* flock blocks until any other unpacker closes its lock, retrying when a signal interrupts it. */
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    int ok = 0;
    /* Checked again under the lock, because another process may have finished the unpack while
       this one waited. */
    if (cacheValid(dir)) {
        logLine("shared %s", rt->hex);
        ok = 1;
        goto done;
    }
    removeLeftovers(root, rt->hex);
    /* A damaged folder is first renamed aside and then removed, so dir never holds a half-removed
       tree; the pid keeps the names distinct. */
    snprintf(old, sizeof old, "%s/.old-%s-%d", root, rt->hex, (int)getpid());
    /* Whatever exists at dir has already failed cacheValid, so it is treated as damaged. */
    if (access(dir, F_OK) == 0) {
        if (rename(dir, old) != 0) {
            setReason(reason, reasonSize, "cannot replace the damaged folder %s: %s", dir, strerror(errno));
            goto done;
        }
        removeTree(old);
        logLine("damaged %s", rt->hex);
    }
    /* Unpacking into a temporary folder and renaming it afterwards makes dir appear only when
       complete. */
    snprintf(tmp, sizeof tmp, "%s/.tmp-%s-%d", root, rt->hex, (int)getpid());
    if (mkdir(tmp, 0700) != 0) {
        setReason(reason, reasonSize, "cannot write in the folder %s: %s", root, strerror(errno));
        goto done;
    }
    /* On failure the partial folder is removed; unpackInto has already set the reason. */
    if (!unpackInto(fd, rt, tmp, reason, reasonSize)) {
        removeTree(tmp);
        goto done;
    }
    if (rename(tmp, dir) != 0) {
        setReason(reason, reasonSize, "cannot create %s: %s", dir, strerror(errno));
        removeTree(tmp);
        goto done;
    }
    logLine("unpacked %s", rt->hex);
    ok = 1;
done:
    close(lock); /* releases the lock */
    return ok;
}

/* ---- Host libraries -------------------------------------------------------- */

/* The loader's cache (/etc/ld.so.cache, the format of glibc 2.32 and later,
 * alone or after the old one): whether it names `soname` for this machine's
 * library type at a file that exists. Reading it costs a fraction of a
 * millisecond, loading the libraries to see whether they load costs tens; a
 * name it does not hold is still tried with the loader itself. */
#if defined(__x86_64__)
#define FF_CACHE_ARCH 0x0300 /* FLAG_X8664_LIB64 */
#elif defined(__aarch64__)
#define FF_CACHE_ARCH 0x0a00 /* FLAG_AARCH64_LIB64 */
#endif

typedef struct {
    const uint8_t* data;
    size_t size;
    const uint8_t* entries; /* nlibs entries of 24 bytes */
    uint32_t count;
    const uint8_t* strings; /* where the entries' offsets count from */
    size_t stringsSize;
} LoaderCache;

/* Maps /etc/ld.so.cache read-only and locates its new-format table, which may follow an old-format
   one. Any size or magic check that fails unmaps the file and returns 0, leaving c zeroed. */
static int loaderCacheOpen(LoaderCache* c)
{
    memset(c, 0, sizeof *c);
#ifdef FF_CACHE_ARCH
    static const char magicNew[] = "glibc-ld.so.cache1.1", magicOld[] = "ld.so-1.7.0";
    const int fd = open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return 0;
    /* Files under 48 bytes or over 64 MiB are refused. */
    if (fstat(fd, &st) != 0 || st.st_size < 48 || st.st_size > (64 << 20)) {
        close(fd);
        return 0;
    }
    void* map = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return 0;
    c->data = (const uint8_t*)map;
    c->size = (size_t)st.st_size;
    size_t at = 0;
    if (memcmp(c->data, magicOld, sizeof magicOld - 1) == 0) {
        /* The old table first: 16 bytes of header, 12 a library; the new
         * one follows at the next multiple of 8. */
        const uint64_t oldCount = le32(c->data + 12);
        /* For example, 5 old entries end at 16 + 60 = 76, which rounds up to 80. */
        at = (size_t)((16 + oldCount * 12 + 7) & ~(uint64_t)7);
    }
    if (at > c->size || c->size - at < 48 || memcmp(c->data + at, magicNew, sizeof magicNew - 1) != 0) {
        munmap(map, c->size);
        memset(c, 0, sizeof *c);
        return 0;
    }
    /* Entry string offsets count from the start of the new-format header, not from the start of
       the file. */
    c->strings = c->data + at;
    c->stringsSize = c->size - at;
    c->count = le32(c->data + at + 20);
    c->entries = c->data + at + 48;
    /* The entry table must fit after the 48-byte header. */
    if ((uint64_t)c->count * 24 > c->stringsSize - 48) {
        munmap(map, c->size);
        memset(c, 0, sizeof *c);
        return 0;
    }
    return 1;
#else
    return 0;
#endif
}

static void loaderCacheClose(LoaderCache* c)
{
    if (c->data)
        munmap((void*)c->data, c->size);
    memset(c, 0, sizeof *c);
}

/* A NUL-terminated string at `offset`, or NULL when it would run off the end. */
static const char* cacheString(const LoaderCache* c, uint32_t offset)
{
    if (offset >= c->stringsSize)
        return NULL;
    const char* s = (const char*)c->strings + offset;
    return memchr(s, 0, c->stringsSize - offset) ? s : NULL;
}

static int loaderCacheHas(const LoaderCache* c, const char* soname)
{
#ifdef FF_CACHE_ARCH
    for (uint32_t i = 0; i < c->count; ++i) {
        const uint8_t* e = c->entries + (size_t)i * 24;
        const uint32_t flags = le32(e);
        /* Only entries of this machine's libc6 library type count, and their path must still be
           readable. */
        if ((flags & 0xff) != 0x03 /* FLAG_ELF_LIBC6 */ || (flags & 0xff00) != FF_CACHE_ARCH)
            continue;
        const char* key = cacheString(c, le32(e + 4));
        const char* path = cacheString(c, le32(e + 8));
        if (key && path && strcmp(key, soname) == 0 && access(path, R_OK) == 0)
            return 1;
    }
#else
    (void)c;
    (void)soname;
#endif
    return 0;
}

/* A library named on LD_LIBRARY_PATH, which the loader searches first. */
static int onLibraryPath(const char* soname)
{
    /* Splits LD_LIBRARY_PATH at colons, skipping empty entries. */
    const char* p = getenv("LD_LIBRARY_PATH");
    char path[4096];
    while (p && *p) {
        const char* colon = strchr(p, ':');
        const size_t len = colon ? (size_t)(colon - p) : strlen(p);
        if (len > 0 && snprintf(path, sizeof path, "%.*s/%s", (int)len, p, soname) < (int)sizeof path &&
            access(path, R_OK) == 0)
            return 1;
        p += len + (colon ? 1 : 0);
    }
    return 0;
}

/* Appends every listed soname that the system does not provide to `missing`;
 * true when it provides all. */
static int librariesPresent(const char* list, char* missing, size_t size)
{
    /* Each soname is looked up cheaply first, on LD_LIBRARY_PATH and in the loader cache, and only
       then loaded with dlopen. A library loaded this way is never closed. */
    int all = 1;
    LoaderCache cache;
    loaderCacheOpen(&cache);
    const char* p = list;
    char name[256];
    while (*p) {
        const char* nl = strchr(p, '\n');
        const size_t len = nl ? (size_t)(nl - p) : strlen(p);
        /* Empty lines and names of 256 bytes or more are skipped, so they count as present. */
        if (len > 0 && len < sizeof name) {
            memcpy(name, p, len);
            name[len] = 0;
            if (!onLibraryPath(name) && !loaderCacheHas(&cache, name) && !dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {
                all = 0;
                const size_t used = strlen(missing);
                /* missing collects a comma-separated list; snprintf truncates once the buffer is
                   full. */
                snprintf(missing + used, size - used, "%s%s", used ? ", " : "", name);
            }
        }
        p += len + (nl ? 1 : 0);
    }
    loaderCacheClose(&cache);
    return all;
}

/* ---- Telling the user -------------------------------------------------------- */

static int runQuietly(char* const argv[])
{
    /* Runs argv with all three standard streams on /dev/null and waits for it; true only for exit
       status 0, with 127 marking a failed exec. */
    const pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static void notifyDesktop(const char* summary, const char* body)
{
    /* With neither display variable set, nothing is sent. */
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        return;
    char* notifySend[] = {"notify-send", "--urgency=critical", "--icon=dialog-error", "--app-name=Folioforge",
                          (char*)summary, (char*)body, NULL};
    /* notify-send is tried first; when it is missing or fails, the notification goes over D-Bus
       with gdbus. */
    if (runQuietly(notifySend))
        return;
    char bodyArg[2400], summaryArg[600];
    snprintf(summaryArg, sizeof summaryArg, "\"%s\"", summary);
    snprintf(bodyArg, sizeof bodyArg, "\"%s\"", body);
    /* gdbus parses its arguments as GVariant text, so the texts are wrapped in quotes and any
       inner double quotes become single quotes; the loops skip the outer quotes. */
    for (char* c = bodyArg + 1; c[1]; ++c)
        if (*c == '"')
            *c = '\'';
    for (char* c = summaryArg + 1; c[1]; ++c)
        if (*c == '"')
            *c = '\'';
    char* gdbus[] = {"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                     "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
                     "Folioforge", "0", "dialog-error", summaryArg, bodyArg, "[]", "{}", "-1", NULL};
    runQuietly(gdbus);
}

/* Reports on stderr and on the desktop and returns 127 for main to exit with; the advice depends
   on whether the reason mentions damage. */
static int failStart(const char* reason, const char* missing)
{
    char body[4096];
    if (missing && *missing)
        snprintf(body, sizeof body,
                 "Its viewer libraries could not be prepared (%s), and this system does not have them "
                 "installed either (missing: %s).",
                 reason, missing);
    else
        snprintf(body, sizeof body, "Its viewer libraries could not be prepared (%s).", reason);
    fprintf(stderr, "%s cannot show its document.\n%s\n", g_name, body);
    if (strstr(reason, "damaged"))
        fprintf(stderr, "Ask for a new copy of this file.\n");
    else
        fprintf(stderr, "Make the cache folder writable or free some space, then start it again.\n");
    fprintf(stderr, "Installing Qt 6 and Poppler (Debian and Ubuntu: libqt6widgets6 libqt6printsupport6 "
                    "libpoppler-qt6-3) also lets it start.\n");
    char summary[512];
    snprintf(summary, sizeof summary, "%s cannot show its document", g_name);
    notifyDesktop(summary, body);
    logLine("failed %s", reason);
    return 127;
}

/* Used only when the runtime is ready but host libraries are missing; the fallback checks the same
   list, so it could not help. */
static int failHost(const char* missing)
{
    char body[4096];
    snprintf(body, sizeof body,
             "This system lacks libraries that every Linux desktop provides: %s. It needs glibc 2.36 or newer "
             "with X11 or Wayland, fontconfig and FreeType.",
             missing);
    fprintf(stderr, "%s cannot show its document.\n%s\n", g_name, body);
    char summary[512];
    snprintf(summary, sizeof summary, "%s cannot show its document", g_name);
    notifyDesktop(summary, body);
    logLine("failed host %s", missing);
    return 127;
}

/* ---- Starting the player ------------------------------------------------------ */

static char** playerArgs(const char* program, int argc, char** argv)
{
    /* argc + 3 slots hold the program, --document, the own path, the launcher's arguments after
       argv[0], and the terminating NULL. */
    char** args = (char**)calloc((size_t)argc + 3, sizeof *args);
    if (!args)
        return NULL;
    /* The player path, or just the player's name when fexecve runs the memory file. */
    args[0] = (char*)program;
    args[1] = "--document";
    args[2] = g_self;
    for (int i = 1; i < argc; ++i)
        args[i + 2] = argv[i];
    return args;
}

/* The player alone, into memory, for a start on the system's libraries; only
 * from data that checks out in full. */
static int playerInMemory(int fd, const Runtime* rt)
{
    /* The full digest is checked before any of the player's bytes are used. */
    if (!runtimeIntact(fd, rt))
        return -1;
    Scratch s;
    memset(&s, 0, sizeof s);
    /* memfd_create gives an anonymous file that fexecve can run without writing to disk. */
    int mfd = memfd_create(FF_RUNTIME_PLAYER, MFD_CLOEXEC);
    /* The player is file 0, so its pieces come first in rt->pieces; the loop stops at the first
       piece of another file. */
    for (uint32_t i = 0; mfd >= 0 && i < rt->pieceCount && rt->pieces[i].file == 0; ++i) {
        const RtPiece* piece = &rt->pieces[i];
        if (!unpackPiece(fd, rt, piece, &s) || !writeAll(mfd, s.out, piece->size, piece->at)) {
            close(mfd);
            mfd = -1;
        }
    }
    scratchFree(&s);
    return mfd;
}

int main(int argc, char** argv)
{
    /* /proc/self/exe names the running file, which carries the runtime after the launcher image. */
    const ssize_t n = readlink("/proc/self/exe", g_self, sizeof g_self - 1);
    if (n <= 0) {
        fprintf(stderr, "This program cannot find its own file: %s\n", strerror(errno));
        return 127;
    }
    /* readlink does not terminate the string; n is at most sizeof g_self - 1, so this write stays
       in bounds. */
    g_self[n] = 0;
    const char* slash = strrchr(g_self, '/');
    g_name = slash ? slash + 1 : g_self;

    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    Runtime rt;
    memset(&rt, 0, sizeof rt);
    if (fd < 0 || !readRuntime(fd, &rt))
        return failStart("this file is damaged: its libraries are not where they belong", "");

    /* reason stays empty unless a step fails; the fallback messages include it. */
    char root[4096], dir[4200], reason[1024] = "", missing[1024] = "";
    if (!cacheRoot(root, sizeof root))
        setReason(reason, sizeof reason, "no home folder for the cache");
    else {
        snprintf(dir, sizeof dir, "%s/%s", root, rt.hex);
        /* A valid cache is used without taking the lock; prepareCache checks again under it. */
        int ready = cacheValid(dir);
        if (ready)
            logLine("cached %s", rt.hex);
        else
            ready = prepareCache(fd, &rt, root, dir, reason, sizeof reason);
        if (ready) {
            /* The host libraries are checked even with the runtime ready. The fallback needs the
               same libraries, so a missing one ends here with failHost. */
            if (!librariesPresent(rt.hostLibs, missing, sizeof missing))
                return failHost(missing);
            char player[4300];
            snprintf(player, sizeof player, "%s/%s", dir, FF_RUNTIME_PLAYER);
            char** args = playerArgs(player, argc, argv);
            /* execv returns only on failure; the reason is then recorded and the fallback below
               runs. */
            if (args)
                execv(player, args);
            setReason(reason, sizeof reason, "cannot start %s: %s", player, strerror(errno));
        }
    }

    /* The runtime cannot be used: the system's own libraries are the fallback. */
    const int hostOk = librariesPresent(rt.hostLibs, missing, sizeof missing);
    const int playerOk = librariesPresent(rt.playerLibs, missing, sizeof missing);
    if (!hostOk || !playerOk)
        return failStart(reason, missing);
    /* -1 means the data failed the digest or the player could not be unpacked into memory. */
    const int mfd = playerInMemory(fd, &rt);
    if (mfd >= 0) {
        fprintf(stderr, "%s: using the system's libraries (%s).\n", g_name, reason);
        logLine("system %s", reason);
        char** args = playerArgs(FF_RUNTIME_PLAYER, argc, argv);
        if (args)
            fexecve(mfd, args, environ);
    }
    return failStart(reason, "");
}
