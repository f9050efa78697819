#!/usr/bin/env bash
# Set up, build the optimised game and start it on the sample content.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build build/release --parallel
exec build/release/game/dorn "$@"
