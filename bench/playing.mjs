// Ten seconds of play on a page: keys pressed and released as a player would
// (steering, firing, R now and then), and how the game's paints met the
// browser's frames over that time.

// Runs before the page's scripts: window.pace(ms) records, for ms of the
// page's clock from its call, the browser's frames (each requestAnimationFrame
// callback's frame time and the clock as it ran), the game's paints (the
// clock at each glClear, once in each painted tick, and the frame time if it
// was made among a frame's callbacks, which that frame shows) and the tasks
// of 50 ms or more the browser reports; it resolves to them with the clock at
// its start and end, which it also marks (play-start, play-end) for a trace.
export function recordPacing() {
  let on = false;
  let seen = null;
  // A frame's callbacks, and the microtasks after them, run before the frame
  // is drawn; a task set among them runs after.
  let inFrame = null;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    if (inFrame !== time) {
      inFrame = time;
      setTimeout(() => (inFrame = null));
    }
    callback(time);
  });
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean)) {
    const clear = type.prototype.clear;
    type.prototype.clear = function (mask) {
      if (on) seen.paints.push([performance.now(), inFrame]);
      return clear.call(this, mask);
    };
  }
  const frame = (time) => {
    if (on) seen.frames.push([time, performance.now()]);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  new PerformanceObserver((list) => {
    if (on) for (const e of list.getEntries()) seen.longTasks.push(e.duration);
  }).observe({ type: 'longtask' });
  window.pace = (ms) => new Promise((resolve) => {
    seen = { frames: [], paints: [], longTasks: [], from: performance.now() };
    performance.mark('play-start');
    on = true;
    setTimeout(() => {
      on = false;
      performance.mark('play-end');
      resolve({ ...seen, to: performance.now() });
    }, ms);
  });
}

// What a player does, a step every 400 ms, round and round (' ' is the space
// bar, by the name both Chromium's and Firefox's automation know).
export const STEPS = [['down', 'ArrowRight'], ['down', ' '], ['up', 'ArrowRight'], ['down', 'ArrowLeft'],
               ['up', ' '], ['up', 'ArrowLeft'], ['press', 'KeyR']];

// Plays for ms of the page's clock; resolves to what window.pace recorded.
export async function play(page, ms) {
  const recording = page.evaluate((ms) => window.pace(ms), ms);
  let done = false;
  recording.finally(() => (done = true)).catch(() => {});
  for (let i = 0; !done; i++) {
    const [action, key] = STEPS[i % STEPS.length];
    await page.keyboard[action](key);
    await new Promise((resolve) => setTimeout(resolve, 400));
  }
  for (const key of ['ArrowRight', 'ArrowLeft', ' ']) await page.keyboard.up(key);
  return recording;
}

// How many paints each of the frames shows (the last of them; a frame's
// first count is of paints before it, which the measurement leaves out), and
// each paint's offset.
function paintsShown(frames, paints) {
  const offsets = [];
  const at = new Map(frames.map(([time], k) => [time, k]));
  const counts = new Array(frames.length).fill(0);
  let k = 0;
  for (const [t, inFrame] of paints) {
    if (inFrame !== null) {
      if (!at.has(inFrame)) continue;
      counts[at.get(inFrame)]++;
      offsets.push(t - inFrame);
      continue;
    }
    while (k < frames.length && frames[k][1] < t) k++;
    if (k === 0 || k === frames.length) continue;
    counts[k]++;
    offsets.push(t - frames[k - 1][0]);
  }
  return { counts, offsets };
}

// The browser's frames against the paints: a paint made among a frame's
// callbacks is shown in that frame, one made between frames in the next. A
// frame that shows no paint shows the same picture again; one that shows two
// or more shows the last, and the others were never seen. With P paints over
// F frame intervals, the two clocks' rates alone force P - F lost (when
// P > F) or F - P repeated (when F > P); what is over that is the excess.
// The offset is a paint's time after the frame time of the frame it came in;
// a frame's lateness, how long after its frame time the page's own callback
// ran (the recorder's, asked for before the game's in each frame).
export function pacing({ frames, paints, longTasks, from, to }) {
  let repeated = 0, lost = 0, shown = 0;
  const { counts, offsets } = paintsShown(frames, paints);
  for (let k = 1; k < frames.length; k++) {
    if (counts[k] === 0) repeated++;
    else lost += counts[k] - 1;
    shown += counts[k];
  }
  const intervals = frames.length - 1;
  const forcedLost = Math.max(0, shown - intervals), forcedRepeated = Math.max(0, intervals - shown);
  const quantile = (values, q) => values[Math.floor(q * (values.length - 1))] ?? NaN;
  const sorted = offsets.sort((a, b) => a - b);
  const late = frames.map(([time, ran]) => ran - time).sort((a, b) => a - b);
  return {
    seconds: (to - from) / 1000, frames: intervals, paints: shown, repeated, lost, forcedRepeated, forcedLost,
    excess: repeated + lost - forcedRepeated - forcedLost,
    frameRate: intervals / ((frames.at(-1)[0] - frames[0][0]) / 1000),
    offsetP10: quantile(sorted, 0.1), offsetP50: quantile(sorted, 0.5), offsetP90: quantile(sorted, 0.9),
    lateP50: quantile(late, 0.5), lateP90: quantile(late, 0.9), lateMax: late.at(-1) ?? NaN,
    longTasks: longTasks.length, longestTask: Math.max(0, ...longTasks),
  };
}
