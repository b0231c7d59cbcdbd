# Sourced by the scripts that build for another processor (test-i686.sh, test-arm64.sh,
# package.sh): a private sysroot of Debian's libraries for that architecture, and the way its
# programs run on this machine. The checks of a cross-built host are in cross-host-checks.sh.
#
# The libraries come from Debian's archive through apt with a private state of its own: the
# system's package architectures, its package lists and its installed packages stay as they are.
# A sysroot is kept between runs and made again only when its package list changes.
#
#   cross_sysroot_prepare ARCH    ARCH is i386 or arm64; sets cross_sysroot and cross_apt_state
#                                 and exports the sysroot's variable for the toolchain file
#   cross_emulator_choose ARCH    sets cross_emulator: empty where this machine runs the
#                                 architecture's programs itself, else qemu with the sysroot
#   cross_dpkg_admindir ARCH DIR  writes a dpkg database of the sysroot's packages into DIR, its
#                                 paths inside the sysroot, for dpkg-shlibdeps --admindir

# The packages of every sysroot; apt brings their dependencies along.
cross_sysroot_packages=(
    libc6-dev libstdc++6
    libgtest-dev
    libsndfile1-dev
    libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
    # The editor in hosts' X11 windows, and the synthetic input of its tests on the server.
    libxcb1-dev libxcb-xtest0-dev
    # The benchmarks, built to show that they run.
    libbenchmark-dev
    # The emulated programs see the sysroot's font directories instead of the system's.
    fonts-liberation fonts-dejavu-core
)
# The shared libraries the programs load, by pkg-config name: only where all of them load without
# the emulator do the programs run without it.
cross_program_libraries=(freetype2 fontconfig libpng sndfile xcb)

cross_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cross_staging=

# The build's name of an architecture (its preset and folders), its GNU triplet and its qemu.
cross_name() {
    case $1 in
    i386) echo i686 ;;
    arm64) echo aarch64 ;;
    *) echo "cross-build.sh: unknown architecture $1" >&2; return 1 ;;
    esac
}
cross_triplet() {
    case $1 in
    i386) echo i686-linux-gnu ;;
    arm64) echo aarch64-linux-gnu ;;
    esac
}
cross_multiarch() {
    case $1 in
    i386) echo i386-linux-gnu ;;
    arm64) echo aarch64-linux-gnu ;;
    esac
}
cross_qemu() {
    case $1 in
    i386) echo qemu-i386 ;;
    arm64) echo qemu-aarch64 ;;
    esac
}

# The sysroot's folder: build/NAME-sysroot, or BRISOLEN_NAME_SYSROOT when set.
cross_sysroot_dir() {
    local name variable
    name=$(cross_name "$1")
    variable=BRISOLEN_${name^^}_SYSROOT
    echo "${!variable:-$cross_root/build/$name-sysroot}"
}

# apt for one architecture's packages only, with its lists, downloads and (empty) record of
# installed packages under build/: the resolver then picks every dependency down to the C library.
cross_apt() {
    local arch=$1
    shift
    apt-get -q \
        -o APT::Architecture="$arch" -o APT::Architectures::="$arch" \
        -o APT::Install-Recommends=false \
        -o Dir::State="$cross_apt_state/state" \
        -o Dir::State::Lists="$cross_apt_state/lists" \
        -o Dir::State::status="$cross_apt_state/state/status" \
        -o Dir::Cache="$cross_apt_state/cache" \
        "$@"
}

cross_cleanup() {
    if [ -n "$cross_staging" ]; then
        rm -rf "$cross_staging"
    fi
}

# Records the unpacked packages as dpkg would: their control fields in var/lib/dpkg/status, their
# files, shlibs and symbols under var/lib/dpkg/info. Nothing runs from there; cross_dpkg_admindir
# turns it into a database that dpkg-shlibdeps can read.
cross_record_packages() {
    local root=$1
    shift
    local info=$root/var/lib/dpkg/info control deb package list file
    mkdir -p "$info"
    control=$(mktemp -d)
    for deb in "$@"; do
        package=$(dpkg-deb --field "$deb" Package)
        # Packages that can be installed for several architectures at once carry it in their
        # file names.
        if [ "$(dpkg-deb --field "$deb" Multi-Arch)" = same ]; then
            package=$package:$(dpkg-deb --field "$deb" Architecture)
        fi
        {
            dpkg-deb --field "$deb"
            printf 'Status: install ok installed\n\n'
        } >>"$root/var/lib/dpkg/status.new"
        list=$info/$package.list
        dpkg-deb --fsys-tarfile "$deb" | tar -t |
            sed -e 's|^\./$|/.|' -e t -e 's|^\./|/|' -e 's|/$||' >"$list"
        rm -rf "${control:?}"/*
        dpkg-deb --control "$deb" "$control"
        for file in shlibs symbols; do
            if [ -f "$control/$file" ]; then
                cp "$control/$file" "$info/$package.$file"
            fi
        done
    done
    rm -rf "$control"
    mv "$root/var/lib/dpkg/status.new" "$root/var/lib/dpkg/status"
}

cross_sysroot_prepare() {
    local arch=$1 name wanted
    name=$(cross_name "$arch")
    cross_sysroot=$(cross_sysroot_dir "$arch")
    cross_apt_state=$cross_root/build/$name-apt
    export "BRISOLEN_${name^^}_SYSROOT=$cross_sysroot"

    wanted=$(printf '%s\n' "${cross_sysroot_packages[@]}" | sort)
    if [ -f "$cross_sysroot/.packages" ] && [ "$(cat "$cross_sysroot/.packages")" = "$wanted" ] &&
        [ -f "$cross_sysroot/var/lib/dpkg/status" ]; then
        echo "$arch sysroot: up to date in $cross_sysroot"
        return
    fi
    echo "$arch sysroot: preparing $cross_sysroot"
    trap cross_cleanup EXIT
    mkdir -p "$cross_apt_state/state" "$cross_apt_state/lists/partial" \
        "$cross_apt_state/cache/archives/partial"
    touch "$cross_apt_state/state/status"
    cross_apt "$arch" update >/dev/null
    # An empty download cache first, so that it then holds exactly the packages apt chose.
    cross_apt "$arch" clean
    cross_apt "$arch" install -y --download-only "${cross_sysroot_packages[@]}" >/dev/null
    local debs=("$cross_apt_state"/cache/archives/*.deb)

    # Unpacked beside the old sysroot and swapped in whole, so that a failure leaves no half.
    cross_staging=$(mktemp -d "$cross_sysroot.new.XXXXXX")
    local deb
    for deb in "${debs[@]}"; do
        dpkg-deb -x "$deb" "$cross_staging"
    done
    cross_record_packages "$cross_staging" "${debs[@]}"
    # Links to absolute paths (libz.so, for one) would point out of the sysroot: make them point
    # to the same file inside it.
    local link
    while IFS= read -r -d '' link; do
        ln -sfnr "$cross_staging$(readlink "$link")" "$link"
    done < <(find "$cross_staging" -type l -lname '/*' -print0)
    # The sysroot's own loader cache: with the system's, the emulated loader would find another
    # build of the C library and hang in the first thread it starts.
    echo 'include /etc/ld.so.conf.d/*.conf' >"$cross_staging/etc/ld.so.conf"
    ldconfig -r "$cross_staging"
    printf '%s\n' "$wanted" >"$cross_staging/.packages"
    rm -rf "$cross_sysroot"
    mv "$cross_staging" "$cross_sysroot"
    cross_staging=
    echo "$arch sysroot: ${#debs[@]} packages unpacked"
}

# Where the machine runs the architecture's programs with those libraries by itself, they run
# directly; elsewhere under qemu with the sysroot. Needs cross_sysroot_prepare first.
cross_emulator_choose() {
    local arch=$1 probe links multiarch
    multiarch=$(cross_multiarch "$arch")
    probe=$cross_apt_state/probe
    links=$(PKG_CONFIG_SYSROOT_DIR=$cross_sysroot \
        PKG_CONFIG_LIBDIR=$cross_sysroot/usr/lib/$multiarch/pkgconfig:$cross_sysroot/usr/share/pkgconfig \
        pkg-config --libs "${cross_program_libraries[@]}")
    # shellcheck disable=SC2086
    printf '#include <string>\nint main() { return std::string("ok").size() == 2 ? 0 : 1; }\n' |
        "$(cross_triplet "$arch")-g++" --sysroot="$cross_sysroot" -x c++ - -o "$probe" \
            -Wl,--no-as-needed $links
    if "$probe" 2>/dev/null; then
        cross_emulator=()
        echo "$arch programs run natively on this machine: no emulator"
    else
        cross_emulator=("$(command -v "$(cross_qemu "$arch")")" -L "$cross_sysroot")
        echo "$arch programs run under ${cross_emulator[*]}"
    fi
}

# The sysroot's dpkg database, with every path of its packages' files prefixed by the sysroot, so
# that dpkg-shlibdeps finds the package and the shlibs or symbols of each library it finds there.
cross_dpkg_admindir() {
    local arch=$1 dir=$2 sysroot list
    sysroot=$(cross_sysroot_dir "$arch")
    rm -rf "$dir"
    mkdir -p "$dir/info" "$dir/updates"
    cp "$sysroot/var/lib/dpkg/status" "$dir/status"
    cp "$sysroot"/var/lib/dpkg/info/*.shlibs "$sysroot"/var/lib/dpkg/info/*.symbols "$dir/info/" \
        2>/dev/null || true
    echo "$arch" >"$dir/arch"
    # The file names of the info folder carry the architecture of packages that have one per
    # architecture.
    echo 1 >"$dir/info/format"
    for list in "$sysroot"/var/lib/dpkg/info/*.list; do
        sed "s|^/|$sysroot/|" "$list" >"$dir/info/${list##*/}"
    done
}
