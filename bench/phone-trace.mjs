// Reads a trace of a page on the emulated phone: the page's main thread, its
// tasks, what each spent its time on, and the time its calls waited for the
// GPU process (SwiftShader, on the CPU, slowed down by nothing but the
// machine's load); the files fetched, and the GPU process's own work.

// The page's main thread and its navigation's start; times in ms from it.
export function mainThread(events) {
  const started = events.find((e) => e.name === 'TracingStartedInBrowser');
  const pid = started.args.data.frames.find((f) => !f.parent).processId;
  const names = new Map(events.filter((e) => e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
  const main = events.find((e) => e.pid === pid && names.get(`${e.pid}:${e.tid}`) === 'CrRendererMain').tid;
  const nav = events.find((e) => e.name === 'navigationStart' && e.pid === pid && e.args?.data?.isLoadingMainFrame)
    ?? events.find((e) => e.name === 'navigationStart' && e.pid === pid);
  // A trace started after the navigation has none: its times are then the trace's own.
  const t0 = nav?.ts ?? 0;
  // Some events come twice, under two categories: each counted once.
  const seen = new Set();
  const onMain = events.filter((e) => e.pid === pid && e.tid === main && e.ph === 'X').filter((e) => {
    const key = `${e.name} ${e.ts} ${e.dur}`;
    return !seen.has(key) && seen.add(key);
  });
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.ts >= t0).sort((a, b) => a.ts - b.ts);
  const inside = (task) => onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur);
  // A task's waits for the GPU process to answer, in ms.
  const gpuWait = (task) => outermost(inside(task).filter((e) => /WaitFor/.test(e.name) && /gpu/.test(e.cat)))
    .reduce((a, e) => a + e.dur, 0) / 1000;
  // What a task spent its time on: the events inside it by self time, those of 5 ms or more.
  function selfTimes(task) {
    const within = inside(task).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const self = new Map();
    const stack = [];
    for (const e of within) {
      while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
      if (stack.length) self.set(stack.at(-1).name, (self.get(stack.at(-1).name) ?? 0) - e.dur);
      self.set(e.name, (self.get(e.name) ?? 0) + e.dur);
      stack.push(e);
    }
    const covered = within.filter((e) => !within.some((o) => o !== e && o.ts <= e.ts && o.ts + o.dur >= e.ts + e.dur
                                                             && o.dur > e.dur));
    self.set('(task itself)', task.dur - covered.reduce((a, e) => a + e.dur, 0));
    return [...self].filter(([, d]) => d >= 5000).sort((a, b) => b[1] - a[1])
      .map(([n, d]) => `${n} ${(d / 1000).toFixed(0)}`).join(', ');
  }
  const ms = (us) => (us - t0) / 1000;
  const line = (t) => `task at ${ms(t.ts).toFixed(0)} ms, ${(t.dur / 1000).toFixed(0)} ms (waiting on the GPU ` +
    `${gpuWait(t).toFixed(0)} ms): ${selfTimes(t)}`;
  return { pid, t0, ms, tasks, gpuWait, line };
}

const outermost = (list) => list.filter((e) => !list.some((o) => o !== e && o.ts <= e.ts && o.ts + o.dur >= e.ts + e.dur));

// Up to the first frame: the files with the time asked for, first byte and
// done; the tasks of 30 ms or more; the GPU process's busy time, shader
// compiles and readbacks; the WebAssembly's compiling. Also the longest task
// and the longest of the page's own work (a task less its waits for the GPU).
export function start(events, frameAt) {
  const { pid, t0, ms, tasks, gpuWait, line } = mainThread(events);
  const end = t0 + frameAt * 1000;
  const taskLines = tasks.filter((t) => t.dur >= 30000 && t.ts <= end + 500000).map(line);

  const files = new Map();
  for (const e of events.filter((e) => e.pid === pid && e.name.startsWith('Resource') && e.args?.data?.requestId)) {
    const d = e.args.data;
    const f = files.get(d.requestId) ?? {};
    if (e.name === 'ResourceSendRequest') Object.assign(f, { url: d.url.replace(/.*\//, '') || '(page)', sent: e.ts });
    if (e.name === 'ResourceReceiveResponse') f.response = e.ts;
    if (e.name === 'ResourceFinish') Object.assign(f, { done: d.finishTime * 1e6 || e.ts, wire: d.encodedDataLength,
                                                       body: d.decodedBodyLength });
    files.set(d.requestId, f);
  }
  const fileLines = [...files.values()].filter((f) => f.sent && f.done).sort((a, b) => a.sent - b.sent).map((f) =>
    `${f.url}: asked ${ms(f.sent).toFixed(0)} ms, first byte ${ms(f.response).toFixed(0)} ms, done ` +
    `${ms(f.done).toFixed(0)} ms, ${f.wire} bytes on the wire, ${f.body} decoded`);

  const gpuPid = events.find((e) => e.name === 'process_name' && e.args.name === 'GPU Process')?.pid;
  const gpuMain = events.find((e) => e.pid === gpuPid && e.name === 'thread_name' && e.args.name === 'CrGpuMain')?.tid;
  const gpu = events.filter((e) => e.pid === gpuPid && e.tid === gpuMain && e.ph === 'X' && e.ts >= t0 && e.ts <= end);
  const sum = (list) => outermost(list).reduce((a, e) => a + e.dur, 0) / 1000;
  const shaders = gpu.filter((e) => /Compile\/Link|LinkProgram|warmUpGraphicsPipelineCache/.test(e.name));
  const readbacks = gpu.filter((e) => e.name === 'ImageHelper::readPixels');
  const gpuLine = `GPU process's main thread up to the frame: busy ${sum(gpu.filter((e) => e.name === 'RunTask'))
    .toFixed(0)} ms; shader compiles and links ${sum(shaders).toFixed(0)} ms; ${readbacks.length} readbacks (the ` +
    `browser's frames and the first frame's detector) ${sum(readbacks).toFixed(0)} ms`;
  const wasm = events.filter((e) => /wasm/i.test(e.cat) && e.ph === 'X' && e.pid === pid && e.ts >= t0)
    .reduce((m, e) => m.set(e.name, (m.get(e.name) ?? 0) + e.dur / 1000), new Map());
  const wasmLine = `WebAssembly events (all threads of the page, ms): ` +
    [...wasm].filter(([, d]) => d >= 1).map(([n, d]) => `${n} ${d.toFixed(0)}`).join(', ');
  const longest = Math.max(...tasks.map((t) => t.dur)) / 1000;
  const own = Math.max(...tasks.map((t) => t.dur / 1000 - gpuWait(t)));
  return { longest, own, lines: [`first green frame at ${frameAt.toFixed(0)} ms`, ...fileLines, ...taskLines,
                                 gpuLine, wasmLine] };
}

// While playing, between the page's two performance marks named: the longest
// task, the longest of the page's own work, the main thread's busy time and
// its waits for the GPU, and the tasks of 50 ms or more.
export function playing(events, fromMark, toMark) {
  const { tasks, gpuWait, line } = mainThread(events);
  const mark = (name) => events.find((e) => e.name === name && /user_timing/.test(e.cat)).ts;
  const [from, to] = [mark(fromMark), mark(toMark)];
  const within = tasks.filter((t) => t.ts >= from && t.ts + t.dur <= to);
  const busy = within.reduce((a, t) => a + t.dur, 0) / 1000;
  const waits = within.reduce((a, t) => a + gpuWait(t), 0);
  return {
    tasks: within.length, busy, waits,
    longest: Math.max(...within.map((t) => t.dur)) / 1000,
    own: Math.max(...within.map((t) => t.dur / 1000 - gpuWait(t))),
    lines: within.filter((t) => t.dur >= 50000).map(line),
  };
}
