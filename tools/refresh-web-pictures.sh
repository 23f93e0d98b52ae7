#!/bin/sh
# Takes the browser pictures shown in README and docs again, into docs/screenshots/web/:
# the browser tests that take them, with their screenshots pointed there. Run on purpose
# after a change the pictures should show (the tests themselves keep theirs in the
# build folder). Needs a browser build: bash setup.sh web (or setup.sh test) first.
#   sh tools/refresh-web-pictures.sh [BUILD_WEB_DIR]     (default: build-web)
set -eu
cd "$(dirname "$0")/.."
web=${1:-build-web}
export TWINDAY_SHOTS_DIR="$PWD/docs/screenshots/web"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
for test in whole-day album slow-files pixels upright; do
  node "tests/web/$test.test.mjs" "$web"
done
