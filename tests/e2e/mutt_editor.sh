# Mutt, offline, with the manual's editor recipe and the packaged example
# list: a new message and a reply each get entry 2's block, and the messages
# mutt postpones keep their LF line ends, with no CR byte. A told failure
# waits for Enter before the editor opens, and the message it leaves alone is
# not sent. Without mutt or vi the test reports itself skipped.
source "$(dirname "$0")/lib.sh" "$@"
need_tmux
for tool in mutt vi; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: test skipped"; exit "$SKIPPED"; }
done

MAIL=$WORK/Mail
mkdir -p "$WORK/home/.signatures" "$MAIL" "$WORK/bin"
cp "$EXAMPLES"/kest.cfg "$EXAMPLES"/*.sig "$WORK/home/.signatures/"
# The recipe starts the program by its name.
ln -s "$KESTRUNE" "$WORK/bin/kestrune"
recipe=$(manual_examples | grep '^set editor=')
[ -n "$recipe" ] || fail "the manual gives no editor recipe"

cat >"$WORK/muttrc" <<EOF
$recipe
set folder="$MAIL" spoolfile="$MAIL/inbox" mbox="$MAIL/mbox" mbox_type=mbox
set postponed="$MAIL/postponed" postpone=yes recall=no record=""
set sendmail="/bin/true" from="ada@example.org" realname="Ada Lovelace" hostname="example.org"
set fast_reply=yes include=yes askcc=no edit_headers=no abort_unmodified=yes
set header_cache="" move=no signature="" wait_key=no sleep_time=0 charset="utf-8"
EOF
cat >"$MAIL/inbox" <<'EOF'
From bob@example.org Mon Dec 14 12:00:00 2026
From: Bob <bob@example.org>
To: Ada Lovelace <ada@example.org>
Subject: Figures
Date: Mon, 14 Dec 2026 12:00:00 +0000
Message-ID: <figures@example.org>

Could you send the figures?

EOF

start_pane "$(printf 'HOME=%q PATH=%q exec mutt -n -F %q' "$WORK/home" "$WORK/bin:$PATH" "$WORK/muttrc")"
wait_for "mutt's index" screen_has "Figures"

# Types `text` and Enter.
type_line() { tm send-keys -l "$1"; tm send-keys Enter; }
# From the index, a new message to Bob, up to the editor step.
compose_new() {
  tm send-keys m
  wait_for "the To: prompt" screen_has "To:"
  type_line "bob@example.org"
  wait_for "the Subject: prompt" screen_has "Subject:"
  type_line "$1"
}
# Picks `entry` from the program's menu.
pick_entry() {
  enter_menu
  type_line "$1"
}
# vi shows the message: the recipe's last step.
in_vi() { screen | tail -n 1 | grep -q 'mutt-'; }
# Writes the message in vi and postpones it in mutt's compose menu. (The
# index's count of postponed messages lags within a second: it is not
# waited for.)
save_and_postpone() {
  wait_for "vi on the message" in_vi
  ! screen_has '^M' || fail "vi shows CR bytes in the message"
  type_line ":wq"
  wait_for "mutt's compose menu" screen_has "Compose"
  tm send-keys P
  wait_for "the message to be postponed" screen_has "Message postponed."
}
mutt_ended() { ! tm has-session 2>/dev/null; }

# A told failure: the lines stay on the screen until Enter is typed.
compose_new "Nothing"
pick_entry 7
wait_for "the told failure" screen_has "kestrune: the menu has no entry 7; nothing was appended"
wait_for "the recipe's wait" screen_has "Press Enter"
screen_has "kestrune: the menu has no entry 7" || fail "the told failure went before Enter"
! in_vi || fail "vi opened before Enter"
tm send-keys Enter
wait_for "vi on the unchanged message" in_vi
type_line ":q"
wait_for "mutt to drop the unchanged message" screen_has "Aborted unmodified message"

compose_new "The figures"
pick_entry 2
save_and_postpone

tm send-keys r
pick_entry 2
save_and_postpone

tm send-keys q
wait_for "mutt to end" mutt_ended

# Each postponed message, alone, in a file of its own.
awk -v dir="$WORK" '/^From / { n++ } { print > (dir "/postponed." n) }' "$MAIL/postponed"
block=$(printf '%s\n' '----' 'Ada Lovelace' 'Analytical Engines Ltd.' '12 Difference Row, London' \
  ' ' '* Kestrune/Win32 v1.00 Alpha *')
for n in 1 2; do
  message=$WORK/postponed.$n
  [ -s "$message" ] || fail "no postponed message $n"
  # Shown in the linux leg's log (scripts/test.sh).
  echo "mail client: postponed message $n, its last 160 bytes:"
  tail -c 160 "$message" | od -c | sed 's/^/mail client: /'
  ! LC_ALL=C grep -q $'\r' "$message" || fail "postponed message $n holds a CR byte"
  [ -z "$(tail -c 1 "$message" | tr -d '\n')" ] || fail "postponed message $n ends without LF"
  [[ "$(cat "$message")" == *"$block"* ]] || fail "postponed message $n lacks the block"
done
grep -q '^Subject: The figures$' "$WORK/postponed.1" || fail "message 1 is not the new one"
grep -q '^Subject: Re: Figures$' "$WORK/postponed.2" || fail "message 2 is not the reply"
grep -q '^> Could you send the figures?$' "$WORK/postponed.2" || fail "the reply lost its quote"
[ ! -e "$WORK/postponed.3" ] || fail "the message left alone was postponed too"
