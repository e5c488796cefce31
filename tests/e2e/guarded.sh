#!/bin/bash
# Runs a program in the background of a whole-program test and ends it when the test's own
# process ends, however that ends (a failed check, ctest's time-out, a kill), so that no program of
# a test outlives it: guarded.sh OWNER_PID PID_FILE RC_FILE OUT_FILE command [args...]
# The program's pid goes to PID_FILE; its output (both streams) to OUT_FILE; its exit code to
# RC_FILE once it has ended, by itself or ended here (asked with SIGTERM, which the game takes for
# a close; killed when it has not gone 30 seconds later).
set -u
owner=$1
pid_file=$2
rc_file=$3
out_file=$4
shift 4

# A pid is signalled only while it is still this script's child: one that has ended and been reaped
# may be another program's by now.
ours() {
    [ "$(ps -o ppid= -p "$1" 2> /dev/null | tr -d ' ')" = "$$" ]
}

"$@" > "$out_file" 2>&1 < /dev/null &
program=$!
echo "$program" > "$pid_file"
# Ends when the owner does.
tail --pid="$owner" -f /dev/null > /dev/null 2>&1 < /dev/null &
guard=$!

wait -n -p ended "$program" "$guard"
status=$?
if [ "$ended" = "$program" ]; then
    ours "$guard" && kill "$guard" 2> /dev/null
    wait "$guard" 2> /dev/null
else
    ours "$program" && kill -TERM "$program" 2> /dev/null
    for i in $(seq 300); do
        ours "$program" || break
        sleep 0.1
    done
    ours "$program" && kill -KILL "$program" 2> /dev/null
    wait "$program"
    status=$?
fi
echo "$status" > "$rc_file"
