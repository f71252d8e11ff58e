// ESLint's recommended rules over the page's scripts, their tests and the page bench.
// CommonJS, so that its own packages resolve through NODE_PATH from the test's npm folder.
const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
    // A template: the build writes its file list in before it is JavaScript.
    {ignores: ["frontends/web/service_worker.js"]},
    js.configs.recommended,
    {
        files: ["**/*.js"],
        languageOptions: {ecmaVersion: "latest", sourceType: "script"},
    },
    {
        // Plain scripts in one page, sharing their top-level names; each also loads under node
        // for its tests.
        files: ["frontends/web/*.js"],
        languageOptions: {globals: {...globals.browser, module: "readonly"}},
    },
    {
        // The page's own script sees the game's Module and what the scripts before it define.
        files: ["frontends/web/page.js"],
        languageOptions: {
            globals: Object.fromEntries(["Module", "makeControls", "keyPosition",
                                         "recordingFileName", "replayAddress", "shownArgument",
                                         "makePageSound"]
                                            .map((name) => [name, "readonly"])),
        },
    },
    {
        files: ["tests/frontends/web/*.js", "bench/web/*.js"],
        languageOptions: {globals: globals.node},
    },
    {
        // Their functions handed to the browser run in the page.
        files: ["tests/frontends/web/page_test.js", "tests/frontends/web/page_engines.js",
                "bench/web/page_figures.js", "bench/web/page_cpu.js"],
        languageOptions: {globals: {...globals.node, ...globals.browser, Module: "readonly"}},
    },
];
