#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole system on loopback
# with the client signed in (see tools/demo/run-zarvo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec bash tools/demo/run-zarvo.sh build
