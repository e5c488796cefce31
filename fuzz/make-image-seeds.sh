#!/bin/sh
# Remakes the PNG and TGA seeds of the image fuzz targets with ImageMagick: every kind of file
# each reader takes, and the near misses it must refuse.
set -e
cd "$(dirname "$0")/corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 12x10 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel "$tmp/alpha.png"
convert -size 12x10 -seed 3 plasma:fractal "$tmp/colour.png"

png=ImagePng
for depth in 1 2 4 8 16; do
  convert "$tmp/colour.png" -colorspace Gray -define png:color-type=0 -define png:bit-depth=$depth "$png/grey-$depth-bit.png"
done
convert "$tmp/colour.png" -define png:color-type=2 -depth 8 "$png/rgb8.png"
convert "$tmp/colour.png" -define png:color-type=2 -depth 16 "$png/rgb16.png"
# Colour counts that each depth holds (ImageMagick widens a full 4-bit palette to 8 bits).
for spec in 1:2 2:4 4:12 8:200; do
  depth=${spec%:*} colours=${spec#*:}
  convert "$tmp/colour.png" -colors $colours -depth $depth -define png:color-type=3 -define png:bit-depth=$depth \
    "$png/palette$depth.png"
done
convert "$tmp/alpha.png" -colorspace Gray -define png:color-type=4 -depth 8 "$png/grey-alpha8.png"
convert "$tmp/alpha.png" -colorspace Gray -define png:color-type=4 -depth 16 "$png/grey-alpha16.png"
convert "$tmp/alpha.png" -define png:color-type=6 -depth 8 -interlace PNG "$png/rgba8-interlaced.png"
convert "$tmp/colour.png" -depth 16 -define png:color-type=2 -interlace PNG "$png/rgb16-interlaced.png"
# tRNS: a transparent palette entry, a transparent grey level and a transparent colour.
convert "$tmp/colour.png" -colors 8 -transparent "$(convert "$tmp/colour.png" -colors 8 -format '%[pixel:p{0,0}]' info:)" \
  PNG8:"$png/palette-trns.png"
convert "$tmp/colour.png" -colorspace Gray -depth 8 -transparent "$(convert "$tmp/colour.png" -colorspace Gray -depth 8 -format '%[pixel:p{0,0}]' info:)" \
  -define png:color-type=0 "$png/grey-trns.png"
convert "$tmp/colour.png" -depth 8 -transparent "$(convert "$tmp/colour.png" -depth 8 -format '%[pixel:p{0,0}]' info:)" \
  -define png:color-type=2 "$png/rgb-trns.png"
head -c 100 "$png/rgb8.png" >"$png/short.png"

tga=ImageTga
convert "$tmp/alpha.png" -depth 8 -orient TopLeft "$tga/top-left32.tga"
convert "$tmp/alpha.png" -depth 8 "$tga/bottom-left32.tga"
convert "$tmp/colour.png" -depth 8 -alpha off -orient TopLeft "$tga/top-left24.tga"
convert "$tmp/alpha.png" -depth 8 -orient TopLeft -compress RLE "$tga/rle32.tga"
convert "$tmp/colour.png" -colors 16 -type Palette -orient TopLeft "$tga/palette.tga"
convert "$tmp/colour.png" -colorspace Gray -orient TopLeft "$tga/grey.tga"
head -c 200 "$tga/top-left32.tga" >"$tga/short.tga"
head -c 12 "$tga/top-left32.tga" >"$tga/header-cut.tga"
