#!/usr/bin/python3
"""The general way to glue bands with Pillow: open each band's TGA, paste it, save the picture.

paste_bands.py OUT.tga PLAIN.tga...
"""
import sys

from PIL import Image

Image.MAX_IMAGE_PIXELS = None  # the pictures here are meant to be large


def main():
    out, names = sys.argv[1], sys.argv[2:]
    bands = [Image.open(name) for name in names]
    picture = Image.new("RGB", (bands[0].width, sum(b.height for b in bands)))
    top = 0
    for band in bands:
        picture.paste(band, (0, top))
        top += band.height
    picture.save(out)


main()
