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

"$@" > "$out_file" 2>&1 < /dev/null &
program=$!
echo "$program" > "$pid_file"
# Ends when the owner does.
tail --pid="$owner" -f /dev/null > /dev/null 2>&1 < /dev/null &
guard=$!

wait -n -p ended "$program" "$guard"
status=$?
if [ "$ended" = "$program" ]; then
    kill "$guard" 2> /dev/null
    wait "$guard" 2> /dev/null
else
    kill -TERM "$program" 2> /dev/null
    # Gone once it can no longer be signalled (the shell reaps its children as they end).
    for i in $(seq 300); do
        kill -0 "$program" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$program" 2> /dev/null && kill -KILL "$program" 2> /dev/null
    wait "$program"
    status=$?
fi
echo "$status" > "$rc_file"
