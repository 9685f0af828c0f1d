import { engineName } from './engines.mjs';
for (const f of process.env.ORVANE_FILES.split(',')) await import(`./${f}.test.mjs`);
