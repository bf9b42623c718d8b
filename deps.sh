# Sourced by ./run and ./test: installs what the build needs when it is missing.
qmk_packages="cmake g++ make qt6-base-dev libgl-dev libsqlite3-dev sqlite3 libgsf-1-dev \
  googletest libgtest-dev libgmock-dev libbenchmark-dev pkg-config xvfb xclip x11-utils \
  fonts-dejavu-core fonts-liberation"
qmk_install_missing() {
  local missing=()
  for p in $qmk_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}
qmk_build() {  # qmk_build DIR BUILD_TYPE [cmake options...]
  local dir=$1 type=$2; shift 2
  cmake -S "$qmk_root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null &&
  cmake --build "$dir" -j"$(nproc)"
}
