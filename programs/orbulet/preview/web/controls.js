// The effect's controls, built from the parameter definitions the module
// registered (see the server's /api/controls). Each control reports edits as
// scene values: `onEdit(control, value, final)`, final once a drag ends or a
// typed value is entered; `onKey(control)` toggles a keyframe at the current
// time.

import { createDial } from './dial.js';

const element = (tag, props = {}, ...children) => {
  const node = Object.assign(document.createElement(tag), props);
  node.append(...children);
  return node;
};

// A value arriving from the server never overwrites a field the user is
// typing in or a slider being dragged.
function showIn(input, text) {
  if (document.activeElement !== input) input.value = text;
}

// Sliders show percent-displayed values times 100, with the slider's
// precision; the scene keeps the module's own units.
function sliderUnits(control) {
  const scale = control.percent ? 100 : 1;
  const step = 10 ** -control.precision;
  return {
    toShown: (value) => Number((value * scale).toFixed(control.precision)),
    fromShown: (shown) => shown / scale,
    step,
  };
}

function twirl(control, summaryText, body) {
  const details = element('details', { className: 'twirl', open: !control.collapsed },
    element('summary', { textContent: summaryText }), body);
  return details;
}

function sliderEditor(control, emit) {
  const units = sliderUnits(control);
  const number = element('input', {
    type: 'number', step: String(units.step),
    min: String(units.toShown(control.valid[0])), max: String(units.toShown(control.valid[1])),
  });
  const range = element('input', {
    type: 'range', step: String(units.step),
    min: String(units.toShown(control.slider[0])), max: String(units.toShown(control.slider[1])),
  });
  range.setAttribute('aria-label', control.name);
  const editor = element('div', { className: 'editor' }, number,
    element('span', { className: 'unit', textContent: control.percent ? '%' : '' }),
    twirl(control, '', range));
  range.addEventListener('input', () => emit(units.fromShown(Number(range.value)), false));
  range.addEventListener('change', () => emit(units.fromShown(Number(range.value)), true));
  number.addEventListener('change', () => {
    if (number.value !== '') emit(units.fromShown(Number(number.value)), true);
  });
  return {
    editor,
    inputs: [number, range],
    show(value) {
      showIn(number, String(units.toShown(value)));
      showIn(range, String(units.toShown(value)));
    },
  };
}

function angleEditor(control, emit) {
  const number = element('input', { type: 'number', step: '0.1' });
  const dial = createDial((degrees) => emit(degrees, false), (degrees) => emit(degrees, true));
  number.addEventListener('change', () => {
    if (number.value !== '') emit(Number(number.value), true);
  });
  return {
    editor: element('div', { className: 'editor' }, number,
      element('span', { className: 'unit', textContent: '°' }), twirl(control, '', dial.element)),
    inputs: [number],
    dial: dial.element,
    show(value) {
      showIn(number, String(value));
      dial.show(value);
    },
  };
}

function colorEditor(control, emit) {
  const picker = element('input', { type: 'color' });
  picker.setAttribute('aria-label', control.name);
  picker.addEventListener('input', () => emit(picker.value.toUpperCase(), false));
  picker.addEventListener('change', () => emit(picker.value.toUpperCase(), true));
  return {
    editor: element('div', { className: 'editor' }, picker),
    inputs: [picker],
    show(value) { showIn(picker, value.toLowerCase()); },
  };
}

function pointEditor(control, emit) {
  const x = element('input', { type: 'number', step: '0.1' });
  const y = element('input', { type: 'number', step: '0.1' });
  const send = () => emit([Number(x.value), Number(y.value)], true);
  x.addEventListener('change', send);
  y.addEventListener('change', send);
  return {
    editor: element('div', { className: 'editor' }, x, y),
    inputs: [x, y],
    show(value) {
      showIn(x, String(Math.round(value[0] * 10) / 10));
      showIn(y, String(Math.round(value[1] * 10) / 10));
    },
  };
}

// Separators ("(-" in the module's list) are lines that cannot be picked;
// every entry keeps its number, so the numbers match the module's.
function popupEditor(control, emit) {
  const select = element('select');
  select.setAttribute('aria-label', control.name);
  control.choices.forEach((choice, i) => {
    select.append(choice === null
      ? element('option', { disabled: true, value: String(i + 1), textContent: '──────────' })
      : element('option', { value: String(i + 1), textContent: choice }));
  });
  select.addEventListener('change', () => emit(control.choices[Number(select.value) - 1], true));
  return {
    editor: element('div', { className: 'editor' }, select),
    inputs: [select],
    show(value) { showIn(select, String(value)); },
  };
}

const editors = { slider: sliderEditor, angle: angleEditor, color: colorEditor,
                  point: pointEditor, popup: popupEditor };

// Returns {rows: Map name -> row, show(values), setStates(states)}, where a
// row is {control, element, stopwatch, show, setDisabled, disabled}.
export function buildControls(container, controls, { onEdit, onKey }) {
  container.replaceChildren();
  const rows = new Map();
  const parents = [container];
  for (const control of controls) {
    if (control.kind === 'group') {
      const body = element('div', { className: 'group-body' });
      const group = element('details', { className: 'group', open: !control.collapsed },
        element('summary', { textContent: control.name }), body);
      group.dataset.group = control.name;
      parents.at(-1).append(group);
      parents.push(body);
      continue;
    }
    if (control.kind === 'group_end') {
      if (parents.length > 1) parents.pop();
      continue;
    }
    const make = editors[control.kind];
    if (!make) continue;  // kinds this module does not register
    const stopwatch = element('button', {
      type: 'button', className: 'stopwatch', disabled: control.cannot_vary,
      title: control.cannot_vary ? 'cannot vary over time' : 'Set or remove a keyframe here',
    });
    stopwatch.setAttribute('aria-label', `Keyframe ${control.name}`);
    const row = { control, disabled: false };
    const editor = make(control, (value, final) => {
      if (!row.disabled) onEdit(control, value, final);
    });
    stopwatch.addEventListener('click', () => onKey(control));
    row.element = element('div', { className: 'control' }, stopwatch,
      element('span', { className: 'name', textContent: control.name, title: control.name }),
      editor.editor);
    row.element.dataset.control = control.name;
    row.stopwatch = stopwatch;
    row.show = editor.show;
    row.setDisabled = (disabled) => {
      row.disabled = disabled;
      row.element.classList.toggle('disabled', disabled);
      row.element.dataset.disabled = String(disabled);
      for (const input of editor.inputs) input.disabled = disabled;
      editor.dial?.classList.toggle('disabled', disabled);
    };
    parents.at(-1).append(row.element);
    rows.set(control.name, row);
  }
  return {
    rows,
    show(values) {
      for (const [name, value] of Object.entries(values)) rows.get(name)?.show(value);
    },
    setStates(states) {
      for (const row of rows.values()) row.setDisabled(states[row.control.index]?.disabled ?? false);
    },
  };
}
