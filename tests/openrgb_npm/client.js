// The openrgb-sdk client against the test host (argument 1): reads the
// controller, drives it in "Direct", sets and saves a mode, disconnects, and
// checks what the host's server delivered at each step.
"use strict";
const { spawn } = require("child_process");
const assert = require("assert");
const { Client, utils } = require("openrgb-sdk");

const host = spawn(process.argv[2], [], { stdio: ["pipe", "pipe", "inherit"] });
const lines = [];
let waiters = [];
let buffered = "";
host.stdout.on("data", (chunk) => {
  buffered += chunk;
  let at;
  while ((at = buffered.indexOf("\n")) >= 0) {
    lines.push(buffered.slice(0, at));
    buffered = buffered.slice(at + 1);
  }
  waiters = waiters.filter((w) => !w());
});

// The next line the host prints that matches; the guard only keeps a failure from hanging.
function nextLine(pattern) {
  return new Promise((resolve) => {
    const check = () => {
      const index = lines.findIndex((l) => pattern.test(l));
      if (index < 0) return false;
      resolve(lines.splice(0, index + 1)[index]);
      return true;
    };
    if (!check()) waiters.push(check);
  });
}

async function main() {
  const port = Number((await nextLine(/^port /)).split(" ")[1]);
  const client = new Client("koru test", port, "127.0.0.1");
  await client.connect();
  assert.strictEqual(client.protocolVersion, 4, "the lower of the client's 5 and the server's 4");

  const devices = await client.getAllControllerData();
  assert.strictEqual(devices.length, 1);
  const keyboard = devices[0];
  assert.strictEqual(keyboard.name, "Test keyboard");
  assert.strictEqual(keyboard.vendor, "Test");
  assert.deepStrictEqual(keyboard.leds.map((l) => l.name), ["Esc", "F1", "Tab", "Q"]);
  assert.deepStrictEqual(keyboard.modes.map((m) => m.name), ["Wave", "Direct"]);
  assert.deepStrictEqual(keyboard.zones[0].matrix.keys, [[0, 1], [2, 3]]);
  assert.deepStrictEqual(keyboard.zones[0].segments, []);

  client.setCustomMode(0);
  assert.match(await nextLine(/^mode /), /^mode 0 1 Direct save=0/);
  const red = utils.color(255, 0, 0);
  client.updateLeds(0, [red, red, red, red]);
  assert.strictEqual(await nextLine(/^frame /), "frame 0 255,0,0 255,0,0 255,0,0 255,0,0");
  client.updateSingleLed(0, 3, utils.color(0, 0, 255));
  assert.strictEqual(await nextLine(/^frame /), "frame 0 255,0,0 255,0,0 255,0,0 0,0,255");
  const shown = await client.getControllerData(0);
  assert.deepStrictEqual(shown.colors[3], { red: 0, green: 0, blue: 255 });
  assert.strictEqual(shown.activeMode, 1);

  await client.saveMode(0, { name: "Wave", speed: 3 });
  assert.match(await nextLine(/^mode /), /^mode 0 0 Wave save=1 speed=3$/);

  client.disconnect();
  assert.strictEqual(await nextLine(/^released /), "released 0");
}

const guard = setTimeout(() => {
  console.error("no answer from the server; lines so far:", lines);
  process.exit(1);
}, 60000);
main()
  .then(() => {
    clearTimeout(guard);
    host.stdin.end();
    console.log("openrgb-sdk client: all checks passed");
  })
  .catch((error) => {
    console.error(error);
    host.kill();
    process.exit(1);
  });
