"""Small made-up files of common kinds for the start-up and batch benchmarks."""
import struct
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(pixels):
    """An 8 x 8 RGB PNG image; `pixels` gives the 8 rows of 24 bytes each."""
    raw = b"".join(b"\0" + bytes(pixels[y]) for y in range(8))
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) + \
        png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")


def pe():
    """A 1 KiB 32-bit PE image with one section and a common compiler's entry code."""
    img = bytearray(1024)
    img[0:2] = b"MZ"; img[60:64] = struct.pack("<I", 0x80)
    img[0x80:0x84] = b"PE\0\0"; img[0x84:0x86] = struct.pack("<H", 0x14c)
    img[0x86:0x88] = struct.pack("<H", 1); img[0x94:0x96] = struct.pack("<H", 224)
    img[0x98:0x9a] = struct.pack("<H", 0x10b); img[0xa8:0xac] = struct.pack("<I", 0x1000)
    img[0xb4:0xb8] = struct.pack("<I", 0x400000)
    s = 0x80 + 248
    img[s:s+8] = b".text\0\0\0"; img[s+8:s+24] = struct.pack("<IIII", 0x200, 0x1000, 0x200, 0x200)
    img[0x200:0x210] = b"\x55\x8b\xec\x6a\xff\x68" + bytes(10)
    return bytes(img)
