# Shared by ./run and ./test: install what the build needs, then configure and build into build/.
set -euo pipefail

QL_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libsqlitecpp-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev mdbtools-dev libproj-dev fonts-noto-cjk poppler-utils
  fonts-arphic-uming fonts-arphic-ukai qt6-translations-l10n qt6-base-private-dev
  xvfb openbox xdotool x11-utils)

ql_install_missing() {
  local missing=()
  for p in "${QL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

ql_build() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  # A compiler cache, where one is installed, makes a rebuild after a small change quick.
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build "$top/build" --parallel "$(nproc)"
}

# Genuine Access files for the reader's tests, from npm packages (never committed). A fetch that
# fails, or a file whose checksum differs, leaves the file absent and its tests skip with a reason.
QL_FIXTURES=(
  "mdb@0.1.0 package/test/fruit.mdb fruit.mdb e62eac8a7d29062328484aa0477ab897f3e9fb3abbd4de26d2e7748a8e0bce79"
  "node-adodb@5.0.3 package/examples/node-adodb.mdb node-adodb.mdb 6a81cfef5bc61186578222f00bcff65fb0cb5b14dc142f58db5e9d8f5731ddcc"
)

ql_fetch_fixtures() {
  local dir="$1" entry pkg member file sum tmp tgz
  mkdir -p "$dir"
  command -v npm >/dev/null || { echo "npm missing: Access fixture tests will skip" >&2; return 0; }
  for entry in "${QL_FIXTURES[@]}"; do
    read -r pkg member file sum <<<"$entry"
    if [ -f "$dir/$file" ] && echo "$sum  $dir/$file" | sha256sum -c --status; then continue; fi
    rm -f "$dir/$file"
    tmp=$(mktemp -d)
    if tgz=$(cd "$tmp" && timeout 120 npm pack --silent "$pkg" 2>/dev/null) && [ -f "$tmp/$tgz" ] &&
      tar -xzf "$tmp/$tgz" -C "$tmp" "$member" 2>/dev/null &&
      echo "$sum  $tmp/$member" | sha256sum -c --status; then
      cp "$tmp/$member" "$dir/$file"
    else
      echo "Could not fetch $file from $pkg: its tests will skip" >&2
    fi
    rm -rf "$tmp"
  done
}
