#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running, testing and packaging Veltrisk need,
# and any further packages named as arguments.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  # WebKit only recommends the codecs: without them MP4 (H.264/AAC) does not play. ALSA serves
  # machines without a sound server.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-gl gstreamer1.0-alsa
  # Spelling: English always, the locale's language below where Debian has a dictionary for it.
  hunspell-en-us
  # The playback test makes its MP4 and WebM files (x264 is in -ugly).
  gstreamer1.0-tools gstreamer1.0-plugins-ugly
  # The package: dpkg-shlibdeps works out its dependencies, lintian checks it.
  dpkg-dev lintian
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core openbox openssl poppler-utils dbus-daemon
  clang-14 libclang-rt-14-dev llvm-14
  # The system code is compiled for 32-bit Windows too, syntax only (scripts/check-win32.sh).
  g++-mingw-w64-i686-posix
  "$@"
)

# hunspell-de-de for de_DE.UTF-8, hunspell-de-at for de_AT, and so on.
locale="${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}"
locale="${locale%%[.@]*}"
if [[ "$locale" == [a-z][a-z]_[A-Z][A-Z] ]]; then
  dictionary="hunspell-$(tr '[:upper:]_' '[:lower:]-' <<<"$locale")"
  if apt-cache show "$dictionary" >/dev/null 2>&1; then packages+=("$dictionary"); fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
