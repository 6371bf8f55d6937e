#pragma once
/* The carried runtime: what the launcher finds right after its own ELF image.
 *
 * An output that carries the viewer's libraries starts with the launcher, then
 * this runtime, then the resource block; the PDF section and the package
 * follow as in every output. All integers are little-endian.
 *
 *   offset 0   "ZFFRUNT2"
 *          8   u32 header size: bytes from the magic to the first frame
 *         12   u32 compression: 1 zstd, 2 xz
 *         16   u64 compressed size: all frames
 *         24   u64 unpacked size: all files
 *         32   32 bytes SHA-256 of the file table and the frames (from the
 *              table's count to the end of the last frame); its hexadecimal
 *              form names the runtime's folder in the cache
 *         64   u32 length, then the sonames the host must provide, one a line
 *              (what the carried player needs beyond the runtime)
 *          .   u32 length, then the sonames the player needs directly, one a
 *              line (checked when the system's own libraries are the fallback)
 *          .   the file table: u32 count, u32 piece size, then per file u16
 *              name length, the name (relative, "/" separated), u32 mode bits,
 *              u64 size, and for each piece of the file (its bytes cut at every
 *              piece size; none for an empty file) the u32 size of its frame
 *          .   the frames, in table order, each piece compressed on its own
 *              (with its own check value), so pieces unpack in parallel
 *
 * The first file is the player, FF_RUNTIME_PLAYER.
 */
#define FF_RUNTIME_MAGIC "ZFFRUNT2"
#define FF_RUNTIME_FIXED_HEADER 64
#define FF_RUNTIME_ZSTD 1
#define FF_RUNTIME_XZ 2
/* Limits a launcher holds a runtime to. */
#define FF_RUNTIME_MAX_FILES 4096
#define FF_RUNTIME_MAX_NAME 1023
#define FF_RUNTIME_MIN_PIECE (64 << 10)
#define FF_RUNTIME_MAX_PIECE (64 << 20)
/* What the packer cuts files at: the window of the compression level it uses,
 * so cutting costs next to nothing in size. */
#define FF_RUNTIME_PIECE (8 << 20)
#define FF_RUNTIME_PLAYER "folioforge-player"
/* Written last into an unpacked runtime folder: one line per file, "size
 * mtime-seconds mtime-nanoseconds name". */
#define FF_RUNTIME_STAMP ".complete"
