#!/usr/bin/env bash
# run-client.sh HOST NPM_FOLDER CLIENT_SCRIPT: installs openrgb-sdk into
# NPM_FOLDER (once) and runs the client script against HOST. Exit 77 (skipped)
# when node or npm is missing or the registry cannot be reached.
set -uo pipefail
host=$1 folder=$2 script=$3
command -v node >/dev/null && command -v npm >/dev/null || { echo "SKIP: node and npm are not installed (Debian: nodejs, npm)"; exit 77; }
if [ ! -f "$folder/node_modules/openrgb-sdk/package.json" ]; then
  mkdir -p "$folder"
  if ! timeout 120 npm install --prefix "$folder" --no-audit --no-fund --no-save openrgb-sdk >"$folder/install.log" 2>&1; then
    echo "SKIP: the npm registry could not be reached to install openrgb-sdk:"
    tail -n 5 "$folder/install.log"
    exit 77
  fi
fi
NODE_PATH="$folder/node_modules" exec node "$script" "$host"
