#!/usr/bin/env bash
# Installs what is missing, builds, and opens Kestrix on the file given (or none).
# Without a display it prints the kestrix-cli report of the file instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" >&2
"$root/scripts/build.sh" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: printing the kestrix-cli report instead of opening the window." >&2
  if [ $# -eq 0 ]; then
    exec "$root/build/kestrix-cli" --help
  fi
  exec "$root/build/kestrix-cli" --analyze "$@"
fi
exec "$root/build/kestrix" "$@"
