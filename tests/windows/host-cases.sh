# The DLL as real Windows hosts use it, under Wine. Sourced by
# scripts/test-windows after the cross build and the Wine prefix are set up;
# host_cases runs every case through run_check. Each case asserts what a host
# and its user see: that the call returns, the bytes it printed, the package
# and every input file.
#
# The cases run on a scratch drive F: (and G: on another filesystem, when
# /dev/shm is one) mapped in the prefix's dosdevices for the cases' time.

readonly host_case_dir="$build/wine-tmp/host-cases"
readonly drive_f="$host_case_dir/drive-f"
readonly drive_g="/dev/shm/vemtra-host-cases-$$"

# The code page 936 bytes of a UTF-8 text.
cp936() { printf '%s' "$1" | iconv -f UTF-8 -t CP936; }

readonly root_message="$(cp936 '致命错误：替换文件目录不能是文件系统根目录！')"
readonly too_long_message="$(cp936 '致命错误：替换文件目录路径过长！')"
readonly replacement_read_message="$(cp936 '致命错误：读取替换文件失败！')"
readonly dictionary_read_message="$(cp936 '致命错误：读取字典文件失败！')"
readonly move_message="$(cp936 '致命错误：无法用输出文件替换来源pc_rpkg文件！')"
readonly table_too_large_message="$(cp936 '致命错误：信息数据过大，无法载入内存！')"
readonly source_read_message="$(cp936 '致命错误：读取来源pc_rpkg文件失败！')"
readonly source_too_long_message="$(cp936 '致命错误：来源pc_rpkg文件路径过长！')"
readonly in_progress_message="$(cp936 '致命错误：另一个补丁运行正在处理来源pc_rpkg文件！')"
readonly fatal_prefix="$(cp936 '致命错误：')"
readonly progress_prefix="$(cp936 $'\r进度：')"
# The C hosts leave standard output in the C runtime's text mode, in which
# the DLL's line feeds reach a file as CR LF.
readonly text_mode_lf=$'\r\n'


# make_package FILE COUNT: a package of COUNT one-byte sub-files.
make_package() {
  perl -e 'my ($n) = @ARGV; my $data = 16 + 20 * $n;
    print pack("A4VVV", "GKPR", $n, 20 * $n, 0);
    print pack("x8VVV", $data + $_, 0, 1) for 0 .. $n - 1;
    print pack("C", $_ % 256) for 0 .. $n - 1;' "$2" >"$1"
}

# Every entry under a directory with its type, size and contents' hash.
snapshot() {
  (cd "$1" && find . -printf '%y %p %s %l\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0r sha256sum)
}

# A fresh drive F: holding game/pc_rpkg (COUNT entries), game/dictionary.txt,
# game/repl/ and keep/precious.txt.
fresh_drive() {
  rm -rf "$drive_f"
  mkdir -p "$drive_f/game/repl" "$drive_f/keep"
  make_package "$drive_f/game/pc_rpkg" "${1:-4}"
  printf 'no records here\r\n' >"$drive_f/game/dictionary.txt"
  printf 'precious' >"$drive_f/keep/precious.txt"
}

# host_run NAME HOST [ARG...]: runs a host under Wine; its standard output
# goes to $host_case_dir/NAME.out, its events to NAME.err.
host_run() {
  local name="$1"
  shift
  wine "$@" >"$host_case_dir/$name.out" 2>"$host_case_dir/$name.err"
}

# expect_call NAME EXPECTED_STDOUT CALLBACKS: the call returned, printed
# exactly those bytes and made CALLBACKS progress calls.
expect_call() {
  local name="$1" expected="$2" calls="$3" ok=0
  grep -q '^vemtra-host: returned' "$host_case_dir/$name.err" || { echo "$name: did not return"; ok=1; }
  if ! cmp -s "$host_case_dir/$name.out" <(printf '%s' "$expected"); then
    echo "$name: printed"; od -c "$host_case_dir/$name.out" | head -5; ok=1
  fi
  local made
  made="$(grep -c '^vemtra-host: callback' "$host_case_dir/$name.err")"
  [[ "$made" == "$calls" ]] || { echo "$name: $made progress calls, expected $calls"; ok=1; }
  [[ $ok == 0 ]] || sed -n '1,5p' "$host_case_dir/$name.err"
  return $ok
}

# expect_untouched NAME BEFORE: drive F: holds what the snapshot BEFORE held.
expect_untouched() {
  diff <(printf '%s\n' "$2") <(snapshot "$drive_f") >/dev/null && return 0
  echo "$1: drive F: changed:"
  diff <(printf '%s\n' "$2") <(snapshot "$drive_f") | head -10
  return 1
}

# The progress lines of the first SHOWN entries of COUNT, as the run prints
# them.
progress_lines() {
  local count="$1" shown="$2" i
  for ((i = 0; i < shown; i++)); do
    printf '%s%08d / %08d,%s%%' "$progress_prefix" "$i" "$count" \
      "$(awk -v i="$i" -v n="$count" 'BEGIN { printf "%.2f", i / n * 100 }')"
  done
}

# Waits up to 30 s for a file to appear.
wait_for_file() {
  local tries=0
  while [[ ! -e "$1" ]] && ((tries++ < 300)); do sleep 0.1; done
}

# Every spelling of a root, from a working directory on F:, is refused
# before anything is touched: the drive keeps every file.
case_root_spellings() {
  local spelling cwd dir status=0
  for spelling in 'F:\game|F:' 'F:\game|F:\' 'F:\game|F:/' 'F:\game|F:\.' 'F:\game|F:\game\..' \
                  'F:\game|\' 'F:\|F:.' 'F:\|.' 'F:\game|\\?\F:' 'F:\game|\\.\F:' \
                  'F:\game|\\?\F:\' 'F:\game|\\.\F:\' 'F:\game|\\.\F:\game\..'; do
    cwd="${spelling%%|*}" dir="${spelling#*|}"
    fresh_drive
    local before
    before="$(snapshot "$drive_f")"
    host_run root vemtra_c_host.exe --cd "$cwd" 'F:\game\pc_rpkg' "$dir" 'F:\game\pc_rpkg.tmp' \
      'F:\game\dictionary.txt'
    expect_call root "$root_message$text_mode_lf" 0 ||
      { echo "  (replacement directory $dir from $cwd)"; status=1; }
    expect_untouched root "$before" || status=1
  done
  return $status
}

# locked_run NAME MODE FILE EXPECTED CALLS: a patch of drive F:'s package
# while the locker holds FILE open in MODE; the call prints EXPECTED after
# CALLS progress calls and leaves the drive as it was.
locked_run() {
  local name="$1" mode="$2" file="$3" expected="$4" calls="$5" status=0 before
  wine vemtra_locker.exe "$mode" "$file" 'F:\keep\locked.flag' &
  local locker=$!
  wait_for_file "$drive_f/keep/locked.flag"
  # The flag the locker made goes again; everything else must stay as it is.
  before="$(snapshot "$drive_f" | grep -v locked.flag)"
  host_run "$name" vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  rm -f "$drive_f/keep/locked.flag"
  wait "$locker" || { echo "$name: the locker ($mode) failed"; status=1; }
  expect_call "$name" "$expected" "$calls" || status=1
  expect_untouched "$name" "$before" || status=1
  return $status
}

# A replacement held open by another program ends the run before anything
# is consumed, and the .s1 file is not used in place of the .s0.
case_locked_replacement() {
  local mode status=0
  for mode in exclusive no-read-sharing; do
    fresh_drive
    printf 'locked' >"$drive_f/game/repl/No.00000002.s0"
    printf 'not in its place' >"$drive_f/game/repl/No.00000002.s1"
    printf 'fine' >"$drive_f/game/repl/No.00000000"
    locked_run locked "$mode" 'F:\game\repl\No.00000002.s0' \
      "$(progress_lines 4 3)$text_mode_lf$replacement_read_message$text_mode_lf" 3 || status=1
  done
  return $status
}

# A dictionary an editor holds open without read sharing ends the run before
# anything is consumed.
case_locked_dictionary() {
  fresh_drive
  printf 'fine' >"$drive_f/game/repl/No.00000001"
  locked_run dictionary no-read-sharing 'F:\game\dictionary.txt' \
    "$dictionary_read_message$text_mode_lf" 0
}

# A replacement directory whose names would pass MAX_PATH is refused as too
# long (not as a root, though it cannot be opened); one spelled with the
# "\\?\" prefix is used like any other.
case_long_and_prefixed_dirs() {
  local status=0 long='F:\game\'
  while ((${#long} < 260)); do long+='a'; done
  fresh_drive
  local before
  before="$(snapshot "$drive_f")"
  host_run long vemtra_c_host.exe 'F:\game\pc_rpkg' "$long" 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call long "$too_long_message$text_mode_lf" 0 || status=1
  expect_untouched long "$before" || status=1

  fresh_drive
  printf 'new data' >"$drive_f/game/repl/No.00000001"
  host_run prefixed vemtra_c_host.exe 'F:\game\pc_rpkg' '\\?\F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call prefixed "$(progress_lines 4 4)" 4 || status=1
  if [[ -e "$drive_f/game/repl" || -e "$drive_f/game/dictionary.txt" ]] ||
     ! grep -q 'new data' "$drive_f/game/pc_rpkg" || [[ ! -e "$drive_f/keep/precious.txt" ]]; then
    echo "prefixed: the package was not patched with the replacement, or inputs stayed"
    status=1
  fi
  return $status
}

# An output on another volume than the package is refused before the
# rebuild, with the message of the failed move.
case_other_volume() {
  if [[ "$(stat -c %d /dev/shm 2>/dev/null)" == "$(stat -c %d "$host_case_dir")" ]]; then
    echo "skipped: /dev/shm is on the same filesystem"
    return 0
  fi
  fresh_drive
  printf 'fine' >"$drive_f/game/repl/No.00000001"
  local before status=0
  before="$(snapshot "$drive_f")"
  host_run volume vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'G:\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call volume "$move_message$text_mode_lf" 0 || status=1
  expect_untouched volume "$before" || status=1
  [[ -z "$(ls -A "$drive_g")" ]] || { echo "volume: output left on G:"; status=1; }
  return $status
}

# A package of a 1 GiB table block: allocating it throws inside the DLL. The
# throw is caught and reported whatever GCC runtime the host has loaded.
big_package() {
  local file="$host_case_dir/big/pc_rpkg"
  mkdir -p "$host_case_dir/big"
  perl -e 'print pack("A4VVV", "GKPR", 0, 0, 0x40000000)' >"$file"
  truncate -s $((0x40000100)) "$file"
}

# The big package is as big_package made it, and no output is left beside it.
expect_big_package_intact() {
  local file="$host_case_dir/big/pc_rpkg"
  if [[ "$(stat -c %s "$file")" != $((0x40000100)) ]] ||
     ! cmp -s <(head -c 16 "$file") <(perl -e 'print pack("A4VVV", "GKPR", 0, 0, 0x40000000)') ||
     [[ -e "$host_case_dir/big/pc_rpkg.tmp" ]]; then
    echo "$1: the package changed or an output was left"
    return 1
  fi
}

case_shared_runtime_host() {
  big_package
  local status=0 win='Z:'"${host_case_dir//\//\\}"'\big'
  host_run shared shared-runtime/vemtra_host.exe "$win\\pc_rpkg" '<null>' "$win\\pc_rpkg.tmp" '<null>' \
    "$(winepath -w "$build/vemtra.dll" 2>/dev/null)"
  expect_call shared "$table_too_large_message"$'\n' 0 || status=1
  grep -q '^vemtra-host: host exception caught' "$host_case_dir/shared.err" ||
    { echo "shared: the host's own exception failed"; status=1; }
  expect_big_package_intact shared || status=1
  return $status
}

case_preloaded_runtime() {
  big_package
  local win='Z:'"${host_case_dir//\//\\}"'\big'
  host_run preload vemtra_c_host.exe --preload "$(winepath -w "$build/shared-runtime/libgcc_s_dw2-1.dll")" \
    "$win\\pc_rpkg" '<null>' "$win\\pc_rpkg.tmp" '<null>'
  expect_call preload "$table_too_large_message$text_mode_lf" 0 && expect_big_package_intact preload
}

# 2,000 cycles of load, call (the throwing one) and unload leave the
# process's handles, TLS slots and private memory as after the first.
case_load_unload_cycles() {
  big_package
  local win='Z:'"${host_case_dir//\//\\}"'\big'
  host_run cycles vemtra_c_host.exe --cycles 2000 "$win\\pc_rpkg" '<null>' "$win\\pc_rpkg.tmp" '<null>'
  local line
  line="$(grep '^vemtra-host: cycles' "$host_case_dir/cycles.err" | tr -d '\r')"
  echo "  ${line#vemtra-host: }"
  local handle_a handle_b tls_a tls_b kib_a kib_b
  read -r _ _ _ _ handle_a handle_b _ tls_a tls_b _ kib_a kib_b <<<"$line"
  [[ -n "$line" && "$handle_a" == "$handle_b" && "$tls_a" == "$tls_b" ]] &&
    ((kib_b - kib_a < 256))
}

# A launcher that reads the child's output only after it exited: the run
# finishes, the pipe holds what fitted of the progress output.
case_unread_pipe() {
  fresh_drive 600
  cp "$drive_f/game/pc_rpkg" "$host_case_dir/many.orig"
  wine vemtra_pipe_launcher.exe 60000 \
    'vemtra_c_host.exe F:\game\pc_rpkg <null> F:\game\pc_rpkg.tmp F:\game\dictionary.txt' \
    >"$host_case_dir/pipe.out" 2>"$host_case_dir/pipe.err"
  local status=0 size
  grep -q '^vemtra-launcher: exited 0' "$host_case_dir/pipe.err" &&
    grep -q '^vemtra-host: returned' "$host_case_dir/pipe.err" ||
    { echo "pipe: the call did not return"; grep -v callback "$host_case_dir/pipe.err"; status=1; }
  size="$(stat -c %s "$host_case_dir/pipe.out")"
  ((size > 0 && size <= 4096)) || { echo "pipe: $size bytes in the pipe"; status=1; }
  cmp -s <(progress_lines 600 600 | head -c "$size") "$host_case_dir/pipe.out" ||
    { echo "pipe: not the first progress lines"; status=1; }
  cmp -s "$drive_f/game/pc_rpkg" "$host_case_dir/many.orig" || { echo "pipe: package differs"; status=1; }
  [[ ! -e "$drive_f/game/dictionary.txt" ]] || { echo "pipe: dictionary not consumed"; status=1; }
  return $status
}

# A GUI-subsystem host (no console) patches the example package as the
# native build does, and the export consumes its inputs.
case_gui_host() {
  local dir="$host_case_dir/gui"
  rm -rf "$dir"
  mkdir -p "$dir/native" "$dir/windows"
  "$native_cli" example "$dir/native" >/dev/null && "$native_cli" example "$dir/windows" >/dev/null ||
    return 1
  "$native_cli" patch "$dir/native/pc_rpkg" "$dir/native/replacements" "$dir/native/dictionary.txt" \
    >/dev/null 2>&1 || { echo "gui: native patch failed"; return 1; }
  local win='Z:'"${dir//\//\\}"'\windows'
  wine vemtra_gui_host.exe --events "$win\\events.txt" "$win\\pc_rpkg" "$win\\replacements" \
    "$win\\pc_rpkg.tmp" "$win\\dictionary.txt" >/dev/null 2>&1
  grep -q '^vemtra-host: returned' "$dir/windows/events.txt" || { echo "gui: did not return"; return 1; }
  cmp "$dir/native/pc_rpkg" "$dir/windows/pc_rpkg" || return 1
  if [[ -e "$dir/windows/replacements" || -e "$dir/windows/dictionary.txt" ||
        -e "$dir/windows/pc_rpkg.tmp" ]]; then
    echo "gui: inputs or the output left"
    return 1
  fi
}

# Inputs that are spelt with the "\\.\" device prefix are consumed like any
# other; a read-only dictionary too.
case_device_spelling() {
  fresh_drive
  printf 'new data' >"$drive_f/game/repl/No.00000001"
  chmod a-w "$drive_f/game/dictionary.txt"
  host_run device vemtra_c_host.exe '\\.\F:\game\pc_rpkg' '\\.\F:\game\repl' '\\.\F:\game\pc_rpkg.tmp' \
    '\\.\F:\game\dictionary.txt'
  expect_call device "$(progress_lines 4 4)" 4 || return 1
  if [[ -e "$drive_f/game/repl" || -e "$drive_f/game/dictionary.txt" || -e "$drive_f/game/pc_rpkg.tmp" ]] ||
     ! grep -q 'new data' "$drive_f/game/pc_rpkg"; then
    echo "device: not patched, or inputs stayed"
    ls -la "$drive_f/game"
    return 1
  fi
}

# Links in the replacement folder: a replacement file that is a link into a
# mod manager's store, an unused link to a file, and links to a directory
# outside. The package is patched through the link; no file outside the
# folder is deleted or changed; the links stay (Windows cannot be trusted to
# remove a link without its target), and with them the folder.
case_links() {
  fresh_drive
  mkdir -p "$drive_f/keep/store" "$drive_f/keep/outside/deep"
  printf 'mod one' >"$drive_f/keep/store/mod1"
  printf 'mod three' >"$drive_f/keep/store/mod3"
  printf 'outside' >"$drive_f/keep/outside/a.txt"
  printf 'deep' >"$drive_f/keep/outside/deep/b.txt"
  ln -s "$drive_f/keep/store/mod1" "$drive_f/game/repl/No.00000001"
  ln -s "$drive_f/keep/store/mod3" "$drive_f/game/repl/notes.txt"
  ln -s "$drive_f/keep/outside" "$drive_f/game/repl/folder-link"
  mkdir -p "$drive_f/game/repl/sub"
  ln -s "$drive_f/keep" "$drive_f/game/repl/sub/keep-link"
  printf 'plain data' >"$drive_f/game/repl/No.00000002"
  local before status=0
  before="$(snapshot "$drive_f/keep")"
  host_run links vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call links "$(progress_lines 4 4)" 4 || status=1
  diff <(printf '%s\n' "$before") <(snapshot "$drive_f/keep") >/dev/null ||
    { echo "links: files outside the folder changed:"; diff <(printf '%s\n' "$before") <(snapshot "$drive_f/keep") | head; status=1; }
  grep -q 'mod one' "$drive_f/game/pc_rpkg" && grep -q 'plain data' "$drive_f/game/pc_rpkg" ||
    { echo "links: not patched with both replacements"; status=1; }
  [[ -L "$drive_f/game/repl/No.00000001" && -L "$drive_f/game/repl/folder-link" &&
     ! -e "$drive_f/game/repl/No.00000002" && ! -e "$drive_f/game/dictionary.txt" ]] ||
    { echo "links: the folder is not as expected"; ls -la "$drive_f/game/repl"; status=1; }
  return $status
}

# A replacement folder holding names the ANSI code page cannot spell (under
# LANG=C the code page is 1252): the check before the deletion opens them by
# their short names, and the folder goes as before.
case_unspellable_names_in_folder() {
  fresh_drive
  printf 'new data' >"$drive_f/game/repl/No.00000001"
  printf 'unused' >"$drive_f/game/repl/说明.txt"
  mkdir -p "$drive_f/game/repl/子目录"
  printf 'x' >"$drive_f/game/repl/子目录/文件"
  env LANG=C.UTF-8 LC_ALL=C.UTF-8 wine vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' \
    'F:\game\pc_rpkg.tmp' 'F:\game\dictionary.txt' >"$host_case_dir/unspellable.out" \
    2>"$host_case_dir/unspellable.err"
  expect_call unspellable "$(progress_lines 4 4)" 4 || return 1
  [[ ! -e "$drive_f/game/repl" && -e "$drive_f/keep/precious.txt" ]] ||
    { echo "unspellable: the folder stayed"; return 1; }
}

# A package fresh_drive made with COUNT entries and a replacement of entry 1,
# the way the twin cases start; twin.patched holds it patched by one run.
twin_drive() {
  fresh_drive "$1"
  printf 'new data for one' >"$drive_f/game/repl/No.00000001"
}
twin_expected() {
  twin_drive "$1"
  cp "$drive_f/game/pc_rpkg" "$host_case_dir/twin.orig"
  host_run twin-alone vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  cp "$drive_f/game/pc_rpkg" "$host_case_dir/twin.patched"
}

# After two runs on one package: it is the original or the patched package,
# at most one run reports success, every other says that another run is at
# work, and the inputs are gone exactly when a run succeeded. OUTS are the
# runs' standard outputs.
expect_twins() {
  local name="$1" successes=0 out
  shift
  for out in "$@"; do
    if ! grep -qF "$fatal_prefix" "$out"; then
      successes=$((successes + 1))
    elif ! grep -qF "$in_progress_message" "$out"; then
      echo "$name: a run failed otherwise:"; od -c "$out" | tail -3; return 1
    fi
  done
  if cmp -s "$drive_f/game/pc_rpkg" "$host_case_dir/twin.patched"; then
    ((successes == 1)) || { echo "$name: patched, with $successes successes"; return 1; }
    [[ ! -e "$drive_f/game/repl" && ! -e "$drive_f/game/dictionary.txt" ]] ||
      { echo "$name: inputs left after success"; return 1; }
  elif cmp -s "$drive_f/game/pc_rpkg" "$host_case_dir/twin.orig"; then
    ((successes == 0)) || { echo "$name: original, with $successes successes"; return 1; }
  else
    echo "$name: the package is neither original nor patched"
    return 1
  fi
  [[ ! -e "$drive_f/game/pc_rpkg.tmp" ]] || { echo "$name: output left"; return 1; }
}

# Two processes on one package, started 0.1 to 0.6 s apart, and two threads
# of one host, started 0 to 0.6 s apart: never a corrupt package, never two
# successes.
case_twin_runs() {
  local count=1500 delay status=0
  twin_expected "$count"
  for delay in 0.1 0.2 0.3 0.4 0.5 0.6; do
    twin_drive "$count"
    wine vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
      'F:\game\dictionary.txt' >"$host_case_dir/twin-a.out" 2>/dev/null &
    local first=$!
    sleep "$delay"
    wine vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
      'F:\game\dictionary.txt' >"$host_case_dir/twin-b.out" 2>/dev/null
    wait "$first"
    expect_twins "processes $delay s apart" "$host_case_dir/twin-a.out" "$host_case_dir/twin-b.out" ||
      status=1
  done
  for delay in 0 100 300 600; do
    twin_drive "$count"
    host_run twin-threads vemtra_c_host.exe --twin "$delay" 'F:\game\pc_rpkg' 'F:\game\repl' \
      'F:\game\pc_rpkg.tmp' 'F:\game\dictionary.txt'
    # Both runs print to the one standard output: one refusal there means
    # one success at most.
    local refusals
    refusals="$(grep -aoF "$in_progress_message" "$host_case_dir/twin-threads.out" | wc -l)"
    ((refusals >= 1)) || { echo "threads $delay ms apart: $refusals refusals"; status=1; }
    if ((refusals == 1)); then
      cmp -s "$drive_f/game/pc_rpkg" "$host_case_dir/twin.patched" ||
        { echo "threads $delay ms apart: one refusal, but the package is not patched"; status=1; }
    else
      cmp -s "$drive_f/game/pc_rpkg" "$host_case_dir/twin.orig" ||
        { echo "threads $delay ms apart: the package is not the original"; status=1; }
    fi
  done
  return $status
}

# A scanner that holds each file in the output's folder for 50 ms at a time
# (sharing everything), and a program that opens the package (or the
# dictionary) for 50 ms in every 150, sharing reading only or nothing: the
# run rides them out, patches and consumes its inputs.
# With the scanner on the output, a run that fails still removes its output.
case_scanner_and_holder() {
  local mode file status=0 holder
  for holder in 'scan|F:\game\pc_rpkg.tmp' 'intermittent|F:\game\pc_rpkg' \
                'intermittent|F:\game\pc_rpkg' 'intermittent-exclusive|F:\game\pc_rpkg' \
                'intermittent-exclusive|F:\game\pc_rpkg' 'intermittent|F:\game\dictionary.txt'; do
    mode="${holder%%|*}" file="${holder#*|}"
    twin_drive 300
    wine vemtra_locker.exe "$mode" "$file" 'F:\keep\locked.flag' 2>"$host_case_dir/locker.err" &
    local locker=$!
    wait_for_file "$drive_f/keep/locked.flag"
    host_run "$mode" vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
      'F:\game\dictionary.txt'
    rm -f "$drive_f/keep/locked.flag"
    wait "$locker"
    expect_call "$mode" "$(progress_lines 300 300)" 300 || status=1
    grep -q '^vemtra-locker: held [1-9]' "$host_case_dir/locker.err" ||
      { echo "$mode: the file was never held"; cat "$host_case_dir/locker.err"; status=1; }
    grep -q 'new data for one' "$drive_f/game/pc_rpkg" && [[ ! -e "$drive_f/game/pc_rpkg.tmp" ]] &&
      [[ ! -e "$drive_f/game/dictionary.txt" && ! -e "$drive_f/game/repl" ]] ||
      { echo "$mode $file: not patched, or the output or an input stayed"; status=1; }
  done
  fresh_drive
  printf 'locked' >"$drive_f/game/repl/No.00000002"
  wine vemtra_locker.exe scan 'F:\game\pc_rpkg.tmp' 'F:\keep\scan.flag' 2>/dev/null &
  local scanner=$!
  wait_for_file "$drive_f/keep/scan.flag"
  locked_run discard exclusive 'F:\game\repl\No.00000002' \
    "$(progress_lines 4 3)$text_mode_lf$replacement_read_message$text_mode_lf" 3 || status=1
  rm -f "$drive_f/keep/scan.flag"
  wait "$scanner"
  [[ ! -e "$drive_f/game/pc_rpkg.tmp" ]] || { echo "discard: the output stayed"; status=1; }
  return $status
}

# A package that exists but does not open is called unreadable, not a bad
# package: held by the game without any sharing, past the ANSI path limit,
# or under a name the ANSI code page lost. One the game holds sharing
# reading only cannot be replaced: refused before the rebuild, at once.
case_package_that_does_not_open() {
  local status=0
  fresh_drive
  locked_run exclusive-package exclusive 'F:\game\pc_rpkg' "$source_read_message$text_mode_lf" 0 ||
    status=1
  fresh_drive
  printf 'fine' >"$drive_f/game/repl/No.00000001"
  local start=$SECONDS
  locked_run game-holds read-sharing 'F:\game\pc_rpkg' "$move_message$text_mode_lf" 0 || status=1
  ((SECONDS - start < 5)) || { echo "game-holds: took $((SECONDS - start)) s"; status=1; }

  fresh_drive
  local long='F:\game\' before
  while ((${#long} < 262)); do long+='p'; done
  before="$(snapshot "$drive_f")"
  host_run long-source vemtra_c_host.exe "$long" 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call long-source "$source_too_long_message$text_mode_lf" 0 || status=1
  host_run long-prefixed vemtra_c_host.exe "\\\\?\\$long" 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call long-prefixed "$source_too_long_message$text_mode_lf" 0 || status=1
  expect_untouched long-source "$before" || status=1

  # Under LANG=C the ANSI code page is 1252, which has no '包': the host's
  # argument holds '?' in its place.
  make_package "$drive_f/game/包" 4
  before="$(snapshot "$drive_f")"
  env LANG=C.UTF-8 LC_ALL=C.UTF-8 wine vemtra_c_host.exe 'F:\game\包' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt' >"$host_case_dir/lost.out" 2>"$host_case_dir/lost.err"
  expect_call lost "$source_read_message$text_mode_lf" 0 || status=1
  expect_untouched lost "$before" || status=1
  return $status
}

# The package's read-only and hidden attributes stay on the patched package
# (Wine keeps the hidden one in the user.DOSATTRIB attribute of the file;
# where the filesystem has no such attributes only read-only is checked).
dos_attributes() {
  python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.DOSATTRIB").decode())' "$1" \
    2>/dev/null
}
case_attributes_kept() {
  fresh_drive
  printf 'new data' >"$drive_f/game/repl/No.00000001"
  local hidden=1
  python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x2")' \
    "$drive_f/game/pc_rpkg" 2>/dev/null || hidden=0
  chmod a-w "$drive_f/game/pc_rpkg"
  host_run attributes vemtra_c_host.exe 'F:\game\pc_rpkg' 'F:\game\repl' 'F:\game\pc_rpkg.tmp' \
    'F:\game\dictionary.txt'
  expect_call attributes "$(progress_lines 4 4)" 4 || return 1
  grep -q 'new data' "$drive_f/game/pc_rpkg" || { echo "attributes: not patched"; return 1; }
  (( (0$(stat -c %a "$drive_f/game/pc_rpkg") & 0222) == 0 )) ||
    { echo "attributes: no longer read-only"; return 1; }
  if ((hidden)); then
    local now
    now="$(dos_attributes "$drive_f/game/pc_rpkg")"
    (( (${now:-0} & 2) != 0 )) || { echo "attributes: no longer hidden ($now)"; return 1; }
  fi
}

# A launcher that merges standard output and error into one pipe and reads
# it only after exit: the host's own long line after the call still fits.
case_shared_pipe() {
  fresh_drive 600
  rm -f "$host_case_dir/events.txt"
  wine vemtra_pipe_launcher.exe --shared 60000 \
    "vemtra_c_host.exe --events $(winepath -w "$host_case_dir/events.txt" 2>/dev/null) --after-line 1900 F:\\game\\pc_rpkg <null> F:\\game\\pc_rpkg.tmp F:\\game\\dictionary.txt" \
    >"$host_case_dir/shared-pipe.out" 2>"$host_case_dir/shared-pipe.err"
  local status=0
  grep -q '^vemtra-launcher: exited 0' "$host_case_dir/shared-pipe.out" "$host_case_dir/shared-pipe.err" &&
    grep -q '^vemtra-host: wrote its line' "$host_case_dir/events.txt" ||
    { echo "shared pipe: the host did not finish"; cat "$host_case_dir/shared-pipe.err"; status=1; }
  grep -aq "$(printf 'x%.0s' $(seq 1 1899))" "$host_case_dir/shared-pipe.out" ||
    { echo "shared pipe: the host's line is missing"; status=1; }
  return $status
}

host_cases() {
  rm -rf "$host_case_dir" "$drive_g"
  mkdir -p "$host_case_dir" "$drive_g"
  ln -sfn "$drive_f" "$WINEPREFIX/dosdevices/f:"
  ln -sfn "$drive_g" "$WINEPREFIX/dosdevices/g:"
  # Wine learns a drive's volume (its serial number) when its services start:
  # restart them so that they know F: and G:.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  wineserver -p 2>/dev/null || true
  (
    cd "$build" || exit 1
    failures=0
    run_check "every spelling of a root is refused, the drive untouched" case_root_spellings
    run_check "a locked replacement ends the run before anything is consumed" case_locked_replacement
    run_check "a locked dictionary ends the run before anything is consumed" case_locked_dictionary
    run_check "too long a replacement directory is called that; \\\\?\\ works" case_long_and_prefixed_dirs
    run_check "an output on another volume is refused before the rebuild" case_other_volume
    run_check "a MinGW C++ host with the shared runtime survives the DLL's exception" \
      case_shared_runtime_host
    run_check "a C host that preloaded libgcc_s_dw2-1.dll survives it too" case_preloaded_runtime
    run_check "2,000 load/unload cycles leave handles, TLS and memory flat" case_load_unload_cycles
    run_check "a launcher that reads only after exit does not hang the run" case_unread_pipe
    run_check "a GUI-subsystem host patches like the native build" case_gui_host
    run_check "device-prefixed spellings and a read-only dictionary are consumed" case_device_spelling
    run_check "links in the replacement folder: nothing outside is deleted" case_links
    run_check "names the code page cannot spell do not keep the folder" \
      case_unspellable_names_in_folder
    run_check "twin runs by process and by thread: one patches, the other refuses" case_twin_runs
    run_check "a scanner and an intermittent holder are ridden out" case_scanner_and_holder
    run_check "a package that does not open is called unreadable or too long" \
      case_package_that_does_not_open
    run_check "one pipe for both streams, read after exit: the host's line fits" case_shared_pipe
    run_check "the package keeps its read-only and hidden attributes" case_attributes_kept
    exit "$failures"
  ) || failures=$((failures + $?))
  rm -f "$WINEPREFIX/dosdevices/f:" "$WINEPREFIX/dosdevices/g:"
  rm -rf "$drive_g"
}
