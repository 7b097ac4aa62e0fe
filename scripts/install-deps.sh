#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only what is missing.
set -euo pipefail
packages=(g++ cmake make pkg-config qt6-base-dev libcups2-dev libssl-dev libgtest-dev libgmock-dev
          libbenchmark-dev diffutils patch xvfb xauth libxcb1-dev python3
          # more fonts than a bare machine has, as a desktop has them: the
          # desktop tests must hold whichever font the system's monospace is
          fonts-noto-mono fonts-urw-base35)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
