// node pgn_games.js <pgn file>: reads each game of the file (a game begins at an "[Event "
// line) with chess.js and prints one line per game: the SAN moves of its main line separated by
// blanks, or "!" for a game chess.js refuses.
'use strict';
const fs = require('fs');
const { Chess } = require('chess.js');

const games = [];
for (const line of fs.readFileSync(process.argv[2], 'latin1').split('\n')) {
  if (line.startsWith('[Event ') || games.length === 0) games.push([]);
  games[games.length - 1].push(line);
}
const lines = games.map((lines) => {
  const chess = new Chess();
  try {
    chess.loadPgn(lines.join('\n'));
    return chess.history().join(' ');
  } catch (e) {
    return '!';
  }
});
process.stdout.write(lines.map((l) => l + '\n').join(''));
