"""The whole-game demo closed at every tenth update, by hand (not part of ctest: some two thousand
runs of the game).

    tests/e2e/scan_step_ends.py [--build build/Debug] [--every 10] [--jobs 4] [--restart]
                                [--segment NAME ...] [--work DIR]

Reads what e2e.whole_game left in <build>/tests/e2e/whole_game (run it first): each segment's
stitched script and the data it started from. Each segment is played from that data and the window
closed at update 10, 20, ... of its script (the demo's own close, at the exact update). Each run
must exit 0 with a clean log, and a wait the log shows running when the close came must have been
ended with the step ("The step under way ends at once", then the wait running out): no file may
hold the part of a step before its wait alone. With --restart, each cut that left a profile is
restarted (resume.demo: Play, the window closed once the board takes clicks) and what the restart
saves must keep what the cut saved, the story's end, the progress and the diaries' records, none
lost and none counted twice; it may finish the step the cut left under way (a won game's last
actions): one part of progress more.

Prints one line per failing point and the figure: points closed, how many inside a wait, failures,
and the CPU time the runs took. Exit 1 when any point failed. The folders of the failing points
stay in the work folder (--work, else a new temporary folder)."""
import argparse
import concurrent.futures
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

WAIT = re.compile(r"Wait of (\S+) s in scene \"([^\"]*)\" (starts|runs out) at update (-?\d+)")
ENDS = "The step under way ends at once"
STOPPED = ("Demo playback stopped", "Lang string not found", "Can't load", "XML")


def script_parts(path):
    """The head lines (version, seed, product) and the demo lines as (update, command)."""
    head, lines = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(\d+) (.*)$", line)
            if m:
                lines.append((int(m.group(1)), m.group(2)))
            elif re.match(r"^(version|seed|product) ", line):
                head.append(line)
    return head, lines


def total_of(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("total "):
                return int(line.split()[1])
    raise SystemExit(f"{path}: no total")


def environment(scratch):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update({"PAVO_HEADLESS": "1", "PAVO_CLOCK": "manual", "PAVO_DEBUG_OUTPUT": "1",
                "PAVO_REGISTRY_DIR": f"{scratch}/registry", "XDG_DATA_HOME": f"{scratch}/data",
                "XDG_RUNTIME_DIR": f"{scratch}/runtime", "PAVO_TRACE": f"{scratch}/trace.txt",
                "SDL_AUDIODRIVER": "dummy", "ASAN_OPTIONS": "detect_leaks=1"})
    return env


def scratch_from(scratch, source):
    """A fresh scratch folder holding the per-user data and registry of <source> (when given)."""
    shutil.rmtree(scratch, ignore_errors=True)
    for folder in ("registry", "data", "runtime"):
        os.makedirs(f"{scratch}/{folder}", exist_ok=True)
    if source:
        for folder in ("data", "registry"):
            shutil.rmtree(f"{scratch}/{folder}")
            shutil.copytree(f"{source}/{folder}", f"{scratch}/{folder}", symlinks=True)
        for leftover in ("data/Lanternmoor/log.html", "data/Lanternmoor/_screenshots"):
            path = f"{scratch}/{leftover}"
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)


def play(game, scratch, demo):
    run = subprocess.run([f"{game}/lanternmoor", "-play", f"-demofile={demo}"], cwd=game,
                         env=environment(scratch), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         timeout=1800)
    return run.returncode, run.stdout.decode("utf-8", "replace")


def log_of(scratch):
    with open(f"{scratch}/data/Lanternmoor/log.html", encoding="utf-8", errors="replace") as f:
        return f.read()


def wait_problems(log):
    """Waits the log shows running at the exit and not ended with the step; and whether the close
    came inside a wait at all."""
    running = {}
    ended = False
    inside = False
    problems = []
    for line in log.splitlines():
        if ENDS in line:
            ended = True
            inside = inside or bool(running)
            continue
        m = WAIT.search(line)
        if not m:
            continue
        key = (m.group(2), m.group(1))
        if m.group(3) == "starts":
            running[key] = running.get(key, 0) + 1
        elif running.get(key):
            running[key] -= 1
            if not running[key]:
                del running[key]
    for (scene, time), count in running.items():
        problems.append(f"a wait of {time} s in scene \"{scene}\" was left running at the exit"
                        + ("" if ended else " and no step was ended at once"))
    return problems, inside


def profile_text(profile_tool, scratch):
    env = dict(os.environ, XDG_DATA_HOME=f"{scratch}/data", PAVO_HEADLESS="1")
    run = subprocess.run([profile_tool, "file"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    path = run.stdout.decode().strip()
    if run.returncode != 0 or not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def counts(text, parts):
    """What a restart may add to but never lose or count twice: the story's end, the progress in
    parts, every diary's records."""
    m = re.search(r"\nIsGameComplete=([^\n]*)", text)
    complete = m.group(1) if m else "0"
    m = re.search(r"\nProgress=([0-9.]+)\n", text)
    progress = round(float(m.group(1)) * parts) if m else 0
    m = re.search(r"\n\[Notebook\]\n([^[]*)", text)
    diaries = {key: value.split(",")[2::2]
               for key, value in re.findall(r"^([a-z0-9_]+)=(.*)$", m.group(1) if m else "", re.MULTILINE)}
    return complete, progress, diaries


def restart_problems(cut, restarted, parts):
    """A restart closed soon after Play keeps what the cut saved; it may finish the step the cut
    left under way (a won game's last actions): one part of progress and its records more."""
    complete, progress, diaries = counts(cut, parts)
    complete_after, progress_after, diaries_after = counts(restarted, parts)
    problems = []
    if complete_after < complete:
        problems.append(f"the story's end was {complete}, after the restart {complete_after}")
    if not progress <= progress_after <= progress + 1:
        problems.append(f"{progress} parts of progress, after the restart {progress_after}")
    for key, records in diaries.items():
        after = diaries_after.get(key, [])
        if after[:len(records)] != records or len(set(after)) != len(after):
            problems.append(f"the diary {key} held {records}, after the restart {after}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/Debug")
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--restart", action="store_true")
    parser.add_argument("--segment", action="append", default=[])
    parser.add_argument("--work", default="")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    road = f"{build}/tests/e2e/whole_game"
    resume = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "whole_game", "resume.demo")
    if not os.path.isfile(f"{road}/segments.txt"):
        sys.exit(f"no {road}/segments.txt: run e2e.whole_game first")
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="scan_step_ends.")
    os.makedirs(work, exist_ok=True)
    # The game writes into its folder: a copy of its own, the build's stays as built; the tools are
    # copied too, so a build running meanwhile does not change them under the scan.
    game = f"{work}/game"
    shutil.rmtree(game, ignore_errors=True)
    shutil.copytree(f"{build}/game", game, symlinks=True)
    democ = shutil.copy2(f"{build}/tools/pavo_democ", f"{work}/pavo_democ")
    profile_tool = shutil.copy2(f"{build}/tests/profile_tool", f"{work}/profile_tool")
    with open(f"{game}/res/game.ini", encoding="utf-8", errors="replace") as f:
        parts = int(re.search(r"^ProgressParts *= *(\d+)", f.read(), re.MULTILINE).group(1))

    restart_dmo = f"{work}/restart.dmo"
    if args.restart:
        with open(resume, encoding="utf-8") as f:
            text = "".join(line for line in f if not line.startswith("length "))
        with open(f"{work}/restart.demo", "w", encoding="utf-8") as f:
            f.write(text + "total 300\n300 close\n")
        subprocess.run([democ, "compile", f"{work}/restart.demo", restart_dmo, game], check=True)

    points = []
    with open(f"{road}/segments.txt", encoding="utf-8") as f:
        for entry in f.read().splitlines():
            name, _, source = entry.partition("|")
            if args.segment and name not in args.segment:
                continue
            script = f"{road}/{name}.demo"
            head, lines = script_parts(script)
            for update in range(args.every, total_of(script), args.every):
                points.append((name, source, head, lines, update))

    def one(point):
        name, source, head, lines, update = point
        tag = f"{name}_{update}"
        demo = f"{work}/{tag}.demo"
        with open(demo, "w", encoding="utf-8") as f:
            f.write("\n".join(head) + f"\ntotal {update}\n")
            f.write("".join(f"{u} {command}\n" for u, command in lines if u < update))
            f.write(f"{update} close\n")
        compiled = subprocess.run([democ, "compile", demo, f"{work}/{tag}.dmo", game],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if compiled.returncode != 0:
            return tag, [f"the cut demo does not compile: {compiled.stdout.decode()}"], False
        scratch = f"{work}/{tag}"
        scratch_from(scratch, source)
        rc, out = play(game, scratch, f"{work}/{tag}.dmo")
        problems = []
        finished = False
        if rc != 0 or "Sanitizer" in out or "runtime error" in out:
            problems.append(f"exit {rc}: {out[-2000:]}")
        log = log_of(scratch)
        problems += [f"the log says \"{word}\"" for word in STOPPED if word in log]
        waits, inside = wait_problems(log)
        problems += waits
        if args.restart and not problems:
            cut = profile_text(profile_tool, scratch)
            # Before the first-run dialog's name there is no profile to restart on.
            if cut is not None:
                again = f"{scratch}_restart"
                scratch_from(again, scratch)
                rc, out = play(game, again, restart_dmo)
                restarted = profile_text(profile_tool, again)
                if rc != 0 or "Sanitizer" in out or "runtime error" in out:
                    problems.append(f"the restart exits {rc}: {out[-2000:]}")
                elif restarted is None:
                    problems.append("no current profile after the restart")
                else:
                    problems += restart_problems(cut, restarted, parts)
                    finished = counts(cut, parts) != counts(restarted, parts)
                if not problems:
                    shutil.rmtree(again, ignore_errors=True)
        if not problems:
            shutil.rmtree(scratch, ignore_errors=True)
            for leftover in (demo, f"{work}/{tag}.dmo"):
                os.remove(leftover)
        return tag, problems, inside, finished

    failed = 0
    inside_count = 0
    finished_count = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for tag, problems, inside, finished in pool.map(one, points):
            inside_count += inside
            finished_count += finished
            if problems:
                failed += 1
                print(f"{tag}: " + "\n  ".join(problems), flush=True)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    restarted = ""
    if args.restart:
        restarted = f", each restarted ({finished_count} restarts finished the step under way)"
    kept = f"; the failing points' folders are in {work}" if failed else ""
    if not failed and not args.work:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(points)} points closed (every {args.every} updates){restarted}, {inside_count} inside a "
          f"wait, {failed} failed; {usage.ru_utime + usage.ru_stime:.0f} CPU-seconds{kept}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
