#!/usr/bin/env bash
# Installs what is missing, builds Tarvel in build/release and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" build
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF >/dev/null
cmake --build "$top/build/release" --target tarvel -j "$(nproc)"
exec "$top/build/release/app/tarvel" "$@"
