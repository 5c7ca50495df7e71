// SPDX-License-Identifier: MIT
// The page: an XBM file is drawn and offered as PNG and PBM, a PNG becomes
// XBM text. Reading and writing XBM is the xbmflt package's (the module
// in WebAssembly); the page only moves pixels and files around.
import { rasterToImageData, rasterToPbm, displayScale } from './bitmap.js';
import { decodePng, isPng } from './png.js';

const $ = (id) => document.getElementById(id);
const status = $('status');

function showError(error, file) {
  const where = file ? `${file}: ` : '';
  // XbmError carries the module's status name and code, as xbmtool prints them.
  const detail = error && error.status !== undefined ? ` (${error.status}, ${error.code})` : '';
  $('error').textContent = `${where}${error && error.message ? error.message : error}${detail}`;
  $('error').hidden = false;
}

function clearError() {
  $('error').hidden = true;
  $('error').textContent = '';
}

let xbm;
try {
  xbm = await import('xbmflt');
} catch (error) {
  status.textContent = 'The xbmflt package did not load.';
  showError(`the xbmflt package did not load: ${error.message} (scripts/build-web.sh puts it in hosts/web/vendor/xbmflt/)`);
  throw error;
}

// Object URLs of the current downloads, released when replaced.
const urls = new Map();
function offer(link, blob, fileName) {
  if (urls.has(link)) URL.revokeObjectURL(urls.get(link));
  const url = URL.createObjectURL(blob);
  urls.set(link, url);
  link.href = url;
  link.download = fileName;
}

function draw(canvas, image) {
  canvas.width = image.width;
  canvas.height = image.height;
  canvas.getContext('2d').putImageData(rasterToImageData(image), 0, 0);
  const scale = displayScale(image.width, image.height);
  canvas.style.width = `${image.width * scale}px`;
  canvas.style.height = `${image.height * scale}px`;
}

function stem(fileName) {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

function withdraw(...ids) {
  for (const id of ids) {
    const link = $(id);
    if (urls.has(link)) URL.revokeObjectURL(urls.get(link));
    urls.delete(link);
    link.removeAttribute('href');
  }
}

// Counts the files opened, so that a PNG made for an earlier one is dropped.
let opened = 0;

function showXbm(bytes, fileName) {
  const facts = xbm.info(bytes);
  const image = xbm.decode(bytes);
  const current = ++opened;
  $('text-view').hidden = true;
  $('picture-name').textContent = fileName;
  $('size').textContent =
    `${facts.width} × ${facts.height} pixels, ${facts.elementBits}-bit elements`;
  draw($('picture'), image);
  $('picture-view').hidden = false;
  const base = stem(fileName);
  offer($('download-pbm'), new Blob([rasterToPbm(image)], { type: 'image/x-portable-bitmap' }), `${base}.pbm`);
  withdraw('download-png');
  $('picture').toBlob((blob) => {
    if (blob && current === opened) offer($('download-png'), blob, `${base}.png`);
  }, 'image/png');
}

// The PNG being converted, kept so that a change of options converts again.
let source = null;

// The hot spot, as xbmtool's --hot-spot X,Y: none while it is off or a
// field is empty. Whether it lies in the image is the package's to say.
function hotSpot() {
  if (!$('hot-spot').checked || $('hot-x').value === '' || $('hot-y').value === '') return undefined;
  return { x: Number($('hot-x').value), y: Number($('hot-y').value) };
}

// The options encode takes.
function encodeOptions() {
  return { name: $('name').value || 'image', invert: $('invert').checked, hotSpot: hotSpot() };
}

// The hot spot's fields are open while it is on.
function showHotSpotFields() {
  $('hot-x').disabled = $('hot-y').disabled = !$('hot-spot').checked;
}

// A whole percent of white, as xbmtool's --threshold takes; 50 is its
// mid-grey.
function thresholdPercent() {
  return Number($('threshold').value);
}

async function convert() {
  if (!source) return;
  const current = source;
  clearError();
  try {
    const image = await decodePng(current.bytes, { threshold: thresholdPercent() });
    if (source !== current) return;
    const text = xbm.encode(image, encodeOptions());
    $('xbm-text').value = new TextDecoder().decode(text);
    // The preview is what the text holds, read back by the module.
    draw($('preview'), xbm.decode(text));
    offer($('download-xbm'), new Blob([text], { type: 'image/x-xbitmap' }), `${encodeOptions().name}.xbm`);
    $('text-view').dataset.state = 'done';
  } catch (error) {
    $('xbm-text').value = '';
    withdraw('download-xbm');
    $('text-view').dataset.state = 'failed';
    showError(error, current.fileName);
  }
}

function showPng(bytes, fileName) {
  $('picture-view').hidden = true;
  $('text-source').textContent = fileName;
  $('name').value = stem(fileName);
  source = { bytes, fileName };
  ++opened;
  $('text-view').hidden = false;
  return convert();
}

async function open(file) {
  clearError();
  const bytes = new Uint8Array(await file.arrayBuffer());
  try {
    if (isPng(bytes)) await showPng(bytes, file.name);
    else showXbm(bytes, file.name);
  } catch (error) {
    // Nothing of an earlier file stays beside the error.
    $('picture-view').hidden = true;
    $('text-view').hidden = true;
    source = null;
    withdraw('download-png', 'download-pbm', 'download-xbm');
    showError(error, file.name);
  }
  document.body.dataset.opened = file.name;
}

$('file').addEventListener('change', () => {
  const [file] = $('file').files;
  // Cleared, so that picking the same file again, changed, opens it again.
  $('file').value = '';
  if (file) open(file);
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  $('drop').classList.add('over');
});
document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  $('drop').classList.remove('over');
  const [file] = event.dataTransfer.files;
  if (file) open(file);
});

$('options').addEventListener('input', () => {
  $('threshold-value').textContent = `${$('threshold').value}%`;
  showHotSpotFields();
  convert();
});
$('options').addEventListener('submit', (event) => event.preventDefault());
$('copy').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText($('xbm-text').value);
    $('copy').textContent = 'Copied';
  } catch {
    // Without clipboard permission the text is left selected to copy by hand.
    $('xbm-text').select();
  }
  setTimeout(() => { $('copy').textContent = 'Copy'; }, 1500);
});

// A reload may bring back the slider's and the hot spot's last values.
$('threshold-value').textContent = `${$('threshold').value}%`;
showHotSpotFields();
status.textContent = 'Ready.';
// Offline use: the service worker keeps the page and the package.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').then(
    () => navigator.serviceWorker.ready,
  ).then(() => {
    status.textContent = 'Ready, also offline.';
    document.body.dataset.offline = 'ready';
  }, (error) => {
    status.textContent = `Ready (offline use unavailable: ${error.message}).`;
  });
}
document.body.dataset.ready = 'true';
