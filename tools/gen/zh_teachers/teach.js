// Reads sentences (one per line) on standard input and writes one JSON line per sentence: the
// segmenting teacher's words with their tags, and the reading teacher's syllable per character
// (numbered pinyin, v for ü, tone 5 for the neutral tone, "" for a character it gives no reading),
// without its tone changes of 一 and 不 and, where they change a tone, with them.
'use strict';
const readline = require('readline');
const jieba = require('nodejieba');
const { pinyin } = require('pinyin-pro');

function readings(sentence, toneSandhi) {
  const chars = Array.from(sentence);
  const all = pinyin(sentence, { toneType: 'num', type: 'all', toneSandhi });
  const out = [];
  let i = 0;
  for (const item of all) {
    // An item covers one character (a code point may come as two UTF-16 halves: join them).
    let origin = item.origin;
    let p = item.isZh ? item.pinyin.replace(/0$/, '5').replace(/ü/g, 'v') : '';
    if (i < chars.length && chars[i] !== origin && chars[i].startsWith(origin)) continue;
    out.push(p);
    i++;
  }
  return out.length === chars.length ? out : null;
}

const rl = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
rl.on('line', (line) => {
  const words = jieba.tag(line).map((w) => [w.word, w.tag]);
  const record = { s: line, w: words, p: readings(line, false) };
  const changed = readings(line, true);
  if (record.p !== null && changed !== null && changed.some((p, i) => p !== record.p[i])) record.q = changed;
  process.stdout.write(JSON.stringify(record) + '\n');
});
