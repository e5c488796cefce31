#!/usr/bin/env python3
"""Replays one whole-game segment headless on the manual clock, as e2e.whole_game plays it, pinned
to one core, and reports game time over CPU time (how many times faster than real time it runs).

    bench/replay_segment.py [--demo SCRIPT] [--reps N] [--core C] PROGRAM_FOLDER [PROGRAM_FOLDER ...]

PROGRAM_FOLDER is a build's program folder (build/Release/game); its build's tools/pavo_democ
compiles the script against it. Two folders (before and after a change) are compared side by
side: the repetitions are interleaved, and the fastest CPU time of each is reported (noise only
adds time). Each is played twice a repetition: "plain" (no test hooks) and "hashes" (frame hashes
and the frame dump on, as the test runs it). The default script is the first segment, the main
road from a first run to its first save point (tests/e2e/data/main_road.demo).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

MODES = ("plain", "hashes")


def demo_updates(script):
    with open(script, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*total\s+(\d+)\s*$", line)
            if m:
                return int(m.group(1))
    sys.exit(f"{script}: no 'total' line")


def prepare(folder, script, work, index):
    """A copy of the program folder and the script compiled against it."""
    folder = os.path.abspath(folder)
    democ = os.path.join(os.path.dirname(folder), "tools", "pavo_democ")
    if not os.access(os.path.join(folder, "lanternmoor"), os.X_OK):
        sys.exit(f"{folder}: no lanternmoor")
    if not os.access(democ, os.X_OK):
        sys.exit(f"{democ}: not built (cmake --build <build> --target pavo_democ)")
    game = os.path.join(work, f"game{index}")
    shutil.copytree(folder, game, symlinks=True)
    dmo = os.path.join(work, f"demo{index}.dmo")
    subprocess.run([democ, "compile", script, dmo, game], check=True, stdout=subprocess.DEVNULL)
    return game, dmo


def play(game, dmo, mode, core, work):
    """Plays the demo once on a fresh profile; returns the process's CPU seconds (all threads)."""
    scratch = tempfile.mkdtemp(prefix="run-", dir=work)
    for sub in ("registry", "data", "runtime"):
        os.makedirs(os.path.join(scratch, sub))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update({
        "PAVO_HEADLESS": "1", "PAVO_CLOCK": "manual", "PAVO_DEBUG_OUTPUT": "1",
        "PAVO_REGISTRY_DIR": os.path.join(scratch, "registry"), "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "XDG_RUNTIME_DIR": os.path.join(scratch, "runtime"), "PAVO_TRACE": os.path.join(scratch, "trace.txt"),
        "SDL_AUDIODRIVER": "dummy",
    })
    if mode == "hashes":
        env["PAVO_FRAME_HASHES"] = os.path.join(scratch, "hashes.txt")
        env["PAVO_FRAME_DUMP"] = os.path.join(scratch, "frame.png")
    with open(os.path.join(scratch, "out.txt"), "wb") as out:
        proc = subprocess.Popen(["taskset", "-c", str(core), os.path.join(game, "lanternmoor"), "-play",
                                 f"-demofile={dmo}"], cwd=game, env=env, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{game}: exit code {proc.returncode} ({mode}); output in {scratch}/out.txt")
    if mode == "hashes" and not os.path.exists(env["PAVO_FRAME_DUMP"]):
        sys.exit(f"{game}: no frame dump")
    shutil.rmtree(scratch)
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", nargs="+", metavar="PROGRAM_FOLDER")
    parser.add_argument("--demo", default=os.path.join(SOURCE, "tests", "e2e", "data", "main_road.demo"))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    args = parser.parse_args()

    game_seconds = demo_updates(args.demo) / 100.0
    work = tempfile.mkdtemp(prefix="pavo-replay-")
    try:
        prepared = [prepare(folder, args.demo, work, i) for i, folder in enumerate(args.folders)]
        best = {}
        for rep in range(args.reps):
            for mode in MODES:
                for i, (game, dmo) in enumerate(prepared):
                    cpu = play(game, dmo, mode, args.core, work)
                    best[(i, mode)] = min(best.get((i, mode), cpu), cpu)
                    print(f"  rep {rep + 1} {mode:6} {args.folders[i]}: {cpu:.2f} s CPU", file=sys.stderr)
        print(f"{os.path.basename(args.demo)}: {game_seconds:.1f} s of game time, core {args.core}, "
              f"fastest of {args.reps}")
        print(f"{'program folder':50} {'mode':7} {'CPU s':>7} {'x real time':>12}")
        for mode in MODES:
            for i, folder in enumerate(args.folders):
                cpu = best[(i, mode)]
                print(f"{folder:50} {mode:7} {cpu:7.2f} {game_seconds / cpu:11.1f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
