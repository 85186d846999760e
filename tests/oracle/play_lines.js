// node play_lines.js <epd file>: for each non-blank EPD line, plays the moves of its pv
// operation from its position with chess.js and prints the SAN that chess.js gives each of
// them, separated by blanks; a move chess.js cannot play ends the line with "!".
'use strict';
const fs = require('fs');
const { Chess } = require('chess.js');

const chess = new Chess();
const lines = fs.readFileSync(process.argv[2], 'latin1').split('\n').filter((l) => l.trim() !== '');
const out = lines.map((line) => {
  const fields = line.trim().split(/\s+/).slice(0, 4).join(' ');
  const pv = / pv((?: [^ ;]+)*);/.exec(line);
  const played = [];
  try {
    chess.load(fields + ' 0 1', { skipValidation: true });
    for (const move of pv ? pv[1].trim().split(/\s+/).filter((m) => m) : []) played.push(chess.move(move).san);
  } catch (e) {
    played.push('!');
  }
  return played.join(' ');
});
process.stdout.write(out.map((l) => l + '\n').join(''));
