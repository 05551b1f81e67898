#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo client against a
# private prosody on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec bash tools/demo/run-demo.sh build
