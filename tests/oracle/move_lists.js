// node move_lists.js <epd file>: prints, for each non-blank EPD line of the file, the sorted
// SAN texts of the legal moves of its position as chess.js writes them, separated by
// blanks ("!" for a position chess.js refuses). The lines are shared out among threads.
'use strict';
const fs = require('fs');
const os = require('os');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');
const { Chess } = require('chess.js');

function moveLists(lines) {
  const chess = new Chess();
  return lines.map((line) => {
    const fen = line.trim().split(/\s+/).slice(0, 4).join(' ') + ' 0 1';
    try {
      chess.load(fen, { skipValidation: true });
      return chess.moves().sort().join(' ');
    } catch (e) {
      return '!';
    }
  });
}

if (isMainThread) {
  const lines = fs.readFileSync(process.argv[2], 'latin1').split('\n').filter((l) => l.trim() !== '');
  const threads = Math.max(1, Math.min(8, os.cpus().length));
  const size = Math.ceil(lines.length / threads);
  const parts = [];
  for (let i = 0; i < threads; i++) {
    const slice = lines.slice(i * size, (i + 1) * size);
    parts.push(
      new Promise((resolve, reject) => {
        const worker = new Worker(__filename, { workerData: slice });
        worker.on('message', resolve);
        worker.on('error', reject);
      }),
    );
  }
  Promise.all(parts).then((results) => {
    process.stdout.write(results.flat().map((l) => l + '\n').join(''));
  });
} else {
  parentPort.postMessage(moveLists(workerData));
}
