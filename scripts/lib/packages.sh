# Sourced by the scripts that need Debian packages.
# install_missing_packages <package>...: installs those not installed yet.
install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# What the Windows libraries' build (scripts/windows-deps) and the Windows checks
# (scripts/check-windows) need; scripts/test installs both before it runs them beside other steps.
windows_deps_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev dpkg-dev cmake ninja-build autoconf automake
  libtool make qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qcoro-qt6-dev)
windows_check_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  icoutils nsis wine wine64 python3)
# What the check against a newer Qt's headers (scripts/check-qt-current) needs.
qt_check_packages=(curl gpgv xz-utils debian-archive-keyring python3)
