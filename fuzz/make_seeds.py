#!/usr/bin/env python3
"""Writes the fuzzers' crafted seeds: small good bitmaps and sounds of each kind, the
damaged headers known to crash SDL 1.2's loaders, and the online protocol's messages and
conversations. Run it again after changing the list."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def bmp(bpp=24, info_size=40, height=2, bitfields=False, colours=2, compression=None):
    w = 4
    masks = struct.pack('<III', *((0xF800, 0x07E0, 0x1F) if bpp == 16 else (0xFF0000, 0xFF00, 0xFF)))
    if compression is None:
        compression = 3 if bitfields else 0
    if info_size == 12:
        info = struct.pack('<IHHHH', 12, w, abs(height), 1, bpp)
    else:
        info = struct.pack('<IiiHHIIiiII', info_size, w, height, 1, bpp, compression, 0, 2835, 2835,
                           colours if bpp <= 8 else 0, 0)
    extra = masks if bitfields else b''
    if info_size > 40:
        info = (info + extra).ljust(info_size, b'\0')
        extra = b''
    palette = b''
    if bpp <= 8:
        entry = 3 if info_size == 12 else 4
        palette = b''.join((b'\0\0\xff\0' if i == 1 else b'\xff\0\0\0')[:entry]
                           for i in range(colours or 1 << bpp))
    stride = (w * bpp + 31) // 32 * 4
    # Palette indices stay below the colour count: these seeds are good files.
    keep = {4: 0x11, 8: 0x01}.get(bpp, 0xFF) if colours == 2 else 0xFF
    pixels = bytes((i * 37) & keep for i in range(stride * min(abs(height), 2)))
    offset = 14 + len(info) + len(extra) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + extra + palette + pixels


def rle_bmp(bpp, data, width=8, height=4, colours=16, info_size=40):
    """A paletted RLE8 (bpp 8) or RLE4 (bpp 4) bitmap around the given run data."""
    info = struct.pack('<IiiHHIIiiII', info_size, width, height, 1, bpp, 1 if bpp == 8 else 2, len(data),
                       2835, 2835, colours, 0).ljust(info_size, b'\0')
    palette = b''.join(struct.pack('<BBBB', i * 16, 255 - i * 16, (i * 40) & 0xFF, 0) for i in range(colours))
    offset = 14 + len(info) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + palette + data


# Runs, an absolute stretch with its pad, a jump, ends of line, end of bitmap.
RLE8_DATA = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 1, 4, 7, 0, 0, 8, 9, 0, 0, 0, 1])
RLE4_DATA = bytes([5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 2, 1, 4, 0xAB, 0, 0, 8, 0xCD, 0, 1])
# Rows run on to the width padded to whole 4-byte words, as ImageMagick writes them: 7 pixels of
# RLE8 as 8, 5 of RLE4 as 8 (a run, then a jump and a run).
RLE8_PADDED_DATA = bytes([8, 3, 0, 0, 4, 1, 0, 4, 1, 2, 3, 4, 0, 0, 0, 1])
RLE4_PADDED_DATA = bytes([8, 0x12, 0, 0, 0, 2, 3, 0, 5, 0x34, 0, 0, 0, 1])


def wav(encoding=1, channels=1, rate=22050, bits=16, frames=64, fmt_extra=b'', block=None, data=None,
        extensible=False):
    align = block if block is not None else channels * bits // 8
    tag = 0xFFFE if extensible else encoding
    fmt = struct.pack('<HHIIHH', tag, channels, rate, rate * align & 0xFFFFFFFF, align, bits) + fmt_extra
    if extensible:
        fmt += struct.pack('<HHIH', 22, bits, 0, encoding) + bytes.fromhex('000000001000800000aa00389b71')
    data = data if data is not None else bytes((i * 7) & 0xFF for i in range(frames * max(align, 1)))
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body


BITMAPS = {
    '1bit': bmp(1), '4bit': bmp(4), '8bit': bmp(8), '8bit-256': bmp(8, colours=0),
    '16bit-555': bmp(16), '16bit-565': bmp(16, bitfields=True), '24bit': bmp(24),
    '24bit-topdown': bmp(24, height=-2), '32bit': bmp(32), '32bit-bitfields': bmp(32, bitfields=True),
    'os2-8bit': bmp(8, 12, colours=0), 'os2-24bit': bmp(24, 12), 'v4-24bit': bmp(24, 108),
    'v5-32bit-bitfields': bmp(32, 124, bitfields=True),
    'height-int-min': bmp(24, height=-0x80000000), 'rle8-over-plain-rows': bmp(8, compression=1),
    'v5-8bit-palette': bmp(8, 124), 'v4-4bit-palette': bmp(4, 108, colours=0), 'v5-1bit-palette': bmp(1, 124),
    'rle8': rle_bmp(8, RLE8_DATA), 'rle8-v5': rle_bmp(8, RLE8_DATA, info_size=124),
    'rle4': rle_bmp(4, RLE4_DATA), 'rle8-index-past-palette': rle_bmp(8, RLE8_DATA, colours=6),
    'rle8-padded-rows': rle_bmp(8, RLE8_PADDED_DATA, width=7, height=2),
    'rle4-padded-rows': rle_bmp(4, RLE4_PADDED_DATA, width=5, height=2),
}
SOUNDS = {
    'pcm16-mono': wav(), 'pcm8-mono': wav(bits=8), 'pcm16-stereo-44100': wav(channels=2, rate=44100),
    'channels-0': wav(channels=0), 'rate-0': wav(rate=0), 'rate-1': wav(rate=1),
    'rate-7fffffff': wav(rate=0x7FFFFFFF),
    'ima-adpcm': wav(0x11, bits=4, block=1, fmt_extra=struct.pack('<HH', 2, 0xFFFF), data=bytes(2048)),
    'ms-adpcm': wav(2, bits=4, block=256, fmt_extra=struct.pack('<HH', 32, 500) + bytes(28), data=bytes(512)),
    'pcm16-48000': wav(rate=48000), 'pcm8-8000': wav(bits=8, rate=8000), 'pcm24': wav(bits=24),
    'pcm32-stereo': wav(channels=2, bits=32), 'float32': wav(3, bits=32, fmt_extra=struct.pack('<H', 0)),
    'extensible-pcm24-96000': wav(1, rate=96000, bits=24, extensible=True),
    'extensible-float-stereo-192000': wav(3, channels=2, rate=192000, bits=32, extensible=True),
}



def msg(kind, body=b''):
    return bytes([kind]) + body


PROTOCOL_VERSION = 2
HELLO = msg(0x01, b'PVNA' + struct.pack('<H', PROTOCOL_VERSION))
CREATE = msg(0x02)


def inputs(side, first, buttons):
    return msg(0x10, struct.pack('<BIB', side, first, len(buttons)) + bytes(buttons))


def session(*steps):
    """The rooms fuzzer's input: per message a connection byte (0..3; +0x80: the join goes to the
    room made last, whatever its code) and a length byte, then the message."""
    out = b''
    for conn, body in steps:
        out += bytes([conn, len(body)]) + body
    return out


# One message each for the parser; whole conversations for the rooms.
MESSAGES = {
    'hello': HELLO, 'create': CREATE, 'join': msg(0x03, b'K7PQ2M'), 'bye': msg(0x13),
    'input-1': inputs(1, 1, [1]), 'input-batch': inputs(2, 5, [0, 1, 2, 4, 7, 3]),
    'hash': msg(0x11, struct.pack('<IQh', 10, 0x1234567890ABCDEF, -5)), 'ping': msg(0x12, struct.pack('<I', 77)),
    'state': msg(0x85, struct.pack('<I', 3) + bytes(20)), 'end': msg(0x8F, b'\x01the other player left'),
    'input-hash': inputs(1, 11, [0, 0, 0, 0, 2]) + struct.pack('<IQh', 10, 0x1234567890ABCDEF, 12),
    'peer-input-timing': msg(0x83, struct.pack('<BIB', 2, 3, 1) + bytes([4]) + struct.pack('<h', -12)),
    'hello-later': msg(0x01, b'PVNA' + struct.pack('<H', PROTOCOL_VERSION + 1) + b'more'),
}
JOIN_LAST = msg(0x03, b'AAAAAA')
ROOMS = {
    'create-join-play': session((0, HELLO), (0, CREATE), (1, HELLO), (0x81, JOIN_LAST), (0, inputs(1, 1, [2, 2])),
                                (1, inputs(2, 1, [1, 1])), (0, msg(0x11, struct.pack('<IQh', 2, 0, 0))),
                                (1, inputs(2, 3, [1]) + struct.pack('<IQh', 2, 0, 5)),
                                (1, msg(0x12, struct.pack('<I', 5))), (1, msg(0x13))),
    'third-player': session((0, HELLO), (0, CREATE), (1, HELLO), (0x81, JOIN_LAST), (2, HELLO), (0x82, JOIN_LAST)),
    'wrong-side': session((0, HELLO), (0, CREATE), (1, HELLO), (0x81, JOIN_LAST), (1, inputs(1, 1, [4]))),
}

for folder, files, suffix in (('bitmap', BITMAPS, '.bmp'), ('sound', SOUNDS, '.wav'),
                              ('protocol', MESSAGES, '.bin'), ('rooms', ROOMS, '.bin')):
    out = HERE / 'seeds' / folder
    out.mkdir(parents=True, exist_ok=True)
    for name, content in files.items():
        (out / (name + suffix)).write_bytes(content)
