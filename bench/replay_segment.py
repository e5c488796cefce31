#!/usr/bin/env python3
"""Replays one whole-game segment headless on the manual clock, as e2e.whole_game plays it, pinned
to one core, and reports game time over CPU time (how many times faster than real time it runs)
and the peak resident memory of the largest process.

    bench/replay_segment.py [--demo SCRIPT | --whole-game FOLDER] [--reps N] [--core C]
                            PROGRAM_FOLDER [PROGRAM_FOLDER ...]

PROGRAM_FOLDER is a build's program folder (build/Release/game); its build's tools/pavo_democ
compiles the script against it. Each process runs on a copy of it, in a scratch folder of its own
that holds its home, its XDG data, config and cache folders, its registry and a private (0700)
runtime folder, so a run neither reads nor writes the caller's. Two folders (before and after a change) are compared side by
side: the repetitions are interleaved, and the fastest CPU time of each is reported (noise only
adds time). Each is played twice a repetition: "plain" (no test hooks) and "hashes" (frame hashes
and the frame dump on, as the test runs it). The CPU time is the whole of each process, its start-up
included; "start-up" is the part of it spent starting: the same processes closed at their first
update. "Peak RSS" is the largest process's peak resident set (the kernel's maxrss, as
/usr/bin/time -v reports it): of the whole demo, its largest segment's; the largest of all
repetitions, since a player's machine may meet any of them. A playback that went out of step (its log says "Demo playback stopped") ends early, with
exit code 0, and would count as fast as it was short: it fails the bench. The default script is the
first segment, the main road from a first run to its first save point
(tests/e2e/data/main_road.demo).

--whole-game FOLDER plays the whole demo instead: the segment scripts e2e.whole_game stitched into
its work folder (build/Debug/tests/e2e/whole_game/NN_name.demo, after a run of that test), in
order, each on the per-user data and registry the segment before left, as the test plays them.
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

MODES = ("plain", "hashes", "start-up")


def demo_updates(script):
    with open(script, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*total\s+(\d+)\s*$", line)
            if m:
                return int(m.group(1))
    sys.exit(f"{script}: no 'total' line")


def whole_game_scripts(folder):
    """The stitched segment scripts of an e2e.whole_game work folder, in playing order."""
    names = sorted(n for n in os.listdir(folder) if re.fullmatch(r"\d\d_[a-z0-9]+\.demo", n))
    if not names:
        sys.exit(f"{folder}: no segment scripts (NN_name.demo); run e2e.whole_game first")
    return [os.path.join(folder, n) for n in names]


def prepare(folder, scripts, work, index):
    """A copy of the program folder, the scripts compiled against it, and each script's start-up run
    (its head, then a close at the first update) compiled likewise."""
    folder = os.path.abspath(folder)
    democ = os.path.join(os.path.dirname(folder), "tools", "pavo_democ")
    if not os.access(os.path.join(folder, "lanternmoor"), os.X_OK):
        sys.exit(f"{folder}: no lanternmoor")
    if not os.access(democ, os.X_OK):
        sys.exit(f"{democ}: not built (cmake --build <build> --target pavo_democ)")
    game = os.path.join(work, f"game{index}")
    shutil.copytree(folder, game, symlinks=True)
    demos = []
    for n, script in enumerate(scripts):
        dmo = os.path.join(work, f"demo{index}_{n}.dmo")
        subprocess.run([democ, "compile", script, dmo, game], check=True, stdout=subprocess.DEVNULL)
        demos.append(dmo)
    starts = []
    for n, script in enumerate(scripts):
        dmo = os.path.join(work, f"start{index}_{n}.dmo")
        subprocess.run([democ, "compile", startup_script(script, work, n), dmo, game], check=True,
                       stdout=subprocess.DEVNULL)
        starts.append(dmo)
    return game, {"plain": demos, "hashes": demos, "start-up": starts}


def startup_script(script, work, n):
    """The script's head (version, seed, product) with a close at the first update."""
    head = []
    with open(script, encoding="utf-8") as f:
        for line in f:
            if re.match(r"\s*(version|seed|product)\s", line):
                head.append(line.rstrip("\n"))
    path = os.path.join(work, f"start{n}.demo")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(head + ["total 1", "1 close", ""]))
    return path


def play_all(game, demos, mode, core, work):
    """Plays the demos one after another, each on what the one before left; returns the CPU seconds
    and the largest process's peak RSS in bytes."""
    total = 0.0
    peak = 0
    before = None
    for dmo in demos:
        cpu, rss, scratch = play(game, dmo, mode, core, work, before)
        if before:
            shutil.rmtree(before)
        total += cpu
        peak = max(peak, rss)
        before = scratch
    shutil.rmtree(before)
    return total, peak


def play(game, dmo, mode, core, work, before):
    """Plays the demo once on a fresh profile, or on the data and registry of the scratch folder
    `before`; returns the process's CPU seconds (all threads), its peak RSS in bytes and the scratch
    folder it played in."""
    scratch = tempfile.mkdtemp(prefix="run-", dir=work)
    for sub in ("registry", "data"):
        if before:
            shutil.copytree(os.path.join(before, sub), os.path.join(scratch, sub), symlinks=True)
        else:
            os.makedirs(os.path.join(scratch, sub))
    # Nothing of the caller's: a home and XDG folders of the run's own, and a runtime folder as
    # private as a login's (the single-instance guard's sockets go there).
    for sub in ("home", "config", "cache"):
        os.makedirs(os.path.join(scratch, sub))
    os.makedirs(os.path.join(scratch, "runtime"), mode=0o700)
    os.chmod(os.path.join(scratch, "runtime"), 0o700)  # whatever the umask left
    shutil.rmtree(os.path.join(scratch, "data", "Lanternmoor", "_screenshots"), ignore_errors=True)
    if before:
        os.remove(os.path.join(scratch, "data", "Lanternmoor", "log.html"))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update({
        "PAVO_HEADLESS": "1", "PAVO_CLOCK": "manual", "PAVO_DEBUG_OUTPUT": "1",
        "HOME": os.path.join(scratch, "home"), "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "XDG_CONFIG_HOME": os.path.join(scratch, "config"), "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
        "PAVO_REGISTRY_DIR": os.path.join(scratch, "registry"), "XDG_RUNTIME_DIR": os.path.join(scratch, "runtime"),
        "PAVO_TRACE": os.path.join(scratch, "trace.txt"), "SDL_AUDIODRIVER": "dummy",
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
    with open(os.path.join(scratch, "data", "Lanternmoor", "log.html"), encoding="utf-8", errors="replace") as f:
        stopped = re.search(r"Demo playback stopped[^<\n]*", f.read())
    if stopped:
        sys.exit(f"{game}: {stopped.group(0)} ({mode}, {dmo}); the bench would count a short run")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, scratch


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", nargs="+", metavar="PROGRAM_FOLDER")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--demo", default=os.path.join(SOURCE, "tests", "e2e", "data", "main_road.demo"))
    which.add_argument("--whole-game", metavar="FOLDER")
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    args = parser.parse_args()

    scripts = whole_game_scripts(args.whole_game) if args.whole_game else [args.demo]
    title = "the whole demo" if args.whole_game else os.path.basename(args.demo)
    game_seconds = sum(demo_updates(script) for script in scripts) / 100.0
    work = tempfile.mkdtemp(prefix="pavo-replay-")
    try:
        prepared = [prepare(folder, scripts, work, i) for i, folder in enumerate(args.folders)]
        best = {}
        peak = {}
        for rep in range(args.reps):
            for mode in MODES:
                for i, (game, demos) in enumerate(prepared):
                    cpu, rss = play_all(game, demos[mode], mode, args.core, work)
                    best[(i, mode)] = min(best.get((i, mode), cpu), cpu)
                    peak[(i, mode)] = max(peak.get((i, mode), rss), rss)
                    print(f"  rep {rep + 1} {mode:8} {args.folders[i]}: {cpu:.2f} s CPU, "
                          f"peak RSS {rss / 2**20:.1f} MB", file=sys.stderr)
        print(f"{title} ({len(scripts)} segments): {game_seconds:.1f} s of game time, core {args.core}, "
              f"fastest CPU time and largest peak RSS of {args.reps}")
        print(f"{'program folder':50} {'mode':8} {'CPU s':>7} {'x real time':>12} {'peak RSS MB':>12}")
        for mode in MODES:
            for i, folder in enumerate(args.folders):
                cpu = best[(i, mode)]
                speed = "" if mode == "start-up" else f"{game_seconds / cpu:11.1f}x"
                print(f"{folder:50} {mode:8} {cpu:7.2f} {speed:>12} {peak[(i, mode)] / 2**20:12.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
