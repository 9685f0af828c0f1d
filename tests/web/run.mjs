// Runs the browser tests in this one process, one file after the other. The
// loop's figures go to the performance page: its ten seconds have the
// browser and the machine to themselves.
import './glu.test.mjs';
import './game.test.mjs';
import './device.test.mjs';
import './loop.test.mjs';
