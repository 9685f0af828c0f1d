// Where a page load of bench/pacing.mjs repeated or lost pictures, from the
// timeline it kept: each frame that showed no paint or more than one, with
// its time, its interval from the frame before, how late its callbacks ran
// and the paints it showed, which are the ticks the game painted in it; and
// the callbacks' lateness in those frames against all frames'.
//
// Usage: node bench/pacing-timeline.mjs TIMELINE.json...
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { paintsShown } from './playing.mjs';

const fixed = (v) => v.toFixed(1);
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.floor(q * (sorted.length - 1))];
  return sorted.length ? `median ${fixed(at(0.5))}, P90 ${fixed(at(0.9))}, max ${fixed(sorted.at(-1))} ms` : 'none';
};

for (const file of process.argv.slice(2)) {
  const { line, frames, paints } = JSON.parse(readFileSync(file, 'utf8'));
  const { counts } = paintsShown(frames, paints);
  const from = frames[0][0];
  const missed = [];
  for (let k = 1; k < frames.length; k++)
    if (counts[k] !== 1) missed.push(k);
  console.log(`${basename(file)}: ${line.split(' ').filter((kv) => /^(frames|paints|repeated|lost|forced\w+|excess|load1|cores)=/.test(kv)).join(' ')}`);
  console.log(`  callbacks late, all frames: ${spread(frames.slice(1).map(([t, ran]) => ran - t))}`);
  console.log(`  in the frames that repeated or lost: ${spread(missed.map((k) => frames[k][1] - frames[k][0]))}`);
  for (const k of missed) {
    const [t, ran] = frames[k];
    console.log(`  frame at ${fixed(t - from)} ms, ${fixed(t - frames[k - 1][0])} ms after the one before, ` +
                `callbacks ${fixed(ran - t)} ms late: ${counts[k]} paints`);
  }
}
