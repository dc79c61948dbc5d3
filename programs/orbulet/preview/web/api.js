// The server's API, relative to the page's own address (which carries the
// access token). Every failure becomes an Error with the server's reason.

// This tab's name on the edits it sends, so that the other tabs follow them
// and this one does not apply its own twice.
const tab = Math.random().toString(36).slice(2, 14);

async function answer(response) {
  if (response.ok) return response;
  let reason = `${response.status} ${response.statusText}`;
  try {
    reason = (await response.json()).error ?? reason;
  } catch { /* not JSON: keep the status line */ }
  const error = new Error(reason);
  error.status = response.status;
  throw error;
}

async function sendJson(method, path, body) {
  const response = await fetch(path, {
    method,
    headers: { 'Content-Type': 'application/json', 'X-Panel-Tab': tab },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await answer(response)).json();
}

export const api = {
  tab,
  controls: () => fetch('api/controls').then(answer).then((r) => r.json()),
  values: (seconds) => fetch(`api/values?seconds=${seconds}`).then(answer).then((r) => r.json()),
  setParam: (name, entry, seconds) => sendJson('POST', 'api/param', { name, entry, seconds }),
  replaceScene: (document) => sendJson('PUT', 'api/scene', { document }),
  save: () => sendJson('POST', 'api/save', {}),
  startRange: (first, last) => sendJson('POST', 'api/range', { first, last }),
  cancelRange: () => sendJson('DELETE', 'api/range'),

  // The frame as a PNG blob, or null when a newer request superseded it.
  async render(frame, draft, path) {
    const response = await fetch('api/render', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ frame, draft, path }),
    });
    if (response.status === 409) return null;
    await answer(response);
    return {
      blob: await response.blob(),
      milliseconds: Number(response.headers.get('X-Render-Milliseconds')),
      size: response.headers.get('X-Picture-Size'),
    };
  },

  // Calls handlers[name](data) for each server-sent event, through the
  // stream all of this browser's tabs share where the browser has shared
  // workers.
  events(handlers) {
    const dispatch = (name, data) => handlers[name]?.(JSON.parse(data));
    if (typeof SharedWorker === 'function') {
      const worker = new SharedWorker('events_worker.js');
      worker.port.onmessage = (message) => dispatch(message.data.name, message.data.data);
      worker.port.start();
      addEventListener('pagehide', () => worker.port.postMessage('close'));
      return;
    }
    const source = new EventSource('api/events');
    for (const name of Object.keys(handlers)) {
      source.addEventListener(name, (event) => dispatch(name, event.data));
    }
  },
};
