# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh and test.sh: installs what the build needs and builds into build/.

VORNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# qt6-wayland: the platform plugin of Wayland sessions.
VORNELL_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libpcre2-dev
    qt6-wayland)
# What test.sh needs besides: the format check, the validators of the installed desktop files,
# the man page renderer and checker, dpkg-shlibdeps and dpkg-parsechangelog for the Debian package and
# lintian to check it, the print tests' PDF reader, the X server, window manager, tray host and
# X tools of the tray's task bar test, and the Wayland compositor and private session bus of the
# desktop session tests.
VORNELL_TEST_PACKAGES=(clang-format desktop-file-utils appstream libxml2-utils shared-mime-info
    groff-base mandoc dpkg-dev lintian poppler-utils xvfb openbox trayer x11-utils xdotool wmctrl
    weston dbus-daemon)

vornell_missing_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    echo "${missing[@]}"
}

# Installs the Debian packages that are missing, with apt-get when this user may; otherwise
# prints the line to run and stops.
vornell_install() {
    local missing
    missing=$(vornell_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local apt=(apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            apt=(sudo apt-get)
        else
            echo "Missing packages: $missing" >&2
            echo "Install them with:  sudo apt-get install -y $missing" >&2
            exit 1
        fi
    fi
    echo "Installing $missing ..."
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq $missing
}

# vornell_build DIR [cmake options...]
vornell_build() {
    local dir=$1
    shift
    cmake -S "$VORNELL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    ninja -C "$dir"
}
