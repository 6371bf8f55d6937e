#pragma once
/* The carried runtime: what the launcher finds right after its own ELF image.
 *
 * An output that carries the viewer's libraries starts with the launcher, then
 * this runtime, then the resource block; the PDF section and the package
 * follow as in every output. All integers are little-endian.
 *
 *   offset 0   "ZFFRUNT1"
 *          8   u32 header size: bytes from the magic to the compressed data
 *         12   u32 compression: 1 zstd, 2 xz
 *         16   u64 compressed size
 *         24   u64 unpacked size
 *         32   32 bytes SHA-256 of the compressed data; its hexadecimal form
 *              names the runtime's folder in the cache
 *         64   u32 length, then the sonames the host must provide, one a line
 *              (what the carried player needs beyond the runtime)
 *          .   u32 length, then the sonames the player needs directly, one a
 *              line (checked when the system's own libraries are the fallback)
 *          .   compressed data
 *
 * The unpacked data is an archive of files:
 *
 *   "ZFFARCH1"
 *   per file: u16 name length (0 ends the archive), the name (relative, "/"
 *             separated), u32 mode bits, u64 size, the bytes
 *
 * The first file is the player, kPlayerName.
 */
#define FF_RUNTIME_MAGIC "ZFFRUNT1"
#define FF_ARCHIVE_MAGIC "ZFFARCH1"
#define FF_RUNTIME_FIXED_HEADER 64
#define FF_RUNTIME_ZSTD 1
#define FF_RUNTIME_XZ 2
#define FF_RUNTIME_PLAYER "folioforge-player"
/* Written last into an unpacked runtime folder: one line per file, "size
 * mtime-seconds mtime-nanoseconds name". */
#define FF_RUNTIME_STAMP ".complete"
