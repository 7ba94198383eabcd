#!/usr/bin/env bash
# The Wine part of the Windows build's checks: in one throwaway Wine environment (see
# wine_env.sh), the cross-built tests of BUILD_DIR through CTest, then the smoke test of
# glimmerwing.scr. Usage: tests/win32/wine_checks.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: wine_checks.sh BUILD_DIR}" && pwd)
source "$here/wine_env.sh"

started=$SECONDS
wine_env_start
echo "wine_checks: Wine ready on $DISPLAY after $((SECONDS - started)) s"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

echo "wine_checks: passed in $((SECONDS - started)) s"
