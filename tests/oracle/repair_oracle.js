// node repair_oracle.js <epd file> <output folder>
// Writes into the folder:
// - expected.txt: per record, the bm moves and then the pv moves, each as chess.js writes
//   them when it reads the token (bm from the record's position, pv move after move up to
//   the first token it cannot read; that token and the rest stay as written), the two lists
//   separated by a tab and their moves by blanks;
// - one copy of the file per written variant, <variant>.epd, with every pv move that
//   chess.js reads rewritten in that variant and everything else as it was;
// - kept.txt: per variant, the moves left in SAN because the variant would name another move.
'use strict';
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');

const [, , inputName, outputFolder] = process.argv;

function fenOf(line) {
  return line.trim().split(/\s+/).slice(0, 4).join(' ') + ' 0 1';
}

// The operands of the first operation with this opcode, and where they stand in the line.
function operation(line, opcode) {
  const match = new RegExp('(^|;|\\s)' + opcode + '\\s+([^;]*);').exec(line);
  if (!match) return null;
  const start = match.index + match[0].length - match[2].length - 1;
  return { start, end: start + match[2].length, tokens: match[2].trim().split(/\s+/).filter((t) => t) };
}

function tryMove(chess, token) {
  try {
    return chess.move(token);
  } catch (e) {
    return null;
  }
}

const suffixOf = (move) => (move.san.endsWith('#') ? '#' : move.san.endsWith('+') ? '+' : '');
const isCapture = (move) => move.captured !== undefined;
const isCastle = (move) => move.flags.includes('k') || move.flags.includes('q');
const pieceLetter = (move) => (move.piece === 'p' ? '' : move.piece.toUpperCase());
const promotion = (move) => (move.promotion ? move.promotion.toUpperCase() : '');

// Lowered texts that read as another move under the decoder's order: a bishop move to a
// square that a b-pawn can take on reads as that capture, and a b-pawn's move written with its
// origin reads as a bishop's from the same rank to the same square.
function legalMoves(fenBefore) {
  return new Chess(fenBefore, { skipValidation: true }).moves({ verbose: true });
}
function lowerCaseIsAmbiguous(fenBefore, move) {
  if (move.piece !== 'b') return false;
  return legalMoves(fenBefore).some((m) => m.piece === 'p' && m.from[0] === 'b' && m.to === move.to);
}
function originIsAmbiguous(fenBefore, move) {
  if (move.piece !== 'p' || move.from[0] !== 'b') return false;
  return legalMoves(fenBefore).some((m) => m.piece === 'b' && m.from[1] === move.from[1] && m.to === move.to);
}
const kept = { coordinates: 0, dashes: 0, lower: 0 };
const unlessAmbiguous = (name, write) => (move, before) => {
  if (!originIsAmbiguous(before, move)) return write(move);
  kept[name]++;
  return move.san;
};

const variants = {
  coordinates: unlessAmbiguous('coordinates', (move) =>
    isCastle(move) ? 'K' + move.from + move.to : pieceLetter(move) + move.from + move.to + promotion(move),
  ),
  dashes: unlessAmbiguous('dashes', (move) =>
    isCastle(move)
      ? move.san
      : pieceLetter(move) + move.from + (isCapture(move) ? 'x' : '-') + move.to +
        (move.promotion ? '=' + promotion(move) : '') + suffixOf(move),
  ),
  lower: (move, before) => {
    if (!lowerCaseIsAmbiguous(before, move)) return move.san.toLowerCase();
    kept.lower++;
    return move.san;
  },
  zero_castling: (move) => move.san.replace('O-O-O', '0-0-0').replace('O-O', '0-0'),
  paren_promotion: (move) => move.san.replace(/=([QRBN])/, '($1)'),
  colon_capture: (move) => move.san.replace('x', ':'),
};

const lines = fs.readFileSync(inputName, 'latin1').split('\n').filter((l) => l.trim() !== '');
const expected = [];
const variantLines = Object.fromEntries(Object.keys(variants).map((name) => [name, []]));
for (const line of lines) {
  const fen = fenOf(line);
  const bm = operation(line, 'bm');
  const bmOut = bm
    ? bm.tokens.map((token) => {
        const move = tryMove(new Chess(fen, { skipValidation: true }), token);
        return move ? move.san : token;
      })
    : [];
  const pv = operation(line, 'pv');
  const pvOut = [];
  const pvVariants = Object.fromEntries(Object.keys(variants).map((name) => [name, []]));
  if (pv) {
    const chess = new Chess(fen, { skipValidation: true });
    let reading = true;
    for (const token of pv.tokens) {
      const before = chess.fen();
      const move = reading ? tryMove(chess, token) : null;
      if (!move) reading = false;
      pvOut.push(move ? move.san : token);
      for (const [name, write] of Object.entries(variants)) pvVariants[name].push(move ? write(move, before) : token);
    }
  }
  expected.push(bmOut.join(' ') + '\t' + pvOut.join(' '));
  for (const name of Object.keys(variants)) {
    variantLines[name].push(pv ? line.slice(0, pv.start) + pvVariants[name].join(' ') + line.slice(pv.end) : line);
  }
}
fs.writeFileSync(path.join(outputFolder, 'expected.txt'), expected.join('\n') + '\n', 'latin1');
for (const name of Object.keys(variants))
  fs.writeFileSync(path.join(outputFolder, name + '.epd'), variantLines[name].join('\n') + '\n', 'latin1');
fs.writeFileSync(
  path.join(outputFolder, 'kept.txt'),
  Object.entries(kept).map(([name, count]) => name + ' ' + count).join('\n') + '\n',
);
