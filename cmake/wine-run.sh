#!/bin/bash
# Runs a Windows program under Wine in the given prefix: wine-run.sh PREFIX PROGRAM [ARGS...]
# WINEDEBUG=-all keeps Wine's own hints off the program's standard error.
set -e
# Wine takes only an absolute WINEPREFIX; a relative PREFIX is taken from the current directory.
case "$1" in
    /*) export WINEPREFIX="$1" ;;
    *) export WINEPREFIX="$PWD/$1" ;;
esac
export WINEDEBUG=-all
shift

# Runs a command with no descriptor of ours: Wine's server and the services it starts live on
# after the program, and CTest would wait for whoever holds a test's output pipe.
detached() {
    (
        for fd in $(ls /proc/$BASHPID/fd); do
            if [ "$fd" -gt 2 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
        done
        exec "$@"
    ) </dev/null >/dev/null 2>&1
}

# A test suite makes many short runs: keep one server alive between them (seconds each
# otherwise); it exits 30 s after its last client, and one started while another runs gives
# way. A first, empty program starts the services that a new server brings up.
detached wineserver -p30 &
detached wine cmd.exe /c exit 0 || true
exec wine "$@"
