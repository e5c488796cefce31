"""Ends a program with SIGTERM at an exact moment of its manual clock.

    hold_signal.py <program> [arguments...]

The program runs with the environment given (PAVO_HOLD_AT among it): once its clock reaches that
time it writes "PAVO_HOLD_AT: held at <ms> ms" on stderr and waits, in real time, for a close
signal. This driver waits for that line, sends SIGTERM, and waits for the program to end. Its
output goes to standard output as it came; the exit code is the program's, or 124 when the line
or the end did not come in time (the program is then killed), or 125 when the program ended
before it held.

The deadlines are generous: a loaded two-core machine runs a sanitizer build slowly, and the line
comes only once the program has played up to that time."""
import os
import signal
import subprocess
import sys
import threading

HELD = "PAVO_HOLD_AT: held at "
# Seconds until the program holds, and from the signal to its end.
DEADLINE_HOLD = 1500
DEADLINE_END = 600


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: hold_signal.py <program> [arguments...]")
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    held = threading.Event()
    output = []

    # Read everything, so a full pipe never stops the program; the line that says it holds is seen
    # as soon as it is written.
    def read():
        for raw in child.stdout:
            line = raw.decode("utf-8", "replace")
            output.append(line)
            if HELD in line:
                held.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()

    def ended():
        return child.poll() is not None

    code = None
    # held.wait returns at the line; the program's end before it, or the deadline, ends the wait.
    for _ in range(int(DEADLINE_HOLD / 0.05)):
        if held.wait(0.05):
            break
        if ended():
            reader.join(5)
            if not held.is_set():
                code = 125
            break
    if code is None and not held.is_set():
        code = 124
    if code is None:
        os.kill(child.pid, signal.SIGTERM)
        try:
            child.wait(DEADLINE_END)
        except subprocess.TimeoutExpired:
            code = 124
    if code is not None and not ended():
        child.kill()
    child.wait()
    reader.join(5)
    sys.stdout.write("".join(output))
    if code == 124:
        sys.stdout.write("hold_signal.py: the program did not hold or did not end in time\n")
    elif code == 125:
        sys.stdout.write("hold_signal.py: the program ended before it held\n")
    sys.exit(child.returncode if code is None else code)


if __name__ == "__main__":
    main()
