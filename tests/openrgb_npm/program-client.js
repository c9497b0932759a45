// The openrgb-sdk client against the program itself (argument 1), started
// with a simulated keyboard and the server on a free port, on a private
// session bus and in a home folder of its own: lists the keyboard, sends red
// in "Direct" and sees the colours the program took, sets a mode without
// saving, and after the client leaves a new client finds the profile's effect.
"use strict";
const { spawn } = require("child_process");
const assert = require("assert");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { Client, utils } = require("openrgb-sdk");

const step = (text) => console.error("program-client: " + text);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Polls `probe` until it answers something truthy; the guard below ends a failing run.
async function until(probe) {
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    await sleep(200);
  }
}

async function connect(port) {
  return until(async () => {
    const client = new Client("koru test", port, "127.0.0.1");
    client.on("error", () => {});
    await client.connect(2000);
    return client;
  });
}

async function keyboardOf(client) {
  const devices = await client.getAllControllerData();
  return devices.find((d) => d.name === "Keyboard");
}

async function main(program) {
  const port = await freePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "koru-openrgb-"));
  const env = Object.assign({}, process.env, {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_RUNTIME_DIR: home,
    QT_QPA_PLATFORM: "offscreen",
    ASAN_OPTIONS: "detect_leaks=0",
  });
  // A process group of its own, so that the bus and the program end together.
  const child = spawn("dbus-run-session", ["--", program, "--simulate", "keyboard", `--openrgb=${port}`], {
    env,
    stdio: ["ignore", "ignore", "inherit"],
    detached: true,
  });
  stopProgram = () => {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch (e) {}
  };
  try {
    step("connecting to port " + port);
    let client = await connect(port);
    step("connected");
    assert.strictEqual(client.protocolVersion, 4);
    // The keyboard is listed once its tab shows.
    const keyboard = await until(() => keyboardOf(client));
    const id = keyboard.deviceId;
    step("keyboard listed as controller " + id);
    const direct = keyboard.modes.findIndex((m) => m.name === "Direct");
    assert.ok(direct >= 0, "the keyboard takes host frames");
    const profileMode = keyboard.activeMode;

    client.setCustomMode(id);
    client.updateLeds(id, keyboard.leds.map(() => utils.color(255, 0, 0)));
    const shown = await until(async () => {
      const now = await client.getControllerData(id);
      return now.colors.every((c) => c.red === 255 && c.green === 0 && c.blue === 0) ? now : undefined;
    });
    assert.strictEqual(shown.activeMode, direct);
    step("red shown");

    // An effect other than the profile's, not saved.
    const other = keyboard.modes.findIndex((m, i) => i !== profileMode && i !== direct);
    await client.updateMode(id, other);
    await until(async () => (await client.getControllerData(id)).activeMode === other);

    step("mode set");
    client.disconnect();
    client = await connect(port);
    const back = await until(async () => {
      const now = await keyboardOf(client);
      return now && now.activeMode === profileMode ? now : undefined;
    });
    assert.strictEqual(back.activeMode, profileMode, "the profile's effect is back");
    client.disconnect();
  } finally {
    stopProgram();
    fs.rmSync(home, { recursive: true, force: true });
  }
}

let stopProgram = () => {};
const guard = setTimeout(() => {
  console.error("the program did not answer as expected in time");
  stopProgram();
  process.exit(1);
}, 120000);
main(process.argv[2])
  .then(() => {
    clearTimeout(guard);
    console.log("openrgb-sdk client against the program: all checks passed");
  })
  .catch((error) => {
    console.error(error);
    stopProgram();
    process.exit(1);
  });
