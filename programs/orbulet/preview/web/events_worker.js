// One event stream for all of a browser's tabs of this panel. A browser
// opens at most six connections to one server, so a stream per tab would
// leave a sixth tab with none for its requests and a seventh unloaded; here
// every tab connects a port and every event goes to every port.

const ports = new Set();
const source = new EventSource('api/events');
for (const name of ['progress', 'range', 'range_end', 'edit', 'scene']) {
  source.addEventListener(name, (event) => {
    for (const port of ports) port.postMessage({ name, data: event.data });
  });
}

self.onconnect = (event) => {
  const port = event.ports[0];
  ports.add(port);
  port.onmessage = (message) => {
    if (message.data === 'close') ports.delete(port);
  };
  port.start();
};
