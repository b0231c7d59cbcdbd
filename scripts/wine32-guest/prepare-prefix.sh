# Run once, in the writable first boot of a new image: creates the 32-bit Wine prefix every test
# run starts from, so that no run spends minutes on it.
set -u
. /etc/brisolen-wine.conf
cp /share/stop-server.sh /tmp/ && . /tmp/stop-server.sh

step() {
    echo "prefix: $*"
    "$@"
    status=$?
    [ "$status" -eq 0 ] || { echo "prefix: status $status from $*"; wineserver -k; exit 1; }
}

Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb_pid=$!
export DISPLAY=:7
for _ in $(seq 100); do
    [ -e /tmp/.X11-unix/X7 ] && break
    sleep 0.2
done

rm -rf "$WINEPREFIX"
started=$(date +%s)
# The first program in a new prefix starts the prefix's creation and waits for it, five minutes
# at most; on a busy emulated machine that can pass, and the program then fails while the
# creation goes on. The server's end marks the creation's end; a second start then finds the
# prefix made (or finishes it).
wine wineboot --init || echo "prefix: the first start ended with status $?; waiting for the creation"
step wineserver -w
step wine wineboot --init
# Without a window manager, Wine must place the windows itself (unmanaged), or every hidden window
# waits two seconds for a manager that never answers.
step wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
# The editor's text uses Arial; Liberation Sans has the same metrics, and our layer draws Arial in
# it too.
step wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f
# The settings reach the registry files when the server ends.
step wineserver -w
echo "prefix: made in $(($(date +%s) - started)) s"

stop_server "$xvfb_pid"
step test -f "$WINEPREFIX/system.reg"
# Only a 32-bit prefix has no syswow64 directory.
step test ! -d "$WINEPREFIX/drive_c/windows/syswow64"
