#!/usr/bin/env bash
# Makes this x86_64 machine run 32-bit Windows programs: 32-bit Wine, its i386 loader executed
# by the qemu-user emulator through binfmt_misc. Every step is skipped when already done, so
# the script may run any number of times. The last line it prints is "32-bit Wine: ready", or,
# with exit status 3, "32-bit Wine: STEP refused: WHY" when a step cannot be done here (no
# root, no binfmt_misc, packages not to be had); the caller skips the 32-bit run then.
set -uo pipefail
cd "$(dirname "$0")/.."

binfmt=/proc/sys/fs/binfmt_misc
emulator=/usr/bin/qemu-i386-static
# 32-bit x86 ELF executables and shared objects. F: the kernel opens the emulator now, so it is
# found from any mount namespace (containers, chroots) later.
registration=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$emulator"':F'

# One line, the last one printed: the caller quotes it when it skips.
refused() {
  echo "32-bit Wine: $1 refused: $(paste -sd ' ' <<<"$2")"
  exit 3
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || refused "root" "not root, and sudo is missing or asks for a password"
  as_root=(sudo -n)
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture to dpkg"
  out="$("${as_root[@]}" dpkg --add-architecture i386 2>&1)" ||
    refused "dpkg --add-architecture i386" "$out"
fi

out="$(scripts/setup.sh qemu-user-static wine32:i386 2>&1)" ||
  refused "package install (qemu-user-static wine32:i386)" "$(tail -n 3 <<<"$out")"
[ -z "$out" ] || tail -n 3 <<<"$out"

if ! mountpoint -q "$binfmt"; then
  echo "Mounting binfmt_misc"
  out="$("${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>&1)" ||
    refused "mount binfmt_misc on $binfmt" "$out"
fi
grep -qx enabled "$binfmt/status" 2>/dev/null ||
  refused "binfmt_misc" "$binfmt/status is not 'enabled'"

if [ ! -e "$binfmt/qemu-i386" ]; then
  echo "Registering $emulator for 32-bit x86 executables"
  out="$(printf '%s' "$registration" | "${as_root[@]}" tee "$binfmt/register" 2>&1 >/dev/null)" ||
    [ -e "$binfmt/qemu-i386" ] || # a run beside this one may have registered it meanwhile
    refused "registering qemu-i386 in $binfmt/register" "$out"
fi
grep -qx enabled "$binfmt/qemu-i386" ||
  refused "binfmt_misc entry qemu-i386" "it is registered but disabled"

# The loader itself is an i386 executable: if it starts, the kernel hands it to the emulator.
out="$(/usr/lib/wine/wine --version 2>&1)" ||
  refused "running the i386 loader /usr/lib/wine/wine" "$out"
echo "32-bit Wine: ready ($out, $("$emulator" --version | head -n 1))"
