#!/usr/bin/env bash
# The tree held to its own rules, as CI runs it:
#   clang-tidy (.clang-tidy's checks and function sizes) over the game's own sources —
#   engine/, app/, scenes/, host/ — any finding fails;
#   clang-format (.clang-format) over the lines changed since .ci/format-base: the tree
#   is not formatted wholesale, so only what has been written since must come out as
#   clang-format writes it.
#   bash tools/check-code.sh [BUILD_DIR]     (default: build; it needs compile_commands.json)
# Mend a format finding with: git clang-format "$(cat .ci/format-base)"
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

echo "clang-tidy: engine/ app/ scenes/ host/"
# Debian's run-clang-tidy (14) has no -warnings-as-errors and exits 0 on findings: any
# finding in its output fails the check.
run-clang-tidy -quiet -j "$(nproc)" -p "$build" "^$PWD/(engine|app|scenes|host)/" >"$build/clang-tidy.log" 2>&1 || status=1
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '^/.*: (warning|error): ' | sort -u || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  printf '%s\n' "$findings" >&2
  echo "clang-tidy found the above (full output: $build/clang-tidy.log)" >&2
  status=1
fi

base=$(cat .ci/format-base)
echo "clang-format: the lines changed since ${base:0:12}"
diff=$(git clang-format --quiet --diff --extensions cpp,h,cc "$base" -- engine app scenes host web tests bench || true)
if [ -n "$diff" ] && [ "$diff" != "no modified files to format" ]; then
  printf '%s\n' "$diff" >&2
  echo "these changed lines are not formatted (git clang-format $base mends them)" >&2
  status=1
fi
exit "$status"
