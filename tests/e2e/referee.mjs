// A referee for the engine's slave mode ("epdcomm"): node referee.mjs <engine> <pgn-extract>
// It makes the two named pipes of each slave in a temporary folder, plays two short games
// between two slaves with chess.js as the judge of every reply, checks the finished games with
// pgn-extract, and then drives one slave at a time into each way the link can fail. Prints one
// line per failed check and exits 1 when there was any, 0 otherwise.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../oracle/package.json', import.meta.url));
const { Chess } = require('chess.js');

const [engineBinary, pgnExtract] = process.argv.slice(2).map((p) => path.resolve(p));
const kWaitMs = 20000; // for any one answer
const kGamePlies = 10; // each game is cut short after this many half-moves
const kStartFields = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -';
const kLinkFault = 'EG fault: a problem occurred during epdcomm processing';

setTimeout(() => {
  console.log('FAIL: the referee run took too long');
  process.exit(1);
}, 240000).unref();

let failures = 0;
let checks = 0;
function check(condition, what) {
  checks++;
  if (!condition) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
  return condition;
}

const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvik_referee_'));

// The position's four EPD fields as the toolkit writes them: the en passant square follows
// every double step, capture or not (chess.js names it only when a capture is possible).
function kitFields(chess) {
  const [placement, side, castling] = chess.fen().split(' ');
  const last = chess.history({ verbose: true }).at(-1);
  let ep = '-';
  if (last && last.flags.includes('b')) ep = last.to[0] + (last.color === 'w' ? '3' : '6');
  return `${placement} ${side} ${castling} ${ep}`;
}

function parseRecord(line) {
  const words = line.trim().split(/\s+/);
  const fields = words.slice(0, 4).join(' ');
  const operations = {};
  const rest = line.trim().split(/\s+/).slice(4).join(' ');
  for (const match of rest.matchAll(/(\w+)((?:\s+(?:"[^"]*"|[^\s;]+))*)\s*;/g)) {
    operations[match[1]] = [...match[2].matchAll(/"([^"]*)"|([^\s;]+)/g)].map((m) => m[1] ?? m[2]);
  }
  return { fields, operations };
}

// Lines of a stream, waited for one at a time; null at the end of the stream.
class LineQueue {
  constructor(stream) {
    this.lines = [];
    this.waiters = [];
    this.ended = false;
    let partial = '';
    stream.on('data', (chunk) => {
      partial += chunk.toString('latin1');
      let newline;
      while ((newline = partial.indexOf('\n')) >= 0) {
        this.push(partial.slice(0, newline));
        partial = partial.slice(newline + 1);
      }
    });
    stream.on('end', () => this.finish());
    stream.on('close', () => this.finish());
    stream.on('error', () => this.finish());
  }
  push(line) {
    const waiter = this.waiters.shift();
    if (waiter) waiter(line);
    else this.lines.push(line);
  }
  finish() {
    this.ended = true;
    for (const waiter of this.waiters.splice(0)) waiter(null);
  }
  next() {
    if (this.lines.length) return Promise.resolve(this.lines.shift());
    if (this.ended) return Promise.resolve(null);
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== done);
        resolve(null);
      }, kWaitMs);
      const done = (line) => {
        clearTimeout(timer);
        resolve(line);
      };
      this.waiters.push(done);
    });
  }
}

const openFile = (name, flags) =>
  new Promise((resolve, reject) => fs.open(name, flags, (error, fd) => (error ? reject(error) : resolve(fd))));

function withDeadline(promise, what) {
  let timer;
  const deadline = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${kWaitMs} ms`)), kWaitMs);
  });
  return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

// One engine in its own folder, its link pipes beside the folder.
class Slave {
  constructor(name, { makePipes = true } = {}) {
    this.name = name;
    this.folder = path.join(workDir, name);
    this.base = path.join(workDir, `${name}-link`);
    fs.mkdirSync(this.folder);
    if (makePipes) for (const suffix of ['.pc0', '.pc1']) execFileSync('mkfifo', [this.base + suffix]);
    this.process = spawn(engineBinary, [], {
      cwd: this.folder,
      env: { PATH: process.env.PATH, MORVIK_LOG_PATH: this.folder },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    this.output = '';
    this.process.stdout.on('data', (chunk) => {
      this.output += chunk.toString('latin1');
      this.onOutput?.();
    });
    this.exited = new Promise((resolve) => this.process.on('exit', (code, signal) => resolve({ code, signal })));
    this.toEngine = -1;
    this.fromEngine = null;
  }
  pid() {
    return String(this.process.pid).padStart(5, '0');
  }
  command(line) {
    this.process.stdin.write(line + '\n');
  }
  // Resolves with what found returns for the output from `from` on, once that is not null;
  // null at the deadline.
  waitFor(found, from = 0) {
    return new Promise((resolve) => {
      const look = () => {
        const value = found(this.output.slice(from));
        if (value === null) return;
        this.onOutput = null;
        clearTimeout(timer);
        resolve(value);
      };
      const timer = setTimeout(() => {
        this.onOutput = null;
        resolve(null);
      }, kWaitMs);
      this.onOutput = look;
      look();
    });
  }
  // The output up to and including text.
  waitForOutput(text, from = 0) {
    return this.waitFor((out) => {
      const at = out.indexOf(text);
      return at < 0 ? null : out.slice(0, at + text.length);
    }, from);
  }
  async startLink() {
    this.command('sd 3');
    this.command(`epdcomm ${this.base}`);
    // The engine opens its input first: our write end waits for it, its write end for our read end.
    this.toEngine = await withDeadline(openFile(this.base + '.pc1', 'w'), `${this.name} input pipe`);
    const fd = await withDeadline(openFile(this.base + '.pc0', 'r'), `${this.name} output pipe`);
    this.fromEngine = new net.Socket({ fd, readable: true, writable: false });
    this.replies = new LineQueue(this.fromEngine);
    const signOn = await this.replies.next();
    check(signOn === `${kStartFields} refreq sign_on;`, `${this.name} signs on with the start position: ${signOn}`);
  }
  send(record) {
    try {
      fs.writeSync(this.toEngine, record + '\n');
      return true;
    } catch (error) {
      return false;
    }
  }
  closeWriter() {
    if (this.toEngine >= 0) fs.closeSync(this.toEngine);
    this.toEngine = -1;
  }
  closeReader() {
    this.fromEngine?.destroy();
    this.fromEngine = null;
  }
  files() {
    return fs.readdirSync(this.folder).sort();
  }
  // After the link: the slave still shows its position (the game's last one when given), and
  // leaves with status 0 when asked.
  async finish(expectedFields) {
    this.closeWriter();
    this.closeReader();
    const from = this.output.length;
    this.command('epdshow');
    const fields = await this.waitFor((out) => out.match(/(\S+\/\S+\/\S+ [wb] \S+ \S+)\n/)?.[1] ?? null, from);
    check(fields !== null, `${this.name} answers epdshow after the link`);
    if (fields && expectedFields) {
      const shown = fields.split(' ').slice(0, 3).join(' ');
      check(shown === expectedFields.split(' ').slice(0, 3).join(' '), `${this.name} shows the last position: ${fields}`);
    }
    this.command('quit');
    this.process.stdin.end();
    const { code, signal } = await withDeadline(this.exited, `${this.name} exit`);
    check(code === 0 && signal === null, `${this.name} exits with 0 (code ${code}, signal ${signal})`);
  }
}

function reset(slave) {
  return slave.send(`${kStartFields} refcom reset;`);
}

async function playGame(white, black, result) {
  for (const slave of [white, black]) reset(slave);
  const chess = new Chess();
  let mover = white;
  let other = black;
  let lastMove = null;
  for (let ply = 0; ply < kGamePlies && !chess.isGameOver(); ply++) {
    const before = kitFields(chess);
    mover.send(`${before} refcom respond;` + (lastMove ? ` sm ${lastMove};` : ''));
    const line = await mover.replies.next();
    if (!check(line !== null, `${mover.name} replies at ply ${ply}`)) return null;
    const reply = parseRecord(line);
    check(reply.fields === before, `reply fields ${reply.fields} are chess.js's ${before}`);
    check(reply.operations.refreq?.[0] === 'reply', `the reply carries refreq reply: ${line}`);
    const move = reply.operations.sm?.[0];
    if (!check(chess.moves().includes(move), `sm ${move} is chess.js's SAN of a legal move (${line})`)) return null;
    chess.move(move);
    lastMove = move;
    [mover, other] = [other, mover];
  }
  // The slave that did not answer last has not seen the last move yet.
  mover.send(`${kitFields(chess)} refcom execute; sm ${lastMove};`);
  for (const slave of [white, black]) {
    slave.send(
      `${kitFields(chess)} refcom inform; ptp Event "Referee test" White "${white.name}" Black "${black.name}" Result "${result}";`,
    );
    slave.send(`${kitFields(chess)} refcom conclude;`);
  }
  return chess;
}

// The games of the results file as pgn-extract reads them: the moves and the result of each.
function gamesRead(file) {
  const out = path.join(workDir, `read-${path.basename(file)}`);
  const errors = path.join(workDir, `errors-${path.basename(file)}`);
  execFileSync('sh', [
    '-c',
    `'${pgnExtract}' -Wsan --notags -C -N -V -w 100000 -s -o '${out}' '${file}' 2>'${errors}'`,
  ]);
  check(fs.readFileSync(errors, 'latin1') === '', `pgn-extract reads ${file} without complaint`);
  return fs
    .readFileSync(out, 'latin1')
    .split('\n')
    .filter((l) => l.trim() !== '')
    .map((l) => {
      const tokens = l.trim().split(/\s+/).filter((t) => !/^\d+\.+$/.test(t));
      return { moves: tokens.slice(0, -1), result: tokens.at(-1) };
    });
}

async function refereedGames() {
  const a = new Slave('alpha');
  const b = new Slave('beta');
  await a.startLink();
  await b.startLink();
  const played = [];
  const results = ['1/2-1/2', '0-1'];
  for (let g = 0; g < 2; g++) {
    const [white, black] = g === 0 ? [a, b] : [b, a];
    const chess = await playGame(white, black, results[g]);
    if (!chess) break;
    played.push(chess);
  }
  for (const slave of [a, b]) slave.send(`${kStartFields} refcom disconnect;`);
  for (const slave of [a, b]) {
    check((await slave.waitForOutput('Duplex slave mode end')) !== null, `${slave.name} prints the end of slave mode`);
    check(!slave.output.includes(kLinkFault), `${slave.name}'s link ends without a fault`);
    check(!slave.files().includes(`h${slave.pid()}.pml`), `${slave.name} leaves no h${slave.pid()}.pml`);
    const results_file = path.join(slave.folder, `c${slave.pid()}.pgn`);
    if (check(fs.existsSync(results_file), `${slave.name} wrote c${slave.pid()}.pgn`) && played.length === 2) {
      const games = gamesRead(results_file);
      check(games.length === 2, `${slave.name}'s results file holds two games (${games.length})`);
      games.forEach((game, g) => {
        const moves = played[g].history();
        check(game.moves.join(' ') === moves.join(' '), `game ${g} of ${slave.name} is ${moves.join(' ')}: ${game.moves.join(' ')}`);
        check(game.result === results[g], `game ${g} of ${slave.name} ends ${results[g]}: ${game.result}`);
      });
    }
  }
  const last = played.at(-1);
  for (const slave of [a, b]) await slave.finish(last ? kitFields(last) : null);
}

// Each way the link can fail: the link ends, nothing is left behind, the engine goes on.
const failureCases = [
  {
    name: 'writer closed mid-game',
    run: async (s) => {
      reset(s);
      s.send(`${kStartFields} refcom respond;`);
      check((await s.replies.next()) !== null, 'the first respond is answered');
      s.closeWriter();
    },
  },
  {
    name: 'reader closed before a respond',
    run: async (s) => {
      reset(s);
      s.closeReader();
      await new Promise((resolve) => setTimeout(resolve, 200));
      s.send(`${kStartFields} refcom respond;`);
    },
  },
  {
    name: 'no sm',
    run: async (s) => {
      reset(s);
      s.send(`${kStartFields} refcom execute;`);
    },
  },
  {
    name: 'an illegal sm',
    run: async (s) => {
      reset(s);
      s.send(`${kStartFields} refcom respond; sm e5;`);
    },
  },
  {
    name: 'an unknown refcom',
    run: async (s) => {
      reset(s);
      s.send(`${kStartFields} refcom dance;`);
    },
  },
  {
    name: 'respond before reset',
    run: async (s) => {
      s.send(`${kStartFields} refcom respond;`);
    },
  },
  { name: 'no pipes', noPipes: true },
];

async function linkFailures() {
  for (const [index, c] of failureCases.entries()) {
    const s = new Slave(`fail${index}`, { makePipes: !c.noPipes });
    let filesBefore;
    if (c.noPipes) {
      await s.waitForOutput('White(1): ');
      filesBefore = s.files();
      s.command(`epdcomm ${s.base}`);
    } else {
      await s.startLink();
      filesBefore = s.files();
      await c.run(s);
    }
    const ended = await s.waitForOutput(kLinkFault);
    check(ended !== null && ended.includes('Duplex slave mode end'), `${c.name}: the link fails`);
    check(JSON.stringify(s.files()) === JSON.stringify(filesBefore), `${c.name}: no new file (${s.files()})`);
    for (const suffix of c.noPipes ? ['.pc0', '.pc1'] : [])
      check(!fs.existsSync(s.base + suffix), `${c.name}: ${suffix} is not created`);
    await s.finish(null);
  }
}

try {
  await refereedGames();
  await linkFailures();
} catch (error) {
  check(false, error.stack);
}
fs.rmSync(workDir, { recursive: true, force: true });
console.log(failures ? `${failures} of ${checks} checks failed` : `all ${checks} referee checks passed`);
process.exit(failures ? 1 : 0);
