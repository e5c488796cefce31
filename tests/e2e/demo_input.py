"""The input of a demo, as a PAVO_INPUT_SCRIPT for a live run of the same session.

Reads a demo's script (as `pavo_democ dump` prints it) on standard input and prints the input
script: each update count becomes its clock time (10 ms an update), mouse commands become moves
and presses at the tracked position, characters become text, keys their SDL names. The
answers a demo carries for the outside world (registry, data, display, activation) are left to
the live run to ask for itself.
"""
import sys

# Virtual keys the demos press, by SDL name.
KEYS = {8: "Backspace", 13: "Return", 27: "Escape", 32: "Space", 122: "F11"}
BUTTONS = {1: "left", -1: "right"}
IGNORED = {"version", "seed", "product", "total", "marker", "registry-read", "registry-write", "data",
           "display", "activate", "loading-done"}


def main():
    x = y = 0
    out = []
    for number, line in enumerate(sys.stdin, 1):
        words = line.split("#", 1)[0].split()
        if not words or words[0] in IGNORED or words[1:2] and words[1] in IGNORED:
            continue
        ms = int(words[0]) * 10
        command, values = words[1], words[2:]
        if command == "mouse-to":
            x, y = int(values[0]), int(values[1])
            out.append(f"{ms} move {x} {y}")
        elif command == "mouse-move":
            x, y = x + int(values[0]), y + int(values[1])
            out.append(f"{ms} move {x} {y}")
        elif command == "mouse-button" and int(values[1]) in BUTTONS:
            out.append(f"{ms} {values[0]} {BUTTONS[int(values[1])]} {x} {y}")
        elif command == "char":
            # Enter's own character comes with its key.
            if int(values[0]) >= 32:
                out.append(f"{ms} text {chr(int(values[0]))}")
        elif command in ("key-down", "key-up") and int(values[0]) in KEYS:
            out.append(f"{ms} key {command[4:]} {KEYS[int(values[0])]}")
        else:
            sys.exit(f"line {number}: no live input for: {line.strip()}")
    sys.stdout.write("".join(f"{line}\n" for line in out))


if __name__ == "__main__":
    main()
