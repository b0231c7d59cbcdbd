# Calls stop_server from an exit trap under set -eu, as the scripts that start Xvfb do, on a
# child that ends on its N-th SIGTERM. Exits 0 only when the child is gone and the helper did not
# fail the script.
#
#   SHELL stop-server-check.sh N READY_FILE
set -eu
. "$(dirname "$0")/../../scripts/stop-server.sh"
ends_on=$1
ready=$2
# The child counts the requests in a trap, which runs between its short sleeps.
sh -c 'n=0; trap "n=\$((n + 1)); [ \$n -ge $0 ] && exit 0" TERM; touch "$1"
       while :; do sleep 0.05; done' "$ends_on" "$ready" &
child=$!
trap 'stop_server "$child"; if kill -0 "$child" 2>/dev/null; then exit 3; fi' EXIT
while [ ! -e "$ready" ]; do sleep 0.01; done
