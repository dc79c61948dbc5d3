// An angle dial: the hand points at the angle (0 degrees up, clockwise, as
// compositing hosts draw it); dragging turns it and reports whole turns too,
// so that an angle of 400 degrees stays 400 and not 40.

const NS = 'http://www.w3.org/2000/svg';

export function createDial(onTurn, onRelease) {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '-20 -20 40 40');
  svg.classList.add('dial');
  const face = document.createElementNS(NS, 'circle');
  face.setAttribute('r', '18');
  const hand = document.createElementNS(NS, 'line');
  hand.setAttribute('x1', '0');
  hand.setAttribute('y1', '0');
  svg.append(face, hand);

  let degrees = 0;
  const show = (value) => {
    degrees = value;
    const radians = (value * Math.PI) / 180;
    hand.setAttribute('x2', String(16 * Math.sin(radians)));
    hand.setAttribute('y2', String(-16 * Math.cos(radians)));
  };
  const pointerAngle = (event) => {
    const box = svg.getBoundingClientRect();
    const x = event.clientX - (box.left + box.width / 2);
    const y = event.clientY - (box.top + box.height / 2);
    return (Math.atan2(x, -y) * 180) / Math.PI;
  };
  svg.addEventListener('pointerdown', (event) => {
    if (svg.classList.contains('disabled')) return;
    event.preventDefault();
    let last = pointerAngle(event);
    const move = (moveEvent) => {
      const now = pointerAngle(moveEvent);
      let delta = now - last;
      if (delta > 180) delta -= 360;
      if (delta < -180) delta += 360;
      last = now;
      show(Math.round((degrees + delta) * 10) / 10);
      onTurn(degrees);
    };
    // Followed over the whole window, so that the hand keeps turning when
    // the pointer leaves the small dial.
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      onRelease(degrees);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  });
  return { element: svg, show };
}
