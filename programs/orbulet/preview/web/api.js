// The server's API, relative to the page's own address (which carries the
// access token). Every failure becomes an Error with the server's reason.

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
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await answer(response)).json();
}

export const api = {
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

  // Calls handlers[name](data) for each server-sent event.
  events(handlers) {
    const source = new EventSource('api/events');
    for (const [name, handler] of Object.entries(handlers)) {
      source.addEventListener(name, (event) => handler(JSON.parse(event.data)));
    }
    return source;
  },
};
