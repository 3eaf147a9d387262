# The menu shows a description's byte 0x82 as its code page 437 glyph when the
# locale speaks UTF-8, and as "?" otherwise. The locale is the first of
# LC_ALL, LC_CTYPE and LANG that is set and not empty, and a locale that is
# named but not installed counts by its name.
source "$(dirname "$0")/lib.sh" "$@"

cases=(
  # settings                                          the description shown
  "LANG=C.UTF-8                                       | Café"
  "LC_ALL=C LC_CTYPE=C.UTF-8 LANG=C.UTF-8             | Caf?"
  "LC_ALL= LC_CTYPE=xx_XX.UTF-8 LANG=C                | Café"
  "LC_CTYPE=POSIX LANG=en_US.UTF-8                    | Caf?"
  "LANG=de_DE.utf8                                    | Café"
  "LANG=C                                             | Caf?"
  "                                                   | Caf?"
)

printf '1\r\nCaf\x82\r\nwork.sig\r\n' >"$WORK/kest.cfg"
printf 'Jane\r\n' >"$WORK/work.sig"
for case in "${cases[@]}"; do
  read -r -a settings <<<"${case%%|*}"
  expected=${case##*| }
  start_pane "$(printf 'exec env -u LC_ALL -u LC_CTYPE -u LANG %s %q target.txt' \
    "${settings[*]}" "$KESTRUNE")"
  wait_for "the continue prompt" screen_has "$PROMPT"
  tm send-keys Enter
  wait_for "the menu" screen_has "$MENU_PROMPT"
  shown=$(screen | grep -o 'Caf.' | head -1)
  expect_equal "description with [${settings[*]}]" "$shown" "$expected"
  stop_server
done
