// What the Node tests share: the WebAssembly module of the build, the
// command-line program to compare it with, and running that program.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');

// The web build (ARKUSZ_WEB_BUILD, default build-web of the repository) and
// the program (ARKUSZ_PROGRAM, default build/cli/arkusz).
export const webBuild = process.env.ARKUSZ_WEB_BUILD ?? join(repo, 'build-web');
export const program = process.env.ARKUSZ_PROGRAM ?? join(repo, 'build', 'cli', 'arkusz');

export async function loadModule() {
  const wasmDir = join(webBuild, 'wasm');
  const { default: createArkusz } = await import(join(wasmDir, 'arkusz.mjs'));
  return createArkusz({ wasmBinary: readFileSync(join(wasmDir, 'arkusz.wasm')) });
}

export function programExists() {
  return existsSync(program);
}

// Runs the program with `args`, `input` on its standard input: its exit
// status, its output lines and its messages by line number.
export function run(args, input = '') {
  const result = spawnSync(program, args, { input, encoding: 'utf8', maxBuffer: 1 << 28 });
  // A program that refuses its options before reading its input closes the
  // pipe: what it said still stands.
  if (result.error && !(result.error.code === 'EPIPE' && result.status !== null)) throw result.error;
  const lines = result.stdout.split(/\r?\n/);
  if (lines.at(-1) === '') lines.pop();
  const messages = new Map();
  for (const line of result.stderr.split('\n')) {
    const match = /^wiersz (\d+): "(.*)": (.*)$/.exec(line);
    if (match) messages.set(Number(match[1]), { shown: match[2], reason: match[3] });
  }
  return { status: result.status, lines, messages, stderr: result.stderr };
}

// The last tab-separated fields of a program's output line.
export function lastFields(line, count) {
  return line.split(/[\t ;,]/).slice(-count);
}
