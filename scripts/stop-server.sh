# Sourced by the scripts that start a virtual X server of their own: stop_server PID ends it.
#
# Xvfb looks for a termination request just before it goes to sleep; a SIGTERM that arrives
# between that look and the sleep is only seen when the server next wakes, which can be ten
# minutes later. So the request is repeated while the server runs, and a server that ignores
# every one is killed. PID must be a child of the calling shell: it is reaped here. Safe under
# set -e, in bash and in dash; always returns 0.
stop_server() {
    local pid=$1 state _
    for _ in $(seq 40); do
        # The shell may have reaped the server already; one that has ended but is not reaped
        # yet is a zombie (state Z).
        if ! read -r _ _ state _ 2>/dev/null <"/proc/$pid/stat" || [ "$state" = Z ]; then
            break
        fi
        kill -TERM "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 0
}
