#!/usr/bin/env bash
# Fails on an include that points up a layer, and on GTK, GLib or WebKit above the engine: the
# system code keeps to Windows' names so that it still builds for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."

# Layers, bottom to top, as docs/architecture.md draws them; the engine's public header is what
# the layers above may include of it, as it names no WebKit type.
layers='
platform/com/ 1
platform/win/ 2
platform/afx/ 3
engine/EngineRegistration.h 4
engine/ 4
res/ 5
app/VersionString. 6
app/DisplayZoom. 6
host/ 7
bookmarks/ 8
popup/ 9
mainwnd/ 10
app/ 11
'
readonly engine_rank=4 engine_public=engine/EngineRegistration.h

toolkit_include='^\s*#\s*include\s*<(gtk|gdk|gdkx|glib|gio|gobject|webkit2|webkit|jsc|JavaScriptCore|libsoup|pango|cairo|atk)\b'
toolkit_name='\b((Gtk|Gdk|WebKit|Pango|Atk|JSC)[A-Z]\w*|G(Object|Error|MainLoop|MainContext|Source|Variant|Bytes|Cancellable|DBus\w*)\b|(gtk|gdk|webkit|pango|atk|jsc|g)_[a-z]\w*\s*\(|G_[A-Z][A-Z_]+\b|g(boolean|pointer|constpointer|char|int|uint|size|ssize|int64|uint64)\b)'

mapfile -t files < <(find app mainwnd popup bookmarks host res engine platform \
    \( -name '*.h' -o -name '*.cpp' \) | sort)
above_engine=()
for file in "${files[@]}"; do
    case "$file" in app/* | mainwnd/* | popup/* | bookmarks/* | host/* | res/*) above_engine+=("$file") ;; esac
done

faults=$(
    {
        # Comments may name the toolkit; code may not.
        for file in "${above_engine[@]}" "$engine_public"; do
            sed -e 's|//.*$||' "$file" | grep -nE "$toolkit_include" | sed "s|^|$file:|" |
                sed -E 's|^([^:]+:[0-9]+):.*|\1: includes the toolkit above the engine|' || true
            sed -e 's|//.*$||' "$file" | grep -noP "$toolkit_name" | sed "s|^|$file:|" |
                sed -E 's|^([^:]+:[0-9]+):(.*)|\1: names the toolkit above the engine: \2|' || true
        done
        grep -HnE '^\s*#\s*include\s*"' "${files[@]}" |
            awk -v layers="$layers" -v engine_rank="$engine_rank" -v engine_public="$engine_public" '
                BEGIN {
                    n = split(layers, rows, "\n")
                    for (i = 1; i <= n; i++) if (split(rows[i], f, " ") == 2) { prefix[++k] = f[1]; rank[k] = f[2] }
                }
                function layer(path,   i) {
                    for (i = 1; i <= k; i++) if (index(path, prefix[i]) == 1) return rank[i]
                    return 0
                }
                {
                    split($0, parts, ":"); file = parts[1]; line = parts[2]
                    match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
                    own = layer(file); theirs = layer(target)
                    if (theirs > own)
                        print file ":" line ": includes " target ", a layer above its own"
                    else if (theirs == engine_rank && own > engine_rank && target != engine_public)
                        print file ":" line ": includes " target ", inside the engine"
                }'
    } | sort -u
)

if [[ -n "$faults" ]]; then
    echo "$faults" >&2
    echo "layer check: $(wc -l <<<"$faults") fault(s)" >&2
    exit 1
fi
echo "layer check: ${#files[@]} files keep to their layers"
