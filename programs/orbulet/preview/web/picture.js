// The rendered picture and, over it, a handle for each point control that
// can be dragged on the picture itself. Handles work in full-resolution
// layer pixels whatever size the picture is shown at, drafts included.

export function createPicture(image, overlay, layer) {
  const handles = new Map();
  const toLayer = (event) => {
    const box = image.getBoundingClientRect();
    return [
      Math.round(((event.clientX - box.left) / box.width) * layer.width * 10) / 10,
      Math.round(((event.clientY - box.top) / box.height) * layer.height * 10) / 10,
    ];
  };
  const place = (handle, point) => {
    handle.style.left = `${(point[0] / layer.width) * 100}%`;
    handle.style.top = `${(point[1] / layer.height) * 100}%`;
  };

  return {
    // A point control's handle; onMove(point, final) while dragging.
    addHandle(name, onMove) {
      const handle = document.createElement('div');
      handle.className = 'point-handle';
      handle.dataset.point = name;
      handle.append(Object.assign(document.createElement('span'), { textContent: name }));
      // The drag follows the pointer over the whole window: the overlay lets
      // pointer events through to the picture, which would end a pointer
      // capture on the handle.
      handle.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        const move = (moveEvent) => onMove(toLayer(moveEvent), false);
        const up = (upEvent) => {
          window.removeEventListener('pointermove', move);
          window.removeEventListener('pointerup', up);
          onMove(toLayer(upEvent), true);
        };
        window.addEventListener('pointermove', move);
        window.addEventListener('pointerup', up);
      });
      overlay.append(handle);
      handles.set(name, handle);
    },
    showPoint(name, point) {
      const handle = handles.get(name);
      if (handle) place(handle, point);
    },
    setPointDisabled(name, disabled) {
      handles.get(name)?.classList.toggle('disabled', disabled);
    },
    // Shows a rendered PNG at the layer's size, so that drafts fill the
    // same space as full frames.
    show(blob, details) {
      const previous = image.src;
      image.style.width = `${layer.width}px`;
      image.src = URL.createObjectURL(blob);
      Object.assign(image.dataset, details);
      if (previous.startsWith('blob:')) URL.revokeObjectURL(previous);
      return new Promise((resolve) => { image.onload = resolve; });
    },
  };
}
