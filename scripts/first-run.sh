#!/usr/bin/env bash
# First run of the program: when the media index holds no songs or videos,
# index the user's XDG music and videos folders; when those give nothing
# either, make a small sample library (two albums of tagged tones, a video, a
# .pls playlist) in the user's data folder with the suites' media generator
# (ulvo-media) and index it.
# Does nothing on a store that already has media. Never fails the caller:
# the program runs (and reports) whatever happens here.
# Usage: first-run.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: first-run.sh BUILD_DIR}
index="$build/tools/ulvo-index/ulvo-index"
media="$build/tests/support/media/ulvo-media"

count() { "$index" --count 2>/dev/null || echo -1; }

n=$(count)
if [ "$n" -lt 0 ]; then
    echo "first-run: the media index cannot be opened; starting without it" >&2
    exit 0
fi
[ "$n" -gt 0 ] && exit 0

echo "first-run: the media index is empty; indexing your music and videos folders"
"$index" || true
[ "$(count)" -gt 0 ] && exit 0

sample="${XDG_DATA_HOME:-$HOME/.local/share}/ulvo/sample"
echo "first-run: nothing to index there; making a sample library in $sample"
mkdir -p "$sample/Ulvo Samples - Sample Album One" "$sample/Test Tones - Sample Album Two"

# tone FILE TITLE ARTIST ALBUM TRACK FREQ SECONDS
tone() {
    [ -s "$1" ] && return 0
    "$media" audio "$1" --title "$2" --artist "$3" --album "$4" --track "$5" \
        --frequency "$6" --seconds "$7"
}

one="$sample/Ulvo Samples - Sample Album One"
two="$sample/Test Tones - Sample Album Two"
tone "$one/01 A440.ogg" "A440" "Ulvo Samples" "Sample Album One" 1 440 8
tone "$one/02 E660.ogg" "E660" "Ulvo Samples" "Sample Album One" 2 660 6
tone "$one/03 Low C.ogg" "Low C" "Ulvo Samples" "Sample Album One" 3 262 10
tone "$two/01 Sweep.mp3" "Sweep" "Test Tones" "Sample Album Two" 1 880 5
tone "$two/02 Hum.flac" "Hum" "Test Tones" "Sample Album Two" 2 110 7
if [ ! -s "$sample/Test pattern.webm" ]; then
    "$media" video "$sample/Test pattern.webm" --seconds 10 --silent
fi
cat > "$sample/Sample mix.pls" <<PLS
[playlist]
NumberOfEntries=3
File1=$one/02 E660.ogg
Title1=E660
File2=$two/01 Sweep.mp3
Title2=Sweep
File3=$one/01 A440.ogg
Title3=A440
Version=2
PLS
"$index" "$sample" || true
exit 0
