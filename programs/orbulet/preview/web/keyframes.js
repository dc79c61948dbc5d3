// Scene entries over time, as scene files hold them: a plain value, or
// keyframes [[seconds, value], ...] in time order. Keys closer than half a
// frame count as the same key.

export function isKeyframed(entry) {
  return Array.isArray(entry) && entry.length > 0 && entry.every(
    (key) => Array.isArray(key) && key.length === 2 && typeof key[0] === 'number');
}

// The keys, or null for a plain value (a point [x, y] or a colour
// [a, r, g, b] holds numbers, never pairs).
export function keysOf(entry) {
  return isKeyframed(entry) ? entry : null;
}

export function keyIndexAt(keys, seconds, tolerance) {
  return keys ? keys.findIndex((key) => Math.abs(key[0] - seconds) <= tolerance) : -1;
}

// The entry after the control took `value` at `seconds`: a keyframed entry
// gets (or replaces) the key there, a plain one becomes the value.
export function withValue(entry, seconds, value, tolerance) {
  const keys = keysOf(entry);
  if (!keys) return value;
  return withKey(keys, seconds, value, tolerance);
}

export function withKey(entry, seconds, value, tolerance) {
  const keys = (keysOf(entry) ?? []).filter((key) => Math.abs(key[0] - seconds) > tolerance);
  keys.push([seconds, value]);
  keys.sort((a, b) => a[0] - b[0]);
  return keys;
}

// Without the key at `seconds`; the last key gone, the control keeps
// `value` as a plain value.
export function withoutKey(entry, seconds, value, tolerance) {
  const keys = (keysOf(entry) ?? []).filter((key) => Math.abs(key[0] - seconds) > tolerance);
  return keys.length > 0 ? keys : value;
}
