#!/usr/bin/env bash
# Keeps the layers honest: rules code (src/*/ outside ui/) includes no widget header and no window, and
# only src/platform talks to the operating system directly.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
status=0

widgets=$(grep -rnE '#include *[<"](QtWidgets/|Q(Widget|Dialog|MessageBox|Label|PushButton|LineEdit|ListWidget|Application|TableView|TreeView|ComboBox|CheckBox|FileDialog)\b)|#include *"[a-z]+/ui/' \
  --include='*.h' --include='*.cpp' "$src" | grep -v '/ui/' | grep -v "^$src/app/")
if [ -n "$widgets" ]; then
  echo "Rules code includes widgets or windows:"; echo "$widgets"; status=1
fi

system=$(grep -rnE '#include *<(unistd|fcntl|signal|sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+|windows|winsock2|poll|netdb)\.h>|#include *<csignal>' \
  --include='*.h' --include='*.cpp' "$src" | grep -v "^$src/platform/")
if [ -n "$system" ]; then
  echo "Operating-system headers outside src/platform:"; echo "$system"; status=1
fi

[ $status -eq 0 ] && echo "layers: ok"
exit $status
