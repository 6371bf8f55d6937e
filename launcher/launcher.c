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
#include <pwd.h>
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

enum { kChunk = 1 << 17, kMaxName = 1024 };

typedef struct {
    uint32_t headerSize, compression;
    uint64_t compressedSize, unpackedSize;
    uint8_t digest[32];
    char hex[65];
    char* hostLibs;   /* one soname a line */
    char* playerLibs; /* one soname a line */
    uint64_t dataOffset;
} Runtime;

static char g_self[4096];
static const char* g_name = "This program";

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

static uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }

/* Where the launcher's own ELF image ends: after its section headers or its
 * last loaded segment, whichever is later. */
static int elfImageEnd(int fd, uint64_t fileSize, uint64_t* end)
{
    Elf64_Ehdr eh;
    if (!readAt(fd, &eh, sizeof eh, 0) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return 0;
    uint64_t e = (uint64_t)eh.e_shoff + (uint64_t)eh.e_shnum * eh.e_shentsize;
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum > 256)
        return 0;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        if (!readAt(fd, &ph, sizeof ph, eh.e_phoff + (uint64_t)i * sizeof ph))
            return 0;
        if (ph.p_offset + ph.p_filesz > e)
            e = ph.p_offset + ph.p_filesz;
    }
    if (e > fileSize)
        return 0;
    *end = e;
    return 1;
}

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

static int readRuntime(int fd, Runtime* rt)
{
    struct stat st;
    uint64_t start = 0;
    uint8_t h[FF_RUNTIME_FIXED_HEADER];
    if (fstat(fd, &st) != 0 || !elfImageEnd(fd, (uint64_t)st.st_size, &start) ||
        start + sizeof h > (uint64_t)st.st_size || !readAt(fd, h, sizeof h, start) ||
        memcmp(h, FF_RUNTIME_MAGIC, 8) != 0)
        return 0;
    rt->headerSize = le32(h + 8);
    rt->compression = le32(h + 12);
    rt->compressedSize = le64(h + 16);
    rt->unpackedSize = le64(h + 24);
    memcpy(rt->digest, h + 32, 32);
    for (int i = 0; i < 32; ++i)
        snprintf(rt->hex + 2 * i, 3, "%02x", rt->digest[i]);
    const uint64_t limit = (uint64_t)st.st_size;
    if (rt->headerSize < sizeof h || start + rt->headerSize > limit ||
        rt->compressedSize > limit - start - rt->headerSize)
        return 0;
    uint64_t at = start + sizeof h;
    const uint64_t headerEnd = start + rt->headerSize;
    rt->hostLibs = readText(fd, &at, headerEnd);
    rt->playerLibs = rt->hostLibs ? readText(fd, &at, headerEnd) : NULL;
    rt->dataOffset = headerEnd;
    return rt->playerLibs != NULL;
}

/* ---- Decompressing ------------------------------------------------------- */

/* Pulls unpacked bytes on demand from the compressed data of the own file and
 * hashes the compressed bytes as they are read. */
typedef struct {
    int fd;
    const Runtime* rt;
    uint64_t consumed; /* compressed bytes read */
    ff_sha256 hash;
    uint8_t in[kChunk], out[kChunk];
    size_t inPos, inLen, outPos, outLen;
    int finished, failed;
    ZSTD_DStream* zs;
    lzma_stream xz;
} Unpacker;

static int unpackerOpen(Unpacker* u, int fd, const Runtime* rt)
{
    memset(u, 0, sizeof *u);
    u->fd = fd;
    u->rt = rt;
    ff_sha256_init(&u->hash);
    if (rt->compression == FF_RUNTIME_ZSTD) {
        u->zs = ZSTD_createDStream();
        return u->zs && !ZSTD_isError(ZSTD_initDStream(u->zs));
    }
    if (rt->compression == FF_RUNTIME_XZ) {
        lzma_stream init = LZMA_STREAM_INIT;
        u->xz = init;
        return lzma_stream_decoder(&u->xz, UINT64_MAX, 0) == LZMA_OK;
    }
    return 0;
}

static void unpackerClose(Unpacker* u)
{
    if (u->zs)
        ZSTD_freeDStream(u->zs);
    if (u->rt && u->rt->compression == FF_RUNTIME_XZ)
        lzma_end(&u->xz);
}

/* Fills the output buffer; false at the end of the data or on an error. */
static int unpackerFill(Unpacker* u)
{
    while (!u->failed && !u->finished) {
        if (u->inPos == u->inLen && u->consumed < u->rt->compressedSize) {
            uint64_t left = u->rt->compressedSize - u->consumed;
            size_t n = left < kChunk ? (size_t)left : kChunk;
            if (!readAt(u->fd, u->in, n, u->rt->dataOffset + u->consumed)) {
                u->failed = 1;
                return 0;
            }
            ff_sha256_update(&u->hash, u->in, n);
            u->consumed += n;
            u->inPos = 0;
            u->inLen = n;
        }
        const int inputLeft = u->inPos < u->inLen;
        if (u->rt->compression == FF_RUNTIME_ZSTD) {
            ZSTD_inBuffer in = {u->in, u->inLen, u->inPos};
            ZSTD_outBuffer out = {u->out, sizeof u->out, 0};
            const size_t r = ZSTD_decompressStream(u->zs, &out, &in);
            u->inPos = in.pos;
            if (ZSTD_isError(r)) {
                u->failed = 1;
                return 0;
            }
            if (r == 0)
                u->finished = 1;
            u->outPos = 0;
            u->outLen = out.pos;
            if (out.pos)
                return 1;
            if (!inputLeft && u->inPos == u->inLen && !u->finished) {
                u->failed = 1; /* the data ends inside a frame */
                return 0;
            }
        } else {
            u->xz.next_in = u->in + u->inPos;
            u->xz.avail_in = u->inLen - u->inPos;
            u->xz.next_out = u->out;
            u->xz.avail_out = sizeof u->out;
            const lzma_ret r = lzma_code(&u->xz, u->consumed == u->rt->compressedSize ? LZMA_FINISH : LZMA_RUN);
            u->inPos = u->inLen - u->xz.avail_in;
            if (r != LZMA_OK && r != LZMA_STREAM_END) {
                u->failed = 1;
                return 0;
            }
            if (r == LZMA_STREAM_END)
                u->finished = 1;
            u->outPos = 0;
            u->outLen = sizeof u->out - u->xz.avail_out;
            if (u->outLen)
                return 1;
            if (!inputLeft && u->inPos == u->inLen && !u->finished && u->consumed == u->rt->compressedSize) {
                u->failed = 1;
                return 0;
            }
        }
    }
    return 0;
}

static int unpackerRead(Unpacker* u, void* buf, size_t size)
{
    uint8_t* p = (uint8_t*)buf;
    while (size) {
        if (u->outPos == u->outLen && !unpackerFill(u))
            return 0;
        size_t take = u->outLen - u->outPos < size ? u->outLen - u->outPos : size;
        memcpy(p, u->out + u->outPos, take);
        u->outPos += take;
        p += take;
        size -= take;
    }
    return 1;
}

/* True when the whole compressed data was read, it decompressed to its end,
 * and its hash is the one the header names. */
static int unpackerVerified(Unpacker* u)
{
    while (!u->finished && !u->failed)
        if (!unpackerFill(u))
            break;
    if (u->failed || !u->finished || u->outPos != u->outLen || u->consumed != u->rt->compressedSize ||
        u->inPos != u->inLen)
        return 0;
    uint8_t digest[32];
    ff_sha256_final(&u->hash, digest);
    return memcmp(digest, u->rt->digest, 32) == 0;
}

/* ---- Archive entries ----------------------------------------------------- */

static int safeName(const char* name)
{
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

typedef struct {
    char name[kMaxName];
    uint32_t mode;
    uint64_t size;
} Entry;

/* Reads the next entry's header; 1 with an entry, 0 at the end, -1 on damage. */
static int nextEntry(Unpacker* u, Entry* e)
{
    uint8_t b[12];
    if (!unpackerRead(u, b, 2))
        return -1;
    const unsigned len = (unsigned)b[0] | (unsigned)b[1] << 8;
    if (len == 0)
        return 0;
    if (len >= kMaxName || !unpackerRead(u, e->name, len) || !unpackerRead(u, b, 12))
        return -1;
    e->name[len] = 0;
    e->mode = le32(b) & 0755;
    e->size = le64(b + 4);
    if (!safeName(e->name) || e->size > u->rt->unpackedSize)
        return -1;
    return 1;
}

static int copyEntry(Unpacker* u, const Entry* e, int out, char* reason, size_t reasonSize)
{
    static uint8_t buf[kChunk];
    uint64_t left = e->size;
    while (left) {
        const size_t n = left < sizeof buf ? (size_t)left : sizeof buf;
        if (!unpackerRead(u, buf, n)) {
            setReason(reason, reasonSize, "the carried libraries are damaged");
            return 0;
        }
        for (size_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                setReason(reason, reasonSize, "cannot write %s: %s", e->name, strerror(w < 0 ? errno : ENOSPC));
                return 0;
            }
            done += (size_t)w;
        }
        left -= n;
    }
    return 1;
}

/* ---- The cache ------------------------------------------------------------ */

static int cacheRoot(char* out, size_t size)
{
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

static void removeTree(const char* path) { nftw(path, removeOne, 16, FTW_DEPTH | FTW_PHYS); }

/* The folder holds a complete runtime: its stamp lists every file with the
 * size and modification time it had when it was unpacked. */
static int cacheValid(const char* dir)
{
    char path[4200];
    snprintf(path, sizeof path, "%s/%s", dir, FF_RUNTIME_STAMP);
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
        if (sscanf(line, "%llu %llu %llu %1023s", &size, &sec, &nsec, name) != 4 || !safeName(name) ||
            fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            (unsigned long long)st.st_size != size || (unsigned long long)st.st_mtim.tv_sec != sec ||
            (unsigned long long)st.st_mtim.tv_nsec != nsec) {
            ok = 0;
            break;
        }
        ++files;
        if (strcmp(name, FF_RUNTIME_PLAYER) == 0)
            player = (st.st_mode & S_IXUSR) != 0;
    }
    fclose(f);
    if (dfd >= 0)
        close(dfd);
    return ok && files > 0 && player;
}

/* Unpacks the archive into the folder `dir` (which exists and is empty) and
 * writes its stamp. */
static int unpackInto(int fd, const Runtime* rt, const char* dir, char* reason, size_t reasonSize)
{
    Unpacker* u = (Unpacker*)malloc(sizeof *u);
    if (!u || !unpackerOpen(u, fd, rt)) {
        free(u);
        setReason(reason, reasonSize, "the carried libraries use an unknown compression");
        return 0;
    }
    int ok = 0;
    size_t count = 0, capacity = 0;
    char** names = NULL;
    char magic[8];
    const int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        setReason(reason, reasonSize, "cannot open %s: %s", dir, strerror(errno));
        goto done;
    }
    if (!unpackerRead(u, magic, 8) || memcmp(magic, FF_ARCHIVE_MAGIC, 8) != 0) {
        setReason(reason, reasonSize, "the carried libraries are damaged");
        goto done;
    }
    for (;;) {
        Entry e;
        const int r = nextEntry(u, &e);
        if (r < 0) {
            setReason(reason, reasonSize, "the carried libraries are damaged");
            goto done;
        }
        if (r == 0)
            break;
        /* Folders on the way. */
        for (char* slash = strchr(e.name, '/'); slash; slash = strchr(slash + 1, '/')) {
            *slash = 0;
            const int m = mkdirat(dfd, e.name, 0700);
            *slash = '/';
            if (m != 0 && errno != EEXIST) {
                setReason(reason, reasonSize, "cannot create %s/%s: %s", dir, e.name, strerror(errno));
                goto done;
            }
        }
        const int out = openat(dfd, e.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0) {
            setReason(reason, reasonSize, "cannot write %s/%s: %s", dir, e.name, strerror(errno));
            goto done;
        }
        const int copied = copyEntry(u, &e, out, reason, reasonSize);
        /* Read-only: the cache is not meant to be edited. */
        const int closed = fchmod(out, (e.mode & 0111) ? 0555 : 0444) == 0 && close(out) == 0;
        if (!copied)
            goto done;
        if (!closed) {
            setReason(reason, reasonSize, "cannot write %s/%s: %s", dir, e.name, strerror(errno));
            goto done;
        }
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 64;
            char** grown = (char**)realloc(names, capacity * sizeof *names);
            if (!grown)
                goto done;
            names = grown;
        }
        names[count++] = strdup(e.name);
    }
    if (!unpackerVerified(u)) {
        setReason(reason, reasonSize, "the carried libraries are damaged");
        goto done;
    }
    {
        const int sfd = openat(dfd, FF_RUNTIME_STAMP, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        FILE* stamp = sfd >= 0 ? fdopen(sfd, "w") : NULL;
        ok = stamp != NULL;
        for (size_t i = 0; ok && i < count; ++i) {
            struct stat st;
            ok = names[i] && fstatat(dfd, names[i], &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 fprintf(stamp, "%llu %llu %llu %s\n", (unsigned long long)st.st_size,
                         (unsigned long long)st.st_mtim.tv_sec, (unsigned long long)st.st_mtim.tv_nsec, names[i]) > 0;
        }
        if (stamp && fclose(stamp) != 0)
            ok = 0;
        else if (!stamp && sfd >= 0)
            close(sfd);
        if (!ok)
            setReason(reason, reasonSize, "cannot write %s/%s: %s", dir, FF_RUNTIME_STAMP, strerror(errno));
    }
done:
    for (size_t i = 0; i < count; ++i)
        free(names[i]);
    free(names);
    if (dfd >= 0)
        close(dfd);
    unpackerClose(u);
    free(u);
    return ok;
}

/* Leftovers of unpacks that were cut short (the caller holds the lock). */
static void removeLeftovers(const char* root, const char* hex)
{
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
    const int lock = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        setReason(reason, reasonSize, "cannot write in the folder %s: %s", root, strerror(errno));
        return 0;
    }
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    int ok = 0;
    if (cacheValid(dir)) {
        logLine("shared %s", rt->hex);
        ok = 1;
        goto done;
    }
    removeLeftovers(root, rt->hex);
    snprintf(old, sizeof old, "%s/.old-%s-%d", root, rt->hex, (int)getpid());
    if (access(dir, F_OK) == 0) {
        if (rename(dir, old) != 0) {
            setReason(reason, reasonSize, "cannot replace the damaged folder %s: %s", dir, strerror(errno));
            goto done;
        }
        removeTree(old);
        logLine("damaged %s", rt->hex);
    }
    snprintf(tmp, sizeof tmp, "%s/.tmp-%s-%d", root, rt->hex, (int)getpid());
    if (mkdir(tmp, 0700) != 0) {
        setReason(reason, reasonSize, "cannot write in the folder %s: %s", root, strerror(errno));
        goto done;
    }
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

static int loaderCacheOpen(LoaderCache* c)
{
    memset(c, 0, sizeof *c);
#ifdef FF_CACHE_ARCH
    static const char magicNew[] = "glibc-ld.so.cache1.1", magicOld[] = "ld.so-1.7.0";
    const int fd = open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return 0;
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
        at = (size_t)((16 + oldCount * 12 + 7) & ~(uint64_t)7);
    }
    if (at > c->size || c->size - at < 48 || memcmp(c->data + at, magicNew, sizeof magicNew - 1) != 0) {
        munmap(map, c->size);
        memset(c, 0, sizeof *c);
        return 0;
    }
    c->strings = c->data + at;
    c->stringsSize = c->size - at;
    c->count = le32(c->data + at + 20);
    c->entries = c->data + at + 48;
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
    int all = 1;
    LoaderCache cache;
    loaderCacheOpen(&cache);
    const char* p = list;
    char name[256];
    while (*p) {
        const char* nl = strchr(p, '\n');
        const size_t len = nl ? (size_t)(nl - p) : strlen(p);
        if (len > 0 && len < sizeof name) {
            memcpy(name, p, len);
            name[len] = 0;
            if (!onLibraryPath(name) && !loaderCacheHas(&cache, name) && !dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {
                all = 0;
                const size_t used = strlen(missing);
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
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        return;
    char* notifySend[] = {"notify-send", "--urgency=critical", "--icon=dialog-error", "--app-name=Folioforge",
                          (char*)summary, (char*)body, NULL};
    if (runQuietly(notifySend))
        return;
    char bodyArg[2400], summaryArg[600];
    snprintf(summaryArg, sizeof summaryArg, "\"%s\"", summary);
    snprintf(bodyArg, sizeof bodyArg, "\"%s\"", body);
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
    char** args = (char**)calloc((size_t)argc + 3, sizeof *args);
    if (!args)
        return NULL;
    args[0] = (char*)program;
    args[1] = "--document";
    args[2] = g_self;
    for (int i = 1; i < argc; ++i)
        args[i + 2] = argv[i];
    return args;
}

/* Reads the rest of the archive and checks the whole data. */
static int skipToEnd(Unpacker* u)
{
    for (;;) {
        Entry e;
        const int r = nextEntry(u, &e);
        if (r < 0)
            return 0;
        if (r == 0)
            return unpackerVerified(u);
        static uint8_t buf[kChunk];
        for (uint64_t left = e.size; left;) {
            const size_t n = left < sizeof buf ? (size_t)left : sizeof buf;
            if (!unpackerRead(u, buf, n))
                return 0;
            left -= n;
        }
    }
}

/* The player alone, into memory, for a start on the system's libraries. */
static int playerInMemory(int fd, const Runtime* rt)
{
    Unpacker* u = (Unpacker*)malloc(sizeof *u);
    if (!u || !unpackerOpen(u, fd, rt)) {
        free(u);
        return -1;
    }
    int mfd = -1;
    char magic[8];
    Entry e;
    char reason[256];
    if (unpackerRead(u, magic, 8) && memcmp(magic, FF_ARCHIVE_MAGIC, 8) == 0 && nextEntry(u, &e) == 1 &&
        strcmp(e.name, FF_RUNTIME_PLAYER) == 0) {
        mfd = memfd_create(FF_RUNTIME_PLAYER, MFD_CLOEXEC);
        /* Only a player from data that checks out in full is started. */
        if (mfd >= 0 && (!copyEntry(u, &e, mfd, reason, sizeof reason) || !skipToEnd(u))) {
            close(mfd);
            mfd = -1;
        }
    }
    unpackerClose(u);
    free(u);
    return mfd;
}

int main(int argc, char** argv)
{
    const ssize_t n = readlink("/proc/self/exe", g_self, sizeof g_self - 1);
    if (n <= 0) {
        fprintf(stderr, "This program cannot find its own file: %s\n", strerror(errno));
        return 127;
    }
    g_self[n] = 0;
    const char* slash = strrchr(g_self, '/');
    g_name = slash ? slash + 1 : g_self;

    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    Runtime rt;
    memset(&rt, 0, sizeof rt);
    if (fd < 0 || !readRuntime(fd, &rt))
        return failStart("this file is damaged: its libraries are not where they belong", "");

    char root[4096], dir[4200], reason[1024] = "", missing[1024] = "";
    if (!cacheRoot(root, sizeof root))
        setReason(reason, sizeof reason, "no home folder for the cache");
    else {
        snprintf(dir, sizeof dir, "%s/%s", root, rt.hex);
        int ready = cacheValid(dir);
        if (ready)
            logLine("cached %s", rt.hex);
        else
            ready = prepareCache(fd, &rt, root, dir, reason, sizeof reason);
        if (ready) {
            if (!librariesPresent(rt.hostLibs, missing, sizeof missing))
                return failHost(missing);
            char player[4300];
            snprintf(player, sizeof player, "%s/%s", dir, FF_RUNTIME_PLAYER);
            char** args = playerArgs(player, argc, argv);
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
