#!/usr/bin/env bash
# Runs the 32-bit Windows DLL for real: builds it with the Windows test host as 32-bit code and
# runs the host's whole battery in a 32-bit Wine inside a virtual machine (this machine's kernel
# runs no 32-bit programs, and its Wine is 64-bit only), then compares the captured editor states
# with the golden images our own Win32 layer draws. Exits non-zero on any failure and prints
# "wine32: N passed, N failed".
#
# The guest is a Debian amd64 system with the i386 architecture, 32-bit Wine, Xvfb and the
# fonts, made from this machine's own package sources without mounting anything, and booted by
# qemu's emulator (TCG) straight to one job. Its image is kept in build/wine32-vm and made again
# only when its package list or its boot files change; the 32-bit Wine prefix is created once, in
# the image's first (writable) boot, and every run boots a throw-away snapshot of it.
#
# Options: --prepare-only makes the image and stops. Environment: BRISOLEN_WINE_FILTER runs only
# the cases whose name contains it (and skips the comparison, which needs every editor state);
# BRISOLEN_WINE32_VM puts the image elsewhere; BRISOLEN_WINE32_LIMIT sets the time limit of the
# whole guest run in seconds; BRISOLEN_WINE32_WINEDEBUG sets Wine's tracing in the guest (its
# output lands in wine.log beside the run's other results).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

prepare_only=false
[ "${1:-}" = "--prepare-only" ] && prepare_only=true

# What the guest needs: a kernel with an initramfs that reaches its root and the shared directory,
# the 32-bit Wine, a virtual display and the editor's font. apt brings the dependencies along.
guest_packages=(
    linux-image-amd64 initramfs-tools kmod
    wine wine32:i386
    # The X extensions Wine's display driver loads when present, as for the 64-bit run.
    libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxinerama1:i386
    libxcomposite1:i386 libxfixes3:i386
    xvfb fonts-liberation
)
guest_files=(scripts/wine32-guest/init scripts/wine32-guest/wine.conf)
prefix_job=scripts/wine32-guest/prepare-prefix.sh
# Sourced by both jobs from the shared directory.
server_stop=scripts/stop-server.sh
# The modules the initramfs loads: the disk, its file system and the shared directory.
guest_modules=(virtio_pci virtio_blk ext4 9pnet_virtio 9p)

vm=${BRISOLEN_WINE32_VM:-$root/build/wine32-vm}
image=$vm/root.ext4
# The whole run in the guest, boot included, ends by this time limit (seconds).
run_limit=${BRISOLEN_WINE32_LIMIT:-1500}

scripts/install-deps.sh windows wine32-vm

staging=
vm_pid=
cleanup() {
    if [ -n "$vm_pid" ]; then
        kill "$vm_pid" 2>/dev/null || true
        wait "$vm_pid" 2>/dev/null || true
    fi
    if [ -n "$staging" ]; then
        rm -rf "$staging"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Boots the guest once: IMAGE, SHARE (a directory holding job.sh, which the guest runs), LIMIT in
# seconds, then "snapshot" (every write is dropped) or "writable". The job's own output lands in
# SHARE/job.log and its exit status in SHARE/job.status; the console in SHARE/console.log.
boot_guest() {
    local disk=$1 share=$2 limit=$3 mode=$4
    local snapshot=on
    [ "$mode" = writable ] && snapshot=off
    rm -f "$share/job.status" "$share/job.log"
    # timeout ends the emulator when the limit passes; the exit trap ends it on any other way out.
    timeout --kill-after=20 "$limit" qemu-system-x86_64 \
        -accel tcg,thread=multi -smp 2 -cpu max,smap=off -m 3072 \
        -kernel "$vm/vmlinuz" -initrd "$vm/initrd.img" \
        -append "root=/dev/vda rw rootfstype=ext4 init=/sbin/brisolen-init console=ttyS0 panic=-1 quiet" \
        -drive "file=$disk,format=raw,if=virtio,snapshot=$snapshot" \
        -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
        -nic none -display none -monitor none -serial "file:$share/console.log" -no-reboot &
    vm_pid=$!
    local status=0
    wait "$vm_pid" || status=$?
    vm_pid=
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "FAIL: the guest did not finish within $limit s" >&2
        return 1
    fi
    [ "$status" -eq 0 ] || { echo "FAIL: the emulator ended with status $status" >&2; return 1; }
    [ -f "$share/job.status" ] || { echo "FAIL: the guest ended without finishing its job" >&2; return 1; }
    return "$(cat "$share/job.status")"
}

# The package sources of this machine, as the files apt reads them from.
machine_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && grep -q '^[^#[:space:]]' "$file" && echo "$file"
    done
}

# What the file system is made from; and that with the job that makes the Wine prefix.
base_stamp() {
    printf '%s\n' "${guest_packages[@]}" "${guest_modules[@]}"
    sha256sum "${guest_files[@]}"
}
image_stamp() {
    base_stamp
    sha256sum "$prefix_job" "$server_stop"
}

# The guest's file system from the packages, in base.ext4 (and its kernel and initramfs beside it).
make_base_image() {
    local started=$SECONDS
    staging=$(mktemp -d "$vm/staging.XXXXXX")
    local rootfs=$staging/rootfs
    local suite sources
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mapfile -t sources < <(machine_sources)
    local include
    include=$(IFS=, && echo "${guest_packages[*]}")
    mmdebstrap --variant=minbase --architectures=amd64,i386 --include="$include" \
        --customize-hook="install -m 755 scripts/wine32-guest/init \"\$1/sbin/brisolen-init\"" \
        --customize-hook="install -m 644 scripts/wine32-guest/wine.conf \"\$1/etc/brisolen-wine.conf\"" \
        --customize-hook="echo MODULES=list >\"\$1/etc/initramfs-tools/conf.d/brisolen\"" \
        --customize-hook="printf '%s\n' ${guest_modules[*]} >>\"\$1/etc/initramfs-tools/modules\"" \
        --customize-hook='chroot "$1" update-initramfs -u -k all' \
        --customize-hook='rm -rf "$1"/var/cache/apt/archives/*.deb "$1"/var/lib/apt/lists/*' \
        "$suite" "$rootfs" "${sources[@]}" 2>"$staging/mmdebstrap.log" ||
        { tail -n 30 "$staging/mmdebstrap.log" >&2; return 1; }
    cp "$rootfs"/boot/vmlinuz-* "$vm/vmlinuz"
    cp "$rootfs"/boot/initrd.img-* "$vm/initrd.img"
    # Room for the Wine prefix and the runs' writes, which go to a snapshot anyway.
    local size_mb
    size_mb=$(($(du -sm "$rootfs" | cut -f1) * 5 / 4 + 1024))
    mkfs.ext4 -q -F -L brisolen -d "$rootfs" "$vm/base.ext4" "${size_mb}M"
    rm -rf "$staging"
    staging=
    echo "wine32 guest: packages and file system in $((SECONDS - started)) s"
}

# The first boot of the base image, writable: the Wine prefix every run starts from. The job
# makes the prefix anew, so a failed attempt leaves a base image that can simply be booted again.
make_wine_prefix() {
    local started=$SECONDS
    local share=$vm/prefix-share
    rm -rf "$share"
    mkdir -p "$share"
    cp "$prefix_job" "$share/job.sh"
    cp "$server_stop" "$share/"
    if ! boot_guest "$vm/base.ext4" "$share" 1800 writable; then
        cat "$share/job.log" >&2 2>/dev/null || true
        echo "FAIL: the guest could not create its Wine prefix; its output in $share" >&2
        return 1
    fi
    cat "$share/job.log"
    rm -rf "$share"
    mv "$vm/base.ext4" "$image"
    echo "wine32 guest: Wine prefix in $((SECONDS - started)) s"
}

prepare_image() {
    local wanted base
    wanted=$(image_stamp)
    base=$(base_stamp)
    if [ -f "$vm/stamp" ] && [ "$(cat "$vm/stamp")" = "$wanted" ] && [ -f "$image" ]; then
        echo "wine32 guest: up to date in $vm"
        return
    fi
    echo "wine32 guest: making the image in $vm (several minutes)"
    # A ready image whose prefix job changed is a base image too: the job makes the prefix anew.
    if [ -f "$image" ] && [ -f "$vm/base.stamp" ]; then
        mv "$image" "$vm/base.ext4"
    fi
    rm -f "$vm/stamp"
    if [ ! -f "$vm/base.stamp" ] || [ "$(cat "$vm/base.stamp")" != "$base" ] ||
        [ ! -f "$vm/base.ext4" ]; then
        rm -rf "$vm"
        mkdir -p "$vm"
        make_base_image
        printf '%s\n' "$base" >"$vm/base.stamp"
    fi
    make_wine_prefix
    printf '%s\n' "$wanted" >"$vm/stamp"
}

prepare_image
$prepare_only && exit 0

cmake --preset win32-tests >/dev/null
cmake --build --preset win32-tests -j 2
build=$root/build/win32-tests
for file in "$build/Brisolen.dll" "$build/tests/windows/brisolen_windows_tests.exe"; do
    objdump -f "$file" | grep -q 'file format pei-i386' || {
        echo "FAIL: $file is not 32-bit Windows code" >&2
        exit 1
    }
done

# The shared directory of the run: the programs, the bitmap files the resources are built from,
# the job, its settings; the guest writes the host's output and the captures back to it.
run=$build/wine32-run
rm -rf "$run"
mkdir -p "$run/bin"
cp "$build/Brisolen.dll" "$build/tests/windows/brisolen_windows_tests.exe" "$run/bin/"
cp -r resources "$run/resources"
cp scripts/wine32-guest/run-tests.sh "$run/job.sh"
cp "$server_stop" "$run/"
printf '%s\n' "${BRISOLEN_WINE_FILTER:-}" >"$run/filter"
# The test host's own limit leaves the guest time to copy the results back before the whole
# run's limit ends the machine.
echo $((run_limit - 240)) >"$run/limit"
printf '%s\n' "${BRISOLEN_WINE32_WINEDEBUG:-}" >"$run/winedebug"

echo "Running the Windows test host on the 32-bit DLL in the guest (limit $run_limit s)"
started=$SECONDS
status=0
boot_guest "$image" "$run" "$run_limit" snapshot || status=1
run_seconds=$((SECONDS - started))
touch "$run/host.log"
tr -d '\r' <"$run/host.log"
cat "$run/job.log" 2>/dev/null || true

# The host's own summary, "N passed, N failed"; the comparison below counts as one more case.
read -r passed failed < <(tr -d '\r' <"$run/host.log" |
    sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' | tail -n1) || true
passed=${passed:-0}
failed=${failed:-1}

if [ -z "${BRISOLEN_WINE_FILTER:-}" ]; then
    echo "Comparing the editor in the 32-bit Wine with our layer's golden images"
    if python3 tests/windows/compare_captures.py "$run/captures" tests/golden; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        status=1
    fi
fi

if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
    status=1
    echo "FAIL: the 32-bit DLL in the 32-bit Wine; output, Wine's messages and captures in $run" >&2
fi
echo "wine32: guest run ${run_seconds} s"
echo "wine32: $passed passed, $failed failed"
exit "$status"
