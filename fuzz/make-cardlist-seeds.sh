#!/bin/sh
# Remakes the seeds of the card-list fuzz target: card lists as a support team would keep them
# (one name fragment a line, CR LF or LF ends, stray spaces, blank lines), each behind a flags
# byte and a device description (see fuzz/CardList.cpp for the layout).
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus/CardList
mkdir -p "$out"

# seed NAME FLAGS DESCRIPTION ACCEPTED REFUSED: flags in octal (bit 0 accepted list, bit 1
# refused list, bits 2-3 driver year 0/2001/2002/2010).
seed() {
    { printf "\\$2"; printf '%s' "$3"; printf '\000'; printf '%b' "$4"; printf '\000'; printf '%b' "$5"; } > "$out/$1"
}

seed accepted-match 001 "NVIDIA GeForce4 MX 440" 'geforce\r\nradeon\r\nIntel 82865G\r\n' ''
seed accepted-miss 001 "S3 Savage4" 'geforce\r\nradeon\r\n' ''
seed refused-wins 003 "ATI RADEON 9200 SE" 'radeon\r\nGeForce\r\n' '\r\n   Radeon 9200  \r\n\r\n'
seed refused-miss 003 "Matrox G550" 'matrox\n' 'SiS 661\nVIA/S3G UniChrome\n'
seed empty-accepted 001 "NVIDIA GeForce FX 5200" '' ''
seed old-driver-known 004 "Rage ati pro" '' ''
seed old-driver-unknown 004 "Intel 82845G" '' ''
seed unknown-year 000 "ATI" '' ''
seed new-driver 010 "Trident Blade3D" '' ''
seed ctrl-z-ends-list 001 "Matrox Parhelia" 'geforce\r\n\032matrox\r\n' ''
seed tabs-and-blank-lines 017 "Intel(R) 82915G/GV/910GL Express" '\t\t\n\n\t82915G\t\n' '\n\n'
# A line past the 4000-byte line buffer is read in pieces: its tail is a name of its own.
long=$(head -c 3999 /dev/zero | tr '\0' 'y')
seed long-line 001 "NVIDIA GeForce2 MX" "${long}GeForce2\\r\\n" ''
