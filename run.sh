#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vornell and starts it, with FILE opened when given.
#   ./run.sh [FILE]
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
vornell_install "${VORNELL_PACKAGES[@]}"
vornell_build "$VORNELL_ROOT/build"
exec "$VORNELL_ROOT/build/bin/vornell" "$@"
