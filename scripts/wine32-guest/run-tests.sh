# One test run in the guest: the Windows test host on the 32-bit DLL in the 32-bit Wine, on a
# virtual display. Reads its programs and settings from the shared directory ($1) and writes the
# host's output, Wine's messages and the captured editor states back to it.
set -u
. /etc/brisolen-wine.conf
share=$1
cp "$share/stop-server.sh" /tmp/ && . /tmp/stop-server.sh

# Programs run from the share can come out damaged: everything runs from copies in memory.
work=/tmp/run
mkdir -p "$work/captures"
cp -r "$share/bin" "$share/resources" "$work/"

Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:7
for _ in $(seq 100); do
    [ -e /tmp/.X11-unix/X7 ] && break
    sleep 0.2
done

filter=$(cat "$share/filter")
limit=$(cat "$share/limit")
[ -s "$share/winedebug" ] && WINEDEBUG=$(cat "$share/winedebug")
export WINEDEBUG

started=$(date +%s)
timeout -k 10 "$limit" wine "$work/bin/brisolen_windows_tests.exe" 'Z:\tmp\run\bin\Brisolen.dll' \
    'Z:\tmp\run\captures' 'Z:\tmp\run\resources' "$filter" >"$share/host.log" 2>"$work/wine.log"
status=$?
echo "test host: status $status after $(($(date +%s) - started)) s"
[ "$status" -eq 124 ] && echo "test host: stopped by its time limit of $limit s"

wineserver -k 2>/dev/null
stop_server "$xvfb_pid"
mkdir -p "$share/captures"
cp "$work/captures"/* "$share/captures/" 2>/dev/null
cp "$work/wine.log" "$share/wine.log"
exit "$status"
