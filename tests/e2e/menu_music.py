"""The "Menu" song in a captured run: finds where the song starts in the capture and checks that its
level, against the song's own level at the same point, rises evenly to full over the first five
seconds and then holds.

    menu_music.py <capture.wav> <song.wav>

Levels are RMS over 200 ms blocks of 10 ms windows, so neither the mixer's resampling nor the
phase of the song's low notes in a window matters. Exit 1 with a reason
when the envelope is not the fade-in."""
import array
import math
import sys
import wave

WINDOW = 0.01
BLOCK = 20
FADE_SECONDS = 5.0


def envelope(path):
    with wave.open(path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: not 16-bit")
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    per = rate * WINDOW
    levels = []
    k = 0
    while True:
        a, b = int(round(k * per)) * channels, int(round((k + 1) * per)) * channels
        if b > len(samples):
            return levels
        chunk = samples[a:b]
        levels.append(sum(s * s for s in chunk) / len(chunk))
        k += 1


def main():
    heard, song = envelope(sys.argv[1]), envelope(sys.argv[2])
    first = next((k for k, level in enumerate(heard) if level > 1.0), None)
    if first is None:
        sys.exit("the capture is silent")
    flat_from = int(round((FADE_SECONDS + 0.5) / WINDOW))

    # Level ratios of whole blocks from `lo` to `hi` windows into the song.
    def ratios(start, lo, hi):
        out = []
        end = min(start + hi, len(heard), start + len(song))
        for k in range(start + lo, end - BLOCK + 1, BLOCK):
            mine = sum(heard[k:k + BLOCK])
            theirs = sum(song[k - start:k - start + BLOCK])
            if theirs > BLOCK * 50.0 ** 2:
                out.append(math.sqrt(mine / theirs))
        return out

    # The song began at most a second before it became audible (the fade starts from nothing):
    # the start is where the level after the fade follows the song's most steadily.
    best = None
    for start in range(max(0, first - 100), first + 1):
        flat = ratios(start, flat_from, len(heard))
        if len(flat) < 5:
            continue
        mean = sum(flat) / len(flat)
        spread = math.sqrt(sum((r - mean) ** 2 for r in flat) / len(flat)) / mean
        if best is None or spread < best[0]:
            best = (spread, start, mean)
    if best is None:
        sys.exit(f"too little of the song after its fade (audible from {first * WINDOW:.2f} s, "
                 f"capture {len(heard) * WINDOW:.2f} s)")
    spread, start, full = best
    print(f"song from {start * WINDOW:.2f} s, full level ratio {full:.4f}, spread after the fade {spread:.4f}")
    if spread > 0.03:
        sys.exit(f"the level after the fade is not steady: spread {spread:.3f}")
    for second in (1, 2, 3, 4):
        at = int(round(second / WINDOW))
        part = ratios(start, at - BLOCK // 2, at + BLOCK // 2)
        if not part:
            sys.exit(f"no song level at {second} s")
        level = sum(part) / len(part) / full
        expected = second / FADE_SECONDS
        print(f"  {second} s into the song: {level:.3f} of full (fade says {expected:.2f})")
        if abs(level - expected) > 0.05:
            sys.exit(f"at {second} s the song is at {level:.3f} of full, the fade says {expected:.2f}")


main()
