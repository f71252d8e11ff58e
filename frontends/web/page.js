// The page around the game: loads it, draws its screens, feeds it the keys and the pace.
"use strict";

(function () {
    const root = document.documentElement;
    const screens = document.getElementById("screens");
    const picture = document.getElementById("picture");
    const upperCanvas = document.getElementById("upper");
    const lowerCanvas = document.getElementById("lower");
    // Drawn through an OffscreenCanvas where the browser has one: its pictures then go to the
    // compositor by themselves, without a commit of the whole page at every change.
    const surfaceOf = (canvas) =>
        canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
    const upperSurface = surfaceOf(upperCanvas);
    const lowerSurface = surfaceOf(lowerCanvas);
    const upper = upperSurface.getContext("2d");
    const lower = lowerSurface.getContext("2d");
    const status = document.getElementById("status");
    const pad = document.getElementById("pad");
    const startButton = document.getElementById("start");
    const toldLog = document.getElementById("told");
    // This build's content hash: every file of the page is asked for by an address with it, so
    // that a page never runs with another build's files.
    const build = document.querySelector('meta[name="zq-build"]').content;
    const ofThisBuild = (file) => `${file}?v=${encodeURIComponent(build)}`;
    // Texts kept in the live region: enough for a screen reader to go back over.
    const toldKept = 50;

    // What tests and curious people can read.
    const page = {
        answerShown: null, // W's answer while it is shown
        noteShown: null, // the page's own note (what Save recording did) while it is shown
        colours: "ds", // "high-contrast" while the dark item colours are shown lighter
        scale: "whole", // "fit" while the screens take the largest size that fits
        facts: null, // what the game's code tells of itself and of every frontend, at start
        firstFrameAt: null, // performance.now() when the first frame was drawn
        framesCompleted: () => (loaded ? Module._zq_frames_completed() : 0),
        keysHeld: 0, // as last handed to the game
        pixelsPerDsPixel: 1, // device pixels across one DS pixel, as laid out
        problem: null,
        replayStatus: "", // what the status line says of ?replay='s recording
        reviewCell: null, // [column, row] of the review's cursor while a review lasts
        fieldRows: null, // the field's rows while they are shown
        // The RGBA pixels a screen's canvas holds ("upper" or "lower"), as drawn.
        // Before the game's code has loaded too: the canvases are then blank.
        screenPixels: (id) => screenContext(id === "upper" ? 0 : 1)
            .getImageData(0, 0, upperSurface.width / prescale, upperSurface.height / prescale)
            .data,
        told: [], // every text the live region was given, in order
    };
    window.zqPage = page;
    const parameters = new URLSearchParams(location.search);

    let loaded = false; // the game's exports may be called
    // From the game's code once it has loaded: the frame rate, the screens, the limits, the keys.
    let facts = null;
    let controls = null;
    let upperImage = null;
    let lowerImage = null;
    let wakeEarly = null; // ends a wait that input may end, at once

    function reportProblem(text) {
        page.problem = text;
        status.textContent = text;
        status.hidden = false;
        root.classList.add("stopped");
        console.error(text);
    }

    // Each new text the game shows, and each "where am I" answer, goes to the live region once.
    function tell(text) {
        page.told.push(text);
        const line = document.createElement("p");
        line.textContent = text;
        toldLog.appendChild(line);
        while (toldLog.childElementCount > toldKept)
            toldLog.firstElementChild.remove();
    }

    function cString(start) {
        const end = Module.HEAPU8.indexOf(0, start);
        return new TextDecoder().decode(Module.HEAPU8.subarray(start, end));
    }

    // W's answer is also shown whole, for as long as it takes to read (an unhurried 200 words
    // a minute) or until the next key.
    const answerBox = document.getElementById("answer");
    const answerText = document.getElementById("answer-text");
    let answerTimer = null;
    const answerWhere = document.getElementById("answer-where");
    const answerReview = document.getElementById("answer-review");
    function showAnswer(text, review = false) {
        hideNote();
        answerWhere.hidden = review;
        answerReview.hidden = !review;
        answerText.textContent = text;
        answerBox.hidden = false;
        answerBox.scrollTop = 0;
        page.answerShown = text;
        clearTimeout(answerTimer);
        const words = text.split(/\s+/).length;
        answerTimer = setTimeout(hideAnswer, Math.max(4000, 1500 + 300 * words));
    }
    function hideAnswer() {
        clearTimeout(answerTimer);
        answerBox.hidden = true;
        page.answerShown = null;
    }

    // A note of the page's own, told in the live region and shown over the foot of the screens
    // for as long as it takes to read or until the next key.
    const noteBox = document.getElementById("note");
    let noteTimer = null;
    function tellNote(text) {
        tell(text);
        hideAnswer();
        noteBox.textContent = text;
        noteBox.hidden = false;
        page.noteShown = text;
        clearTimeout(noteTimer);
        noteTimer = setTimeout(hideNote, Math.max(4000, 1500 + 300 * text.split(/\s+/).length));
    }
    function hideNote() {
        clearTimeout(noteTimer);
        noteBox.hidden = true;
        page.noteShown = null;
    }

    // The frontend's own question, not a DS key: the game and its recording never see it.
    function whereAmI() {
        if (!loaded)
            return;
        const answer = cString(Module._zq_where_am_i());
        tell(answer);
        showAnswer(answer);
    }

    // The review of the field: its words come from the game's code, told in the live region and
    // shown as W's answer is; its cursor is a frame over the upper screen, not in the canvas.
    const reviewCursor = document.getElementById("review-cursor");
    function placeReviewCursor() {
        const cell = loaded ? Module._zq_review_cell() : -1;
        page.reviewCell = cell < 0 ? null : [cell % 256, Math.floor(cell / 256)];
        reviewCursor.hidden = cell < 0;
        if (cell < 0)
            return;
        const [column, row] = page.reviewCell;
        // The picture's CSS pixels are DS pixels; the field starts on the second row of cells.
        reviewCursor.style.left = `${parseFloat(upperCanvas.style.left || "0") + column * 8 - 1}px`;
        reviewCursor.style.top = `${parseFloat(upperCanvas.style.top || "0") + row * 8 + 7}px`;
    }
    function showReview(text) {
        placeReviewCursor();
        showAnswer(text, true);
        answerReview.querySelector("span").hidden = page.reviewCell === null;
    }
    function tellReview(text) {
        if (!text)
            return;
        tell(text);
        showReview(text);
    }
    function startOrEndReview() {
        const text = cString(Module._zq_review_toggle());
        if (Module._zq_review_cell() >= 0)
            releaseAll(); // the robot stops where it is
        tellReview(text);
    }

    // The field's rows, numbered, as a list under the screens until F or the button again.
    const fieldRows = document.getElementById("field-rows");
    const fieldRowsList = document.getElementById("field-rows-list");
    const fieldButton = document.getElementById("show-field");
    function showFieldRows(shown) {
        const rows = shown ? cString(Module._zq_field_rows()).split("\n") : [];
        fieldRowsList.replaceChildren(...rows.map((row) => {
            const item = document.createElement("li");
            item.textContent = row;
            return item;
        }));
        fieldRows.hidden = !shown;
        fitScreens(); // at once: in the next frame the screens would lie over the rows meanwhile
        fieldButton.setAttribute("aria-pressed", String(shown));
        page.fieldRows = shown ? rows : null;
        // Told, as the window speaks its rows: a player who does not see them learns they came.
        tell(shown ? `The field's ${rows.length} rows are listed under the screens.`
                   : "The field's rows are hidden.");
    }
    fieldButton.addEventListener("click", () => {
        if (loaded)
            showFieldRows(fieldRows.hidden);
    });

    // R and F, and while a review lasts the arrows and Esc: the page's own keys, which the game
    // and its recording never see. True for a key taken.
    function reviewKey(event, down, position) {
        if (position === "KeyR" || position === "KeyF") {
            event.preventDefault();
            if (down && !event.repeat && loaded) {
                if (position === "KeyR")
                    startOrEndReview();
                else
                    showFieldRows(fieldRows.hidden);
            }
            return true;
        }
        if (!page.reviewCell || !controls)
            return false;
        if (event.key === "Escape") {
            if (down)
                tellReview(cString(Module._zq_review_leave()));
            return true;
        }
        const { up, down: downKey, left, right } = controls.dsKeys;
        const directions = controls.keyForCode(position) & (up | downKey | left | right);
        if (!directions)
            return false;
        event.preventDefault();
        if (down)
            tellReview(cString(Module._zq_review_move(directions)));
        return true;
    }

    // Keys: the keyboard's and every touching pointer's, together.
    const codesDown = new Set();
    const pointerKeys = new Map();

    const padArms = [...pad.querySelectorAll(".arm")];

    function sendKeys() {
        let touched = 0;
        for (const keys of pointerKeys.values())
            touched |= keys;
        const dsKeys = controls ? controls.dsKeys : {};
        for (const arm of padArms)
            arm.classList.toggle("pressed", (touched & dsKeys[arm.dataset.key]) !== 0);
        startButton.classList.toggle("pressed", (touched & dsKeys.start) !== 0);
        let held = touched;
        for (const code of codesDown)
            held |= controls.keyForCode(code);
        if (held & ~page.keysHeld) { // a key newly down
            hideAnswer();
            hideNote();
        }
        page.keysHeld = held;
        if (loaded)
            Module._zq_set_keys(held);
        if (wakeEarly)
            wakeEarly();
    }

    // The game area has the keyboard, and Enter there is Start: it is focused at start, and Esc
    // from any control gives it the keys back. On the game area Esc goes on as any other key
    // (the game has no use for it).
    function focusGame() {
        if (document.activeElement !== screens)
            screens.focus({ preventScroll: true });
    }
    function escapeToGame(event, down) {
        if (keyPosition(event) !== "Escape" || event.target === screens)
            return false;
        if (down) {
            event.preventDefault();
            focusGame();
        }
        return true;
    }
    focusGame();

    // Enter or Space on a focused control works that control; elsewhere they are Start. A list
    // to choose from takes the keys it chooses with too.
    function onControl(event) {
        const target = event.target;
        if (!(target instanceof Element))
            return false;
        if (target.closest("select") && /^(Arrow|Page|Home$|End$)/.test(event.key))
            return true;
        return target.closest("button, a[href], input, select, dialog") !== null &&
               (event.key === "Enter" || event.key === " ");
    }

    // The key list's keys are the game's code's, which its greeting names: F1 is the key list's,
    // as in the window, not the browser's help.
    function isKeyListKey(event) {
        return facts !== null && facts.keyListKeys.includes(event.key);
    }

    function onKey(event, down) {
        // A key pressed says there is a keyboard: a touch layout then shows its help too.
        if (down)
            root.classList.add("keyboard");
        if (event.ctrlKey || event.metaKey || event.altKey)
            return;
        const listKey = isKeyListKey(event);
        if (keyList.open) {
            // The dialog has the keyboard, and no key reaches the game: Esc (the browser's
            // own), ?, F1 or a click outside its box closes it.
            if (listKey)
                event.preventDefault();
            if (down && listKey)
                showKeyList(false);
            return;
        }
        if (down && listKey) {
            event.preventDefault();
            showKeyList(true);
            return;
        }
        if (escapeToGame(event, down) || onControl(event))
            return;
        const position = keyPosition(event);
        if (reviewKey(event, down, position))
            return;
        if (position === "KeyW") {
            event.preventDefault();
            if (down && !event.repeat)
                whereAmI();
            return;
        }
        if (position === "KeyD") {
            event.preventDefault();
            if (down && !event.repeat)
                downloadRecording();
            return;
        }
        if (position === "KeyN") {
            event.preventDefault();
            if (down && !event.repeat)
                toggleSounds();
            return;
        }
        if (!controls || !controls.keyForCode(position))
            return;
        event.preventDefault();
        if (down)
            codesDown.add(position);
        else
            codesDown.delete(position);
        sendKeys();
    }
    window.addEventListener("keydown", (event) => onKey(event, true));
    window.addEventListener("keyup", (event) => onKey(event, false));

    function releaseAll() {
        codesDown.clear();
        pointerKeys.clear();
        sendKeys();
    }
    window.addEventListener("blur", releaseAll);
    document.addEventListener("visibilitychange", () => {
        if (document.hidden)
            releaseAll();
    });

    function trackPointers(element, keysAt) {
        element.addEventListener("pointerdown", (event) => {
            event.preventDefault();
            element.setPointerCapture(event.pointerId);
            pointerKeys.set(event.pointerId, keysAt(event));
            sendKeys();
        });
        element.addEventListener("pointermove", (event) => {
            if (!pointerKeys.has(event.pointerId))
                return;
            pointerKeys.set(event.pointerId, keysAt(event));
            sendKeys();
        });
        const release = (event) => {
            if (pointerKeys.delete(event.pointerId))
                sendKeys();
        };
        for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
            element.addEventListener(type, release);
        element.addEventListener("contextmenu", (event) => event.preventDefault());
    }
    trackPointers(pad, (event) => {
        if (!controls)
            return 0;
        const box = pad.getBoundingClientRect();
        const radius = box.width / 2;
        return controls.padKeys((event.clientX - box.left - radius) / radius,
                                (event.clientY - box.top - box.height / 2) / radius);
    });
    trackPointers(startButton, () => (controls ? controls.dsKeys.start : 0));
    // Worked from the keyboard (Enter or Space while it has the focus) or by a screen reader,
    // Start and each of the pad's buttons are a tap: the key latch keeps the key down until the
    // game has read it. A finger's press is the pointers' above (the pad's buttons let pointers
    // through to the pad, where sliding between them and the diagonals work).
    function tapKey(name) {
        if (!controls)
            return;
        pointerKeys.set("keyboard", controls.dsKeys[name]);
        sendKeys();
        pointerKeys.delete("keyboard");
        sendKeys();
    }
    startButton.addEventListener("click", (event) => {
        if (event.detail === 0)
            tapKey("start");
    });
    for (const arm of padArms)
        arm.addEventListener("click", () => tapKey(arm.dataset.key));

    // Touch controls where there is a touch screen. Pinch zoom works (the page's CSS turns
    // only double-tap zoom off).
    if (matchMedia("(any-pointer: coarse)").matches || navigator.maxTouchPoints > 0)
        root.classList.add("touch");

    // The help line, which the player may hide (remembered in this browser), and every key.
    const help = document.getElementById("help");
    const showHelp = document.getElementById("show-help");
    const keyList = document.getElementById("key-list");
    const helpHiddenKey = "zovrantequimbles.helpHidden";
    // The focus on the control that hides goes to the one shown in its place, not to the page.
    function setHelpHidden(hidden) {
        const focused = help.contains(document.activeElement) ||
                        document.activeElement === showHelp;
        help.hidden = hidden;
        showHelp.hidden = !hidden;
        // Fitted at once, not in the next frame: the screens, fitted to the box without the line,
        // would lie over it meanwhile and take a click meant for one of its buttons.
        fitScreens();
        if (focused)
            (hidden ? showHelp : document.getElementById("hide-help")).focus();
        try {
            if (hidden)
                localStorage.setItem(helpHiddenKey, "1");
            else
                localStorage.removeItem(helpHiddenKey);
        } catch {
            // Storage refused (a private window): hidden for this visit only.
        }
    }
    // A real dialog: focus moves into it, stays there, and goes back where it was on closing.
    let focusBeforeKeyList = null;
    function showKeyList(shown) {
        if (shown && !keyList.open) {
            focusBeforeKeyList = document.activeElement;
            releaseAll();
            keyList.showModal();
            document.getElementById("close-keys").focus();
        } else if (!shown && keyList.open) {
            keyList.close();
        }
    }
    // A click on the backdrop lands on the dialog itself, outside its content.
    keyList.addEventListener("click", (event) => {
        const box = keyList.getBoundingClientRect();
        const outside = event.clientX < box.left || event.clientX > box.right ||
                        event.clientY < box.top || event.clientY > box.bottom;
        if (event.target === keyList && outside)
            showKeyList(false);
    });
    // The close event comes a task after the list closed, and the browser may have given the
    // focus back already, and a key (Esc again) moved it on since: only a focus left nowhere or
    // in the closed list is put back.
    keyList.addEventListener("close", () => {
        const lost = document.activeElement === null || document.activeElement === document.body ||
                     keyList.contains(document.activeElement);
        if (lost && focusBeforeKeyList && focusBeforeKeyList.isConnected)
            focusBeforeKeyList.focus();
        focusBeforeKeyList = null;
    });
    let helpHidden = false;
    try {
        helpHidden = localStorage.getItem(helpHiddenKey) === "1";
    } catch {
        helpHidden = false;
    }
    help.hidden = helpHidden;
    showHelp.hidden = !helpHidden;
    document.getElementById("hide-help").addEventListener("click", () => setHelpHidden(true));
    showHelp.addEventListener("click", () => setHelpHidden(false));
    document.getElementById("show-keys").addEventListener("click", () => showKeyList(true));
    document.getElementById("where").addEventListener("click", whereAmI);
    // A control clicked with a mouse gives the keyboard back to the game, so that Enter and
    // Space are Start again; one worked from the keyboard, by touch or by a screen reader keeps
    // its focus (a screen reader's place would jump away otherwise).
    let lastPointerType = "";
    document.addEventListener("pointerdown", (event) => {
        lastPointerType = event.pointerType;
    }, true);
    for (const button of document.querySelectorAll("#help button, #show-help"))
        button.addEventListener("click", (event) => {
            if (event.detail > 0 && lastPointerType === "mouse")
                focusGame();
        });
    document.getElementById("close-keys").addEventListener("click", () => showKeyList(false));

    // Stacked or side by side, whichever gives the larger whole number of device pixels per DS
    // pixel (stacked on a tie), as the window chooses: the game's own layout code decides. The
    // player may fix one (the Layout button, ?layout=), remembered in this browser. The picture
    // is placed by a transform from the viewport's corner: layout rounds lengths to fractions
    // of a CSS pixel that are not whole device pixels, and the browser then stretches the
    // canvas by a pixel or two.
    const layouts = ["auto", "stacked", "side-by-side"];
    const layoutKey = "zovrantequimbles.layout";
    const layoutButton = document.getElementById("layout");
    let layout = "auto";
    try {
        layout = localStorage.getItem(layoutKey) || "auto";
    } catch {
        layout = "auto";
    }
    function setLayout(chosen, remember) {
        layout = layouts.includes(chosen) ? chosen : "auto";
        layoutButton.textContent = "Layout: " + layout.replace(/-/g, " ");
        if (remember) {
            try {
                localStorage.setItem(layoutKey, layout);
            } catch {
                // Storage refused (a private window): for this visit only.
            }
        }
        fitScreens();
    }
    function fitScreens() {
        if (!loaded)
            return;
        const ratio = window.devicePixelRatio || 1;
        const box = screens.getBoundingClientRect();
        const at = Module._zq_layout(layouts.indexOf(layout), box.left, box.top, box.width,
                                     box.height, ratio, sizing === "fit" ? 1 : 0) / 4;
        const [sideBySide, scale, ...rectangles] = Module.HEAP32.subarray(at, at + 17);
        const [whole, upper, lower] = [0, 4, 8].map((from) => rectangles.slice(from, from + 4));
        const fitted = rectangles[12] === 1;
        const [dsWidth, dsHeight] = rectangles.slice(13, 15);
        const side = sideBySide === 1;
        root.classList.toggle("side-by-side", side);
        root.classList.toggle("fitted", fitted);
        setPrescale(fitted ? scale : 1);
        page.arrangement = side ? "side-by-side" : "stacked";
        // Inside the picture in DS pixels, which the transform scales to device pixels.
        const [left, top, width, height] = whole;
        page.pixelsPerDsPixel = fitted ? width / dsWidth : scale;
        picture.style.width = `${dsWidth}px`;
        picture.style.height = `${dsHeight}px`;
        // Each screen starts on a whole device pixel, as the layout places it.
        const [scaleX, scaleY] = fitted ? [width / dsWidth, height / dsHeight] : [scale, scale];
        for (const [canvas, [x, y]] of [[upperCanvas, upper], [lowerCanvas, lower]]) {
            canvas.style.left = `${(x - left) / scaleX}px`;
            canvas.style.top = `${(y - top) / scaleY}px`;
        }
        picture.style.transform = `translate(${left / ratio}px, ${top / ratio}px) ` +
                                  `scale(${scaleX / ratio}, ${scaleY / ratio})`;
        picture.style.visibility = "visible";
        placeReviewCursor();
    }
    layoutButton.addEventListener("click", () => {
        setLayout(layouts[(layouts.indexOf(layout) + 1) % layouts.length], true);
    });

    // Whole numbers of device pixels a DS pixel, or the largest size that fits, kept sharp
    // (the Scale button, ?scale=); remembered in this browser.
    const sizings = ["whole", "fit"];
    const sizingKey = "zovrantequimbles.scale";
    const scaleButton = document.getElementById("scale");
    let sizing = "whole";
    try {
        sizing = localStorage.getItem(sizingKey) || "whole";
    } catch {
        sizing = "whole";
    }
    function setSizing(chosen, remember) {
        sizing = sizings.includes(chosen) ? chosen : "whole";
        page.scale = sizing;
        scaleButton.textContent = "Scale: " + sizing;
        if (remember) {
            try {
                localStorage.setItem(sizingKey, sizing);
            } catch {
                // Storage refused (a private window): for this visit only.
            }
        }
        fitScreens();
    }
    scaleButton.addEventListener("click", () => {
        setSizing(sizings[(sizings.indexOf(sizing) + 1) % sizings.length], true);
    });
    // Placed in the next frame, not in the observer's call: fitting can change the screens' box
    // (the side-by-side class moves the help line), and a box changed during the observers' turn
    // is a "ResizeObserver loop completed with undelivered notifications" error.
    new ResizeObserver(() => requestAnimationFrame(fitScreens)).observe(screens);
    window.addEventListener("resize", fitScreens);
    setLayout(parameters.get("layout") || layout, parameters.has("layout"));
    setSizing(parameters.get("scale") || sizing, parameters.has("scale"));

    // High contrast shows the dark item colours lighter, in the game's code as it hands the
    // pixels over; the DS's own colours otherwise. Chosen by the Colours button or ?colours=,
    // remembered in this browser.
    const colourSchemes = ["ds", "high-contrast"];
    const coloursKey = "zovrantequimbles.colours";
    const coloursButton = document.getElementById("colours");
    let colours = "ds";
    try {
        colours = localStorage.getItem(coloursKey) || "ds";
    } catch {
        colours = "ds";
    }
    function setColours(chosen, remember) {
        colours = colourSchemes.includes(chosen) ? chosen : "ds";
        page.colours = colours;
        coloursButton.textContent = colours === "ds" ? "Colours: DS" : "Colours: high contrast";
        coloursButton.setAttribute("aria-pressed", String(colours !== "ds"));
        if (remember) {
            try {
                localStorage.setItem(coloursKey, colours);
            } catch {
                // Storage refused (a private window): for this visit only.
            }
        }
        if (loaded) {
            Module._zq_set_colours(colours === "ds" ? 0 : 1);
            if (wakeEarly)
                wakeEarly();
        }
    }
    coloursButton.addEventListener("click", () => {
        setColours(colourSchemes[(colourSchemes.indexOf(colours) + 1) % colourSchemes.length],
                   true);
    });
    setColours(parameters.get("colours") || colours, parameters.has("colours"));

    // Sounds that place the robot (page_sound.js), from the samples the game's code hands over
    // for each frame; turned on by the Sounds button or ?sounds=on, remembered in this browser.
    const soundsKey = "zovrantequimbles.sounds";
    const soundsButton = document.getElementById("sounds");
    const sound = makePageSound(window.AudioContext || window.webkitAudioContext);
    page.sound = { on: () => sound.on, rate: sound.rate, handed: sound.handed };
    let soundsOn = false;
    try {
        soundsOn = localStorage.getItem(soundsKey) === "on";
    } catch {
        soundsOn = false;
    }
    function setSounds(wanted, remember) {
        soundsOn = wanted;
        sound.setOn(wanted);
        soundsButton.textContent = wanted ? "Sounds: on" : "Sounds: off";
        soundsButton.setAttribute("aria-pressed", String(wanted));
        if (remember) {
            try {
                localStorage.setItem(soundsKey, wanted ? "on" : "off");
            } catch {
                // Storage refused (a private window): for this visit only.
            }
        }
        if (loaded)
            Module._zq_set_sounds(wanted ? 1 : 0);
    }
    // N does what the button does, and says which way it went, as the window's F6 does.
    function toggleSounds() {
        setSounds(!soundsOn, true);
        tellNote(soundsOn ? "Sounds on" : "Sounds off");
    }
    soundsButton.addEventListener("click", () => setSounds(!soundsOn, true));
    setSounds(parameters.has("sounds") ? parameters.get("sounds") === "on" : soundsOn,
              parameters.has("sounds"));
    // A browser starts a page's sound only once the player has pressed or touched something.
    for (const type of ["keydown", "pointerdown"])
        window.addEventListener(type, () => sound.wake(), { capture: true });

    // How Where am I lists the things: how many, and those not yet bumped into first or only.
    // Chosen by the two controls or ?where-count= and ?where-untouched=, remembered in this
    // browser; the game's code reads the values, as the other programs' flags.
    const whereCount = document.getElementById("where-count");
    const whereUntouched = document.getElementById("where-untouched");
    const whereKeys = {
        count: "zovrantequimbles.where-count",
        untouched: "zovrantequimbles.where-untouched",
    };
    function storedWhere(key) {
        try {
            return localStorage.getItem(key) || "";
        } catch {
            return "";
        }
    }
    // One of the two ("count" or "untouched"); a value the game's code refuses changes nothing.
    function setWhere(which, value, remember) {
        const values = which === "count" ? [value, ""] : ["", value];
        if (!value || !Module.ccall("zq_set_where", "number", ["string", "string"], values))
            return;
        (which === "count" ? whereCount : whereUntouched).value = value;
        if (remember) {
            try {
                localStorage.setItem(whereKeys[which], value);
            } catch {
                // Storage refused (a private window): for this visit only.
            }
        }
    }
    function startWhere() {
        for (let count = 1; count <= facts.whereCountMax; ++count)
            whereCount.add(new Option(String(count), String(count)));
        whereCount.value = String(facts.whereCountDefault);
        for (const which of ["count", "untouched"]) {
            const parameter = "where-" + which;
            setWhere(which, storedWhere(whereKeys[which]), false);
            if (parameters.has(parameter))
                setWhere(which, parameters.get(parameter), true);
        }
    }
    whereCount.addEventListener("change", () => setWhere("count", whereCount.value, true));
    whereUntouched.addEventListener("change",
                                    () => setWhere("untouched", whereUntouched.value, true));

    // The game so far as a recording, downloaded as a file the runner and the window replay.
    // Where it went (the name it was given; the browser puts it with its downloads) is told, as
    // is what stopped it.
    function downloadRecording() {
        if (!loaded) {
            tellNote("The recording could not be saved: the game is not running.");
            return;
        }
        const name = recordingFileName(new Date());
        try {
            const start = Module._zq_recording();
            const end = Module.HEAPU8.indexOf(0, start);
            const blob = new Blob([Module.HEAPU8.slice(start, end)], { type: "text/plain" });
            const link = document.createElement("a");
            link.href = URL.createObjectURL(blob);
            link.download = name;
            link.click();
            setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        } catch (error) {
            tellNote(`The recording could not be saved: ${error.message}`);
            return;
        }
        tellNote(`Recording saved as ${name} in the browser's downloads.`);
    }

    document.getElementById("save-recording").addEventListener("click", downloadRecording);

    // The pictures look straight into the game's memory; views made anew whenever it grows.
    function viewPictures() {
        const { screenWidth, screenHeight } = facts;
        const pixels = Module._zq_frame_pixels();
        const bytes = screenWidth * screenHeight * 4;
        const view = (offset) => new Uint8ClampedArray(Module.HEAPU8.buffer, pixels + offset,
                                                       bytes);
        upperImage = new ImageData(view(0), screenWidth, screenHeight);
        lowerImage = new ImageData(view(bytes), screenWidth, screenHeight);
    }

    // Fitted, a canvas holds its screen at the whole factor below the size shown, enlarged from
    // a canvas of the DS's own pixels without smoothing; the browser's smooth step does the
    // rest, so each DS pixel stays a square of its colour and only its edges blend.
    let prescale = 1;
    const dsCanvases = [null, null];
    function screenContext(screen) {
        if (prescale > 1)
            return dsCanvases[screen].getContext("2d");
        return screen === 0 ? upper : lower;
    }
    function setPrescale(factor) {
        if (factor === prescale)
            return;
        prescale = factor;
        for (const [screen, surface] of [upperSurface, lowerSurface].entries()) {
            if (factor > 1 && !dsCanvases[screen]) {
                dsCanvases[screen] = document.createElement("canvas");
                dsCanvases[screen].width = facts.screenWidth;
                dsCanvases[screen].height = facts.screenHeight;
            }
            surface.width = facts.screenWidth * factor;
            surface.height = facts.screenHeight * factor;
            const context = screen === 0 ? upper : lower;
            context.imageSmoothingEnabled = false;
        }
        if (upperImage)
            for (const screen of [0, 1])
                putScreen(screen, 0, 0, facts.screenWidth, facts.screenHeight);
    }

    // A rectangle of a screen (0 the upper, 1 the lower) from the game's pixels to its canvas.
    function putScreen(screen, left, top, width, height) {
        if (upperImage.data.buffer !== Module.HEAPU8.buffer)
            viewPictures(); // the memory grew: the views of the old one are empty
        const image = screen === 0 ? upperImage : lowerImage;
        const context = screen === 0 ? upper : lower;
        if (prescale === 1) {
            context.putImageData(image, 0, 0, left, top, width, height);
            return;
        }
        dsCanvases[screen].getContext("2d").putImageData(image, 0, 0, left, top, width, height);
        context.drawImage(dsCanvases[screen], left, top, width, height, left * prescale,
                          top * prescale, width * prescale, height * prescale);
    }

    // A canvas whose context the browser lost and gave back (after a GPU reset, say) is blank,
    // and only what changes is drawn otherwise: it is drawn again whole.
    [upperSurface, lowerSurface].forEach((surface, screen) =>
        surface.addEventListener("contextrestored", () => {
            (screen === 0 ? upper : lower).imageSmoothingEnabled = false;
            if (upperImage)
                putScreen(screen, 0, 0, facts.screenWidth, facts.screenHeight);
        }));

    // The game's facts, once its code has loaded; the canvases then take the DS's screen size
    // and the gap between them, still hidden until fitScreens places them.
    function takeFacts() {
        facts = JSON.parse(cString(Module._zq_facts()));
        page.facts = facts;
        controls = makeControls(facts);
        for (const surface of [upperSurface, lowerSurface]) {
            surface.width = facts.screenWidth;
            surface.height = facts.screenHeight;
        }
        for (const canvas of [upperCanvas, lowerCanvas]) {
            canvas.style.width = `${facts.screenWidth}px`;
            canvas.style.height = `${facts.screenHeight}px`;
        }
        picture.style.background = "#" + facts.gapColour.toString(16).padStart(6, "0");
        const substitutes = document.createElement("ul");
        for (const phrase of facts.highContrastColours) {
            const item = document.createElement("li");
            item.textContent = phrase;
            substitutes.appendChild(item);
        }
        document.getElementById("high-contrast-colours").after(substitutes);
    }

    // Percent-encoded, so that every character of the setting, NUL too, reaches the check.
    const gameArguments =
        parameters.has("clock") ? [encodeURIComponent(parameters.get("clock"))] : [];
    window.Module = {
        arguments: gameArguments,
        print: (text) => console.log(text),
        locateFile: (file) => ofThisBuild(file),
        printErr: (text) => console.warn(text),
        // ?replay='s recording is fetched once the game's code can say how large one may be;
        // main then runs with it.
        noInitialRun: parameters.has("replay"),
        onRuntimeInitialized() {
            takeFacts();
            viewPictures();
            loaded = true;
            fitScreens();
            setColours(colours, false);
            startWhere();
            setSounds(soundsOn, false);
            Module._zq_set_repeat(parameters.get("repeat") === "0" ? 0 : 1);
            sendKeys();
            if (!parameters.has("replay"))
                return;
            fetchReplay(parameters.get("replay"), facts.replayLimitBytes).then((bytes) => {
                const at = Module._zq_replay_buffer(bytes.length);
                Module.HEAPU8.set(bytes, at);
                Module.callMain(gameArguments);
            }).catch((error) => {
                loaded = false;
                reportProblem(error.message);
            });
        },
        onAbort(what) {
            loaded = false;
            const hint = location.protocol === "file:" ? " (serve the folder over HTTP)" : "";
            reportProblem("The game could not run" + hint + ": " + what);
        },
        // The game's one wait, for as long as its session says (web/page_frontend.h): true
        // when input ended it early, where it may.
        waitOnPage(milliseconds, wakeable) {
            return new Promise((resolve) => {
                const end = (input) => {
                    wakeEarly = null;
                    resolve(input ? 1 : 0);
                };
                // A hidden tab waits for animation frames, which stop: play pauses.
                if (document.hidden) {
                    requestAnimationFrame(() => end(false));
                    return;
                }
                // A timer, not animation frames: the browser then paints only when a canvas
                // changed, where an animation frame loop would have it composite sixty times a
                // second.
                const timer = setTimeout(() => end(false), milliseconds);
                if (wakeable)
                    wakeEarly = () => {
                        clearTimeout(timer);
                        end(true);
                    };
            });
        },
        // Only the part of a screen that changed: the browser then paints no more than that.
        drawScreen(screen, left, top, width, height) {
            putScreen(screen, left, top, width, height);
            if (page.firstFrameAt === null) {
                page.firstFrameAt = performance.now();
                status.hidden = true;
            }
        },
        playSound: (firstSample, samples) => sound.play(firstSample, samples),
        reportProblem,
        reviewEnded: showReview,
        showNotice,
        tell,
    };

    // The game's notices (a replay's progress and hand-over) on the status line, each for as
    // long as the game says; a problem shown there stays.
    let noticeTimer = null;
    function showNotice(text, milliseconds) {
        if (page.problem)
            return;
        clearTimeout(noticeTimer);
        const show = (shown) => {
            status.textContent = shown;
            status.hidden = shown === "";
            page.replayStatus = shown;
        };
        show(text);
        noticeTimer = setTimeout(() => {
            if (!page.problem)
                show("");
        }, milliseconds);
    }

    function startGame() {
        const game = document.createElement("script");
        game.src = ofThisBuild("zovrantequimbles.js");
        game.onerror = () => reportProblem("The game's code could not be loaded.");
        document.body.appendChild(game);
    }

    // ?replay=: a recording on this site, played at the DS's pace; then the player has the keys.
    // It is downloaded whole, so it is read only up to `limit` bytes: a larger one is refused
    // by its length if the server says it, else the download is stopped there. A server that
    // sends nothing for `replayStallMs`, before its answer or in the middle, is given up on.
    const replayStallMs = 10000;
    async function fetchReplay(value, limit) {
        const address = replayAddress(value, location.href);
        if (address.error)
            throw new Error(address.error);
        const cannot = (why) =>
            new Error(`The recording "${shownArgument(value)}" cannot be played: ${why}.`);
        const stop = new AbortController();
        let stalled = false;
        let stallTimer = null;
        const watch = () => {
            clearTimeout(stallTimer);
            stallTimer = setTimeout(() => {
                stalled = true;
                stop.abort();
            }, replayStallMs);
        };
        try {
            watch();
            return await readReplay(address.url, limit, cannot, stop.signal, watch,
                                    () => stalled);
        } finally {
            clearTimeout(stallTimer);
        }
    }

    async function readReplay(url, limit, cannot, signal, watch, stalled) {
        const seconds = replayStallMs / 1000;
        let response;
        try {
            response = await fetch(url, { mode: "same-origin", credentials: "same-origin",
                                          signal });
        } catch {
            throw cannot(stalled() ? `the server did not answer in ${seconds} s`
                                   : "it could not be loaded");
        }
        watch();
        if (!response.ok)
            throw cannot(`the server answered ${response.status}`);
        const tooLarge = cannot(`it is larger than ${limit / (1 << 20)} MiB`);
        const declared = response.headers.get("content-length");
        if (!response.headers.get("content-encoding") && declared !== null &&
            Number(declared) > limit) {
            response.body.cancel();
            throw tooLarge;
        }
        const reader = response.body.getReader();
        const pieces = [];
        let length = 0;
        for (;;) {
            let piece;
            try {
                piece = await reader.read();
            } catch {
                throw cannot(stalled() ? `the server sent nothing more for ${seconds} s`
                                       : "it could not be loaded");
            }
            if (piece.done)
                break;
            watch();
            length += piece.value.length;
            if (length > limit) {
                reader.cancel();
                throw tooLarge;
            }
            pieces.push(piece.value);
        }
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const piece of pieces) {
            bytes.set(piece, at);
            at += piece.length;
        }
        return bytes;
    }

    // Kept for playing with no network, and installable, where the browser allows a worker (a
    // page from file: or a plain-HTTP host elsewhere than this computer has none).
    if ("serviceWorker" in navigator && window.isSecureContext &&
        location.protocol !== "file:") {
        window.addEventListener("load", () => {
            // A new build's worker is looked for at every visit, and installs beside the open
            // pages' one; with no network the look fails, and the kept build plays.
            navigator.serviceWorker.register("service-worker.js").then(
                (registration) => registration.update().catch(() => {}),
                (error) => console.warn(`The page cannot be kept for offline play: ${error.message}`));
        });
    }

    if (location.protocol === "file:") {
        // Opened from the disk: the browser will not fetch the WebAssembly, so the game is not
        // started, and the status says what to do instead.
        page.problem = "served";
        status.textContent = "This page must be served by a web server: in its folder run " +
            "python3 -m http.server 8000, then open http://localhost:8000/";
        root.classList.add("stopped");
    } else {
        startGame();
    }
})();
