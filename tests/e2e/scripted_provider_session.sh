# Sourced by a desktop test before desktop_cloud_session.sh: compiles the backend and starts
# the scripted AI and speech provider (ended with the session) on the replies in
# "$work/replies.json"; what it receives is written to "$work/requests.json". Sets provider
# (its base address) and backend_compiled.
start_scripted_provider() {
  (cd "$root" && node_modules/.bin/tsc -p backend/tsconfig.json)
  backend_compiled=1
  node "$here/scripted_provider.mjs" "$work/replies.json" "$work/requests.json" \
    >"$work/provider.json" 2>"$work/provider.log" &
  session_pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/provider.json" ]] && break; sleep 0.1; done
  [[ -s "$work/provider.json" ]] || fail "the scripted provider did not start: $(cat "$work/provider.log")"
  provider=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["baseUrl"])' "$work/provider.json")
}
