#!/usr/bin/env python3
"""Writes the sample game's world map for package version 1 or 2.

    make_world_map.py <version> <out-file>

The map is a large binary asset whose versions differ in one place, the way a game's real maps
change: version 2 adds a village in one region and leaves every other tile as it was. The build
lays it out as maps/world.tmap in each version's assets, so `gameres build` of v2 makes a patch
for it and the demo's update downloads that patch instead of the whole map.

Format (little-endian): "TMAP", u16 format 1, u16 width, u16 height, u16 layers, then for each
layer width x height u16 tile ids, row by row. Layer 0 is the ground, layer 1 the decoration.
The content is the same on every run (a fixed pseudo-random sequence), so a rebuild of the same
version gives the same bytes and the same content name.
"""

import struct
import sys

WIDTH = HEIGHT = 1024
LAYERS = 2
VILLAGE = (600, 300, 96, 80)  # x, y, width, height: what version 2 adds


def ground(x, y, noise):
    # Biomes of 32 x 32 tiles, each with a few variants of its ground tile.
    biome = ((x // 32) * 7 + (y // 32) * 13) % 6
    return 16 * biome + noise % 4


def tile_map(version):
    seed = 20240601
    layers = [bytearray(WIDTH * HEIGHT * 2) for _ in range(LAYERS)]
    vx, vy, vw, vh = VILLAGE
    for y in range(HEIGHT):
        for x in range(WIDTH):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = seed >> 16
            at = 2 * (y * WIDTH + x)
            struct.pack_into("<H", layers[0], at, ground(x, y, noise))
            decor = 200 + noise % 3 if noise % 11 == 0 else 0  # sparse trees and rocks
            if version == 2 and vx <= x < vx + vw and vy <= y < vy + vh:
                struct.pack_into("<H", layers[0], at, 300 + (x // 4 + y // 4) % 2)  # paved
                decor = 400 + (x % 8) + 8 * (y % 8) if (x // 8 + y // 8) % 3 == 0 else 0  # houses
            struct.pack_into("<H", layers[1], at, decor)
    return b"TMAP" + struct.pack("<HHHH", 1, WIDTH, HEIGHT, LAYERS) + b"".join(layers)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("1", "2"):
        sys.exit("usage: make_world_map.py <1|2> <out-file>")
    data = tile_map(int(sys.argv[1]))
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
