// Runs C:\RUN.BAT of a host folder in DOSBox-X, headless under Node.js, and
// puts what the run left on drive C: back into the folder.
//
//   node run_batch.js FOLDER MACHINE SECONDS [FOLDERS]
//
// DOSBox-X runs here on a file system of its own in memory, so the folder
// is copied in before the start and copied back once the batch file has
// written C:\FINISHED.  Only files whose bytes changed are written back, so
// a file the run left alone keeps its modification time; a file the run
// deleted is deleted.
//
// MACHINE is the dosbox.conf of the emulated machine, to which the runner
// adds its start.  FOLDERS, names of FOLDER's folders joined by commas,
// carries only those in, and back, with FOLDER's files.  Exit status 0 once
// the batch file finished, 1 if it did not within SECONDS (a hang, or a
// program that crashed the emulated machine).  With KORVAL_DOSBOX_X_CONSOLE
// set to a file's name, what DOSBox-X shows on its console goes there too.
"use strict";

const fs = require("fs");
const path = require("path");

require("emulators");
const emulators = global.emulators;
emulators.pathPrefix = path.join(__dirname, "node_modules", "emulators", "dist") + "/";

const [folder, machine, seconds, only] = process.argv.slice(2);
const DRIVE_C = "C";    // drive C:'s folder in DOSBox-X's own file system
const END_MARK = "KORVAL-BATCH-ENDED";

const config = fs.readFileSync(machine, "latin1") + `[autoexec]
@echo off
mount c ${DRIVE_C}
c:
call RUN.BAT
echo ${END_MARK}
`;

// Every file under DIR, as paths relative to it with "/" between names; at
// the top, only in the folders that FOLDERS names, when given.
function filesUnder(dir, prefix = "") {
    const found = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const name = prefix + entry.name;
        if (entry.isDirectory() && prefix === "" && only && !only.split(",").includes(name))
            continue;
        if (entry.isDirectory())
            found.push(...filesUnder(path.join(dir, entry.name), name + "/"));
        else if (entry.isFile())
            found.push(name);
    }
    return found;
}

// The files of a tree that DOSBox-X's fsTree() gives, with the same paths.
function filesInTree(node, prefix = "") {
    const found = [];
    for (const child of node.nodes || []) {
        const name = prefix + child.name;
        if (child.nodes === null)
            found.push(name);
        else
            found.push(...filesInTree(child, name + "/"));
    }
    return found;
}

function driveC(tree) {
    return tree.nodes.find((node) => node.name === DRIVE_C);
}

// A copy of the bytes: a Buffer from readFileSync may share a pool with
// other Buffers, and DOSBox-X would take the whole pool as the file.
function initialFiles() {
    const files = [{ path: ".jsdos/dosbox.conf", contents: new TextEncoder().encode(config) }];
    for (const name of filesUnder(folder))
        files.push({ path: `${DRIVE_C}/${name}`,
                     contents: new Uint8Array(fs.readFileSync(path.join(folder, name))) });
    return files;
}

// The batch file's end shows as the mark on the console.  The file system
// is read only then: a read while the emulated machine runs can break
// DOSBox-X's own state.
function waitForEnd(ci) {
    return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(false), Number(seconds) * 1000);
        ci.events().onStdout((text) => {
            if (process.env.KORVAL_DOSBOX_X_CONSOLE)
                fs.appendFileSync(process.env.KORVAL_DOSBOX_X_CONSOLE, text + "\n");
            if (text.includes(END_MARK)) {
                clearTimeout(timer);
                resolve(true);
            }
        });
    });
}

async function copyBack(ci, c) {
    const left = new Set(filesInTree(c));
    for (const name of left) {
        const bytes = Buffer.from(await ci.fsReadFile(`${DRIVE_C}/${name}`));
        const host = path.join(folder, name);
        if (fs.existsSync(host) && bytes.equals(fs.readFileSync(host)))
            continue;
        fs.mkdirSync(path.dirname(host), { recursive: true });
        fs.writeFileSync(host, bytes);
    }
    for (const name of filesUnder(folder))
        if (!left.has(name))
            fs.unlinkSync(path.join(folder, name));
}

// An error inside the emulator ends the run with its message, not with the
// line of minified code where it came out.
function stopOn(error) {
    console.error(`DOSBox-X stopped: ${error && error.stack ? error.stack : error}`);
    process.exit(1);
}
process.on("uncaughtException", stopOn);

(async () => {
    const ci = await emulators.dosboxXNode(initialFiles());
    if (!await waitForEnd(ci)) {
        console.error(`DOSBox-X did not finish the batch file within ${seconds} s`);
        process.exit(1);
    }
    await copyBack(ci, driveC(await ci.fsTree()));
    process.exit(0);
})().catch(stopOn);
