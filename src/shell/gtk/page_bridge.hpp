#pragma once

namespace vellacor::shell {

// The script the shell runs in every page before the page's own scripts. It gives the page
// `window.__VELLACOR__`, whose presence tells the page it runs inside the desktop shell:
// `invoke(command, args, bytes?)` posts the call to the command channel and resolves with
// the JSON answer (or a Uint8Array for a command that answers bytes) or rejects with the
// command's sentence; a large answer it reads, and large bytes it sends, through the web
// process extension (large_answer_protocol.hpp); `listen(event, handler)`, once the window's
// permissions allow it, resolves with a function that stops listening. The shell delivers events
// through
// `__vellacorDispatch`.
inline constexpr const char* kPageBridgeScript = R"js((() => {
  if (window.__VELLACOR__) return;
  const listeners = new Map();
  const channel = "ipc://localhost/";
  // Present in the program's own main frame: reads a large answer in one piece.
  const readLarge = typeof window.__vellacorLargeAnswer === "function"
    ? window.__vellacorLargeAnswer : undefined;
  const sendLarge = typeof window.__vellacorLargeBody === "function"
    ? window.__vellacorLargeBody : undefined;
  // Bytes above this go ahead of the call as a memory file; smaller ones ride in the body.
  const largeBody = 64 * 1024;
  async function invoke(command, args = {}, bytes) {
    let url = channel + encodeURIComponent(command);
    let body;
    const query = [];
    if (bytes === undefined) {
      body = JSON.stringify(args ?? {});
    } else {
      query.push("args=" + encodeURIComponent(JSON.stringify(args ?? {})));
      body = bytes;
      if (sendLarge && bytes.byteLength > largeBody) {
        // When the hand-over fails, the bytes are posted as they are.
        const id = await sendLarge(bytes).catch(() => "");
        if (id) {
          query.push("body=" + encodeURIComponent(id));
          body = undefined;
        }
      }
    }
    if (readLarge) query.push("large=1");
    if (query.length) url += "?" + query.join("&");
    let response;
    try {
      response = await fetch(url, { method: "POST", body });
    } catch (error) {
      throw "Command " + command + " could not reach Vellacor.";
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/vnd.vellacor.large-answer")) {
      const large = await response.json();
      const buffer = await readLarge(large.id);
      if (large.type.startsWith("application/octet-stream")) return new Uint8Array(buffer);
      return JSON.parse(new TextDecoder().decode(buffer));
    }
    if (type.startsWith("application/octet-stream")) {
      return new Uint8Array(await response.arrayBuffer());
    }
    return response.json();
  }
  async function listen(event, handler) {
    await invoke("event_listen", { event });
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = (payload) => handler({ event, payload });
    listeners.get(event).add(entry);
    return () => {
      if (listeners.get(event)?.delete(entry)) {
        invoke("event_unlisten", { event }).catch(() => {});
      }
    };
  }
  Object.defineProperty(window, "__vellacorDispatch", {
    value: (event, payload) => {
      for (const entry of [...(listeners.get(event) ?? [])]) {
        try { entry(payload); } catch (error) { console.error(error); }
      }
    },
  });
  Object.defineProperty(window, "__VELLACOR__", {
    value: Object.freeze({ invoke, listen }),
  });
})();)js";

}  // namespace vellacor::shell
