// The timeline: a scrubber over the scene's frames, play/pause at the
// scene's frame rate and the keyframes as marks. onFrame(frame, final) is
// called while scrubbing and once the scrubber is let go.

export function createTimeline(parts, scene, onFrame) {
  const { scrubber, play, marks, readout } = parts;
  const [scale, step] = scene.fps;
  const frames = scene.frames;
  const secondsOf = (frame) => (frame * step) / scale;
  let frame = 0;
  let playing = null;

  scrubber.max = String(frames - 1);
  const showFrame = () => {
    scrubber.value = String(frame);
    readout.textContent = `frame ${frame} / ${frames - 1}  (${secondsOf(frame).toFixed(3)} s)`;
  };
  scrubber.addEventListener('input', () => { frame = Number(scrubber.value); showFrame(); onFrame(frame, false); });
  scrubber.addEventListener('change', () => { frame = Number(scrubber.value); showFrame(); onFrame(frame, true); });

  // Playback follows the clock: each tick shows the frame the clock has
  // reached, so a slow render skips frames instead of slowing time.
  const stop = () => {
    if (playing === null) return;
    cancelAnimationFrame(playing);
    playing = null;
    play.innerHTML = '&#9654;';
    play.setAttribute('aria-label', 'Play');
    onFrame(frame, true);
  };
  const start = () => {
    const startFrame = frame;
    const startTime = performance.now();
    const tick = (now) => {
      const reached = startFrame + Math.floor(((now - startTime) / 1000) * (scale / step));
      const next = reached % frames;
      if (next !== frame) {
        frame = next;
        showFrame();
        onFrame(frame, 'playing');
      }
      playing = requestAnimationFrame(tick);
    };
    play.innerHTML = '&#10074;&#10074;';
    play.setAttribute('aria-label', 'Pause');
    playing = requestAnimationFrame(tick);
  };
  play.addEventListener('click', () => (playing === null ? start() : stop()));
  showFrame();

  return {
    get frame() { return frame; },
    get seconds() { return secondsOf(frame); },
    // Half a frame: keys closer than this are one key.
    tolerance: step / scale / 2,
    // keyTimes: Map seconds -> [control names]; `focused` is highlighted.
    showKeys(keyTimes, focused) {
      marks.replaceChildren();
      const duration = secondsOf(Math.max(frames - 1, 1));
      for (const [seconds, names] of keyTimes) {
        const mark = document.createElement('div');
        mark.className = 'key-mark';
        mark.classList.toggle('focused', names.includes(focused));
        mark.style.left = `${Math.min(seconds / duration, 1) * 100}%`;
        mark.title = `${seconds.toFixed(3)} s: ${names.join(', ')}`;
        mark.dataset.seconds = String(seconds);
        marks.append(mark);
      }
    },
  };
}
