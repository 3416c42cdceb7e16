#!/bin/sh
# What scripts/build-web says for each way its build can end: stand-ins for
# cmake, emcc and node, the build failing at configure, failing in ninja
# (the line of success never printed, the build's status kept), or done.
set -u
build_web=${1:?usage: build_web_test.sh scripts/build-web}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/web"
for tool in emcc node; do
  printf '#!/bin/sh\n' >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
failed=0
# case  configure's status  the build's status  the status expected  whether the success line is expected
check() {
  printf '#!/bin/sh\nif [ "$1" = --build ]; then echo "ninja: build stopped: subcommand failed."; exit %s; fi\nexit %s\n' \
    "$3" "$2" >"$work/bin/cmake"
  chmod +x "$work/bin/cmake"
  out=$(PATH="$work/bin:$PATH" "$build_web" "$work/web" 2>&1)
  status=$?
  said=no
  case "$out" in *"the page is in"*) said=yes ;; esac
  if [ "$status" -ne "$4" ] || [ "$said" != "$5" ]; then
    echo "FAILED: $1: status $status (expected $4), success line: $said (expected $5): $out"
    failed=1
  else
    echo "ok: $1"
  fi
}
check "configure fails" 1 0 1 no
check "ninja fails" 0 1 1 no
check "ninja fails otherwise" 0 2 2 no
check "the build is done" 0 0 0 yes
exit $failed
