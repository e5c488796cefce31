#!/bin/sh
# Runs a command on an X server of its own: xvfb.sh WIDTHxHEIGHT command [args...]
# The server has a white root, so anything the program fails to cover shows. No server is a
# failure (exit 1), never a skip. The server goes away with the command, and so does whatever
# the command left running on it. The command's programs are there to use the server: a
# PAVO_HEADLESS of the caller's does not reach them.
set -u
unset PAVO_HEADLESS
geometry=$1
shift
scratch=$(mktemp -d)
server=""
# Ends the server unless it has gone already (a test may take it away): a pid that is no longer
# this script's child may be another program's by now.
stop_server() {
    if [ -n "$server" ] && [ "$(ps -o ppid= -p "$server" 2> /dev/null | tr -d ' ')" = "$$" ]; then
        kill "$server" 2> /dev/null
        wait "$server" 2> /dev/null
    fi
    server=""
}
# However the script ends (a signal too), its server ends with it.
trap 'stop_server; rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM

# The number is complete once its line break is written.
ready() {
    [ "$(wc -l < "$scratch/display")" -ge 1 ] && kill -0 "$server" 2> /dev/null
}

# Xvfb picks a free display number itself; one that dies while starting (two servers racing for
# the same number) is started again. -noreset: a server resets when its last client leaves and
# refuses a client that connects meanwhile, as the next run of the game may right after a tool's
# look or the run before.
for attempt in 1 2 3; do
    : > "$scratch/display"
    Xvfb -displayfd 3 -screen 0 "${geometry}x24" -wr -nolisten tcp -noreset 3> "$scratch/display" \
        > "$scratch/xvfb.log" 2>&1 < /dev/null &
    server=$!
    for i in $(seq 300); do
        ready && break
        kill -0 "$server" 2> /dev/null || break
        sleep 0.1
    done
    if ready; then
        DISPLAY=":$(cat "$scratch/display")"
        # The server's pid, for a test that takes the display away under a program.
        XVFB_PID=$server
        export DISPLAY XVFB_PID
        "$@"
        status=$?
        stop_server
        exit $status
    fi
    stop_server
done
echo "Xvfb could not start:" >&2
cat "$scratch/xvfb.log" >&2
exit 1
