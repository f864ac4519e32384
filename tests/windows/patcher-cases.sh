# The player's patcher under Wine on a virtual display (Xvfb), driven by
# vemtra_patcher_driver.exe through Win32: a fake Steam library (the
# registry's Steam path, libraryfolders.vdf, appmanifest, common/Game)
# holds the game; the published zip (bundle create --zip --with-patcher) is
# extracted as a player does and its patcher.exe run:
#  - English: ready, Enter patches (package, undo file, log checked); again:
#    already patched; Restore original gives the original byte for byte;
#    another game version is refused with its words, nothing changed;
#  - Chinese (code page 936, a CJK font in the prefix): the same words in
#    Chinese, a large game whose run shows progress, Cancel leaves it as it
#    was, closing during a run asks first (No goes on, Yes stops safely).
# Screenshots of the main states are taken; with VEMTRA_PATCHER_SHOTS=DIR
# they are kept there as PNG files.
# Sourced by scripts/test-windows after setup_wine; uses $build,
# $native_cli, run_check and step.

patcher_display=""
patcher_xvfb_pid=""

start_virtual_display() {
  local n
  for n in $(seq 90 120); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    patcher_xvfb_pid=$!
    sleep 1
    if kill -0 "$patcher_xvfb_pid" 2>/dev/null; then
      patcher_display=":$n"
      return 0
    fi
  done
  return 1
}

stop_virtual_display() {
  [[ -n "$patcher_xvfb_pid" ]] && kill "$patcher_xvfb_pid" 2>/dev/null
  wait "$patcher_xvfb_pid" 2>/dev/null || true
  patcher_xvfb_pid=""
}

# The driver under Wine on the display, in a language: drive LANG STEP...
drive() {
  local lang="$1"
  shift
  DISPLAY="$patcher_display" LANG="$lang" LC_ALL="$lang" \
    timeout 300 wine "$build/vemtra_patcher_driver.exe" "$(winpath "$patcher_dir/shots")" "$@"
}

# A path as Windows names it: C: for the prefix's own drive, Z: elsewhere.
winpath() {
  local p="$1" c="$WINEPREFIX/drive_c/"
  if [[ "$p" == "$c"* ]]; then
    p="${p#"$c"}"
    printf 'C:\\%s' "${p//\//\\}"
  else
    printf 'Z:%s' "${p//\//\\}"
  fi
}

patcher_fixture() {
  local dir="$patcher_dir"
  rm -rf "$dir"
  mkdir -p "$dir/shots" "$dir/Downloads/patch"
  "$native_cli" example "$dir/ex" >/dev/null || return 1
  # The Steam library: the client's own, holding the game.
  local game="$dir/Steam/steamapps/common/The Game"
  mkdir -p "$game/data"
  cp "$dir/ex/pc_rpkg" "$game/data/pc_rpkg"
  cp "$dir/ex/pc_rpkg" "$dir/original"
  printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' \
    "$(winpath "$dir/Steam" | sed 's/\\/\\\\/g')" >"$dir/Steam/steamapps/libraryfolders.vdf"
  printf '"AppState"\n{\n\t"appid"\t\t"4242"\n\t"installdir"\t\t"The Game"\n}\n' \
    >"$dir/Steam/steamapps/appmanifest_4242.acf"
  wine reg add 'HKCU\Software\Valve\Steam' /v SteamPath /d "$(winpath "$dir/Steam" | tr '\\' /)" /f \
    >/dev/null 2>&1 || return 1
  # Chinese glyphs: the UI font replaced by a CJK font of the system, and a
  # virtual desktop, so that the window has its frame on the screenshots.
  local key='HKCU\Software\Wine\Fonts\Replacements'
  wine reg add "$key" /v Tahoma /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine reg add "$key" /v 'MS Shell Dlg' /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f >/dev/null 2>&1

  "$native_cli" bundle create --title '示例汉化补丁 v1' \
    --notes $'Translation of the example game.\n示例游戏的汉化。' \
    --package-path data/pc_rpkg --steam-app 4242 --zip "$dir/published.zip" \
    --with-patcher --patcher "$build/patcher.exe" "$dir/ex/pc_rpkg" "$dir/ex/replacements" \
    "$dir/ex/dictionary.txt" 2>/dev/null || { echo "bundle create --zip failed"; return 1; }
  (cd "$dir/Downloads/patch" && unzip -q ../../published.zip) || return 1
  cp "$dir/original" "$dir/expected"
  "$native_cli" apply "$dir/published.zip" "$dir/expected" 2>/dev/null || return 1
  rm -f "$dir/expected.undo" "$dir/expected.patcher.log"
  # Another version of the game, named on the command line.
  mkdir -p "$dir/other"
  cp "$dir/original" "$dir/other/pc_rpkg" && printf 'x' >>"$dir/other/pc_rpkg"
  cp "$dir/other/pc_rpkg" "$dir/other.before"
}

patcher_english() {
  local dir="$patcher_dir" exe
  exe="$(winpath "$dir/Downloads/patch/patcher.exe")"
  local package="$dir/Steam/steamapps/common/The Game/data/pc_rpkg"
  drive C.UTF-8 "launch|$exe" 'wait|state|Ready to patch.' 'wait|package|pc_rpkg' \
    'wait|title|v1' 'wait|notes|Translation of the example game.' 'wait|plan|game files replaced' \
    'enabled|restore|0' 'shot|en-ready' 'key|enter' 'wait|result|Patched.' \
    'wait|result|Log:' 'wait|state|Already patched' 'enabled|restore|1' 'shot|en-done' \
    'close' 'exit' || return 1
  cmp "$package" "$dir/expected" || { echo "the package is not the bundle's result"; return 1; }
  [[ -f "$package.undo" ]] || { echo "no undo file"; return 1; }
  grep -q '^after:   patched with this bundle' "$package.patcher.log" || { echo "no log entry"; return 1; }

  drive C.UTF-8 "launch|$exe" 'wait|state|Already patched with this patch.' 'click|apply' \
    'wait|result|Already patched with this patch; nothing was changed.' 'click|restore' \
    'wait|result|The original game file is back.' 'wait|state|Ready to patch.' 'key|escape' 'exit' ||
    return 1
  cmp "$package" "$dir/original" || { echo "restore did not give the original back"; return 1; }
  [[ "$(grep -c '^== ' "$package.patcher.log")" == 3 ]] || { echo "the log lacks a run"; return 1; }

  drive C.UTF-8 "launch|$exe|$(winpath "$dir/other/pc_rpkg")" 'wait|state|Another version of the game' \
    'click|apply' 'wait|result|This patch is for another version of the game; nothing was changed.' \
    'wait|result|Verify the game files in Steam' 'shot|en-refused' 'close' 'exit' || return 1
  cmp "$dir/other/pc_rpkg" "$dir/other.before" || { echo "the refused package changed"; return 1; }
  [[ ! -e "$dir/other/pc_rpkg.undo" ]] || { echo "a refused run wrote an undo file"; return 1; }
}

patcher_chinese() {
  local dir="$patcher_dir" exe
  exe="$(winpath "$dir/Downloads/patch/patcher.exe")"
  local package="$dir/Steam/steamapps/common/The Game/data/pc_rpkg"
  drive zh_CN.UTF-8 "launch|$exe" 'wait|state|可以安装补丁。' 'wait|apply|应用补丁' 'shot|zh-ready' \
    'key|enter' 'wait|result|补丁已安装。' 'shot|zh-done' 'close' 'exit' || return 1
  cmp "$package" "$dir/expected" || { echo "the package is not the bundle's result"; return 1; }
  drive zh_CN.UTF-8 "launch|$exe|$(winpath "$dir/other/pc_rpkg")" 'wait|state|游戏版本不同' 'click|apply' \
    'wait|result|此补丁适用于其他版本的游戏' 'shot|zh-refused' 'close' 'exit' || return 1
  cmp "$dir/other/pc_rpkg" "$dir/other.before" || return 1

  # A large game (a 768 MiB sub-file), so that a run lasts: progress,
  # Cancel, and closing during the run.
  local big="$dir/big"
  mkdir -p "$big/repl" "$big/game 大"
  truncate -s 768M "$big/repl/No.00000005"
  cp "$dir/original" "$big/game 大/pc_rpkg"
  "$native_cli" patch "$big/game 大/pc_rpkg" "$big/repl" - 2>/dev/null || return 1
  rm -rf "$big/repl"
  "$native_cli" bundle create --zip "$big/big.zip" "$big/game 大/pc_rpkg" "$dir/ex/replacements" \
    "$dir/ex/dictionary.txt" 2>/dev/null || return 1
  cmp -s "$big/game 大/pc_rpkg" "$dir/original" && return 1
  local hash
  hash="$(cksum <"$big/game 大/pc_rpkg")"
  local args="launch|$exe|$(winpath "$big/big.zip")|$(winpath "$big/game 大/pc_rpkg")"
  drive zh_CN.UTF-8 "$args" 'wait|state|可以安装补丁。' 'click|apply' 'wait|progresstext|正在安装补丁' \
    'shot|zh-running' 'click|cancel' 'wait|result|已取消。游戏文件保持原样。' \
    'click|apply' 'wait|progresstext|正在安装补丁' 'close' 'answer|yes' 'exit' || return 1
  [[ "$(cksum <"$big/game 大/pc_rpkg")" == "$hash" ]] || { echo "Cancel changed the package"; return 1; }
  [[ "$(ls "$big/game 大")" == $'pc_rpkg\npc_rpkg.patcher.log' ]] ||
    { echo "left beside the package:"; ls "$big/game 大"; return 1; }
  drive zh_CN.UTF-8 "$args" 'wait|state|可以安装补丁。' 'click|apply' 'wait|progresstext|正在' 'close' \
    'answer|no' 'wait|result|补丁已安装。' 'close' 'exit' || return 1
  "$native_cli" apply "$big/big.zip" "$big/game 大/pc_rpkg" 2>&1 | grep -q "already patched" ||
    { echo "the run that went on did not patch"; return 1; }
  rm -rf "$big"
}

keep_screenshots() {
  [[ -n "${VEMTRA_PATCHER_SHOTS:-}" ]] || return 0
  mkdir -p "$VEMTRA_PATCHER_SHOTS"
  local shot
  for shot in "$patcher_dir"/shots/*.bmp; do
    convert "$shot" "$VEMTRA_PATCHER_SHOTS/patcher-$(basename "${shot%.bmp}").png" || return 1
  done
}

restart_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  wineserver -p 2>/dev/null || true
}

patcher_cases() {
  # In the prefix's C: drive, so that the window shows the paths a player's
  # machine has.
  patcher_dir="$WINEPREFIX/drive_c/Players"
  if ! command -v Xvfb >/dev/null; then
    echo "FAILED: the patcher cases need Xvfb (Debian package xvfb)"
    failures=$((failures + 1))
    return
  fi
  start_virtual_display || { echo "FAILED: no virtual display"; failures=$((failures + 1)); return; }
  # A Wine desktop started without the display would hold the windows: a
  # new server (persistent, as setup_wine keeps it) for these runs.
  restart_wineserver
  run_check "patcher fixture: a fake Steam library, the published zip extracted" patcher_fixture
  run_check "patcher.exe in English: Enter patches, again already patched, restore, refusal" \
    patcher_english
  run_check "patcher.exe in Chinese: the same words, progress, Cancel, closing during a run" \
    patcher_chinese
  run_check "screenshots of the patcher" keep_screenshots
  wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
  # The desktop bound to the display goes with its server; the runs after
  # these get a persistent one again.
  restart_wineserver
  stop_virtual_display
  rm -rf "$patcher_dir"
}
