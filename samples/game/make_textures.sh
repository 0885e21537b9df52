#!/usr/bin/env bash
# Makes the sample game's pictures (committed, so every machine draws the same screens): the logo
# of v1 (blue) and v2 (orange) and the background both versions share. Needs ImageMagick and the
# DejaVu fonts (scripts/setup installs them).
set -euo pipefail
cd "$(dirname "$0")/assets"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
logo() {  # version panel text badge badge-text
  convert -size 480x160 xc:none -fill "$2" -draw 'roundrectangle 0,0 479,159 28,28' \
    -fill "$3" -font "$font" -pointsize 62 -gravity west -annotate +30+0 'TARMAC' \
    -fill "$4" -draw 'roundrectangle 368,52 454,108 14,14' \
    -fill "$5" -pointsize 40 -gravity northwest -annotate +382+56 "$1" -strip "PNG32:$1/textures/logo.png"
}
logo v1 '#2d6cdf' '#ffffff' '#bcd4ff' '#2d6cdf'
logo v2 '#f39c12' '#2b1800' '#fff1c9' '#c0392b'
convert -size 1280x720 gradient:'#1d4d6b'-'#0b1a2a' -strip PNG24:v1/textures/background.png
cp v1/textures/background.png v2/textures/background.png
