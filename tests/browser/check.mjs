// Checks of the pages that pages.sh writes into DIR: the Nu Html Checker
// (vnu-jar, run with the system's Java), and in Debian's Chromium driven by
// puppeteer-core (never a browser of its own download) axe-core and the
// accessibility tree.
//   node check.mjs vnu DIR    the checker finds no error on any page
//   node check.mjs axe DIR    axe-core finds no violation on any page
//   node check.mjs tree DIR   every value cell of every table is announced
//                                with its row and column header, as the
//                                browser's accessibility tree gives them;
//                                the check fails on copies of a page with a
//                                header taken out; and a few values of the
//                                example sheets sit under their headers.
// Exits 0 when all is well, 1 with what is wrong on standard error.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const chromium = "/usr/bin/chromium";
const vnuJar = path.join(here, "node_modules/vnu-jar/build/dist/vnu.jar");

if (!fs.existsSync(path.join(here, "node_modules/puppeteer-core")) || !fs.existsSync(vnuJar)) {
    console.error(`${here}/node_modules is missing: make test installs it (npm ci there)`);
    process.exit(1);
}
const { default: puppeteer } = await import("puppeteer-core");

function pagesIn(dir) {
    return fs
        .readdirSync(dir)
        .filter((f) => f.endsWith(".html"))
        .sort()
        .map((f) => path.join(dir, f));
}

function vnu(dir) {
    const pages = pagesIn(dir);
    if (pages.length === 0) {
        console.error(`${dir}: no page to check`);
        return false;
    }
    const run = spawnSync("java", ["-jar", vnuJar, "--errors-only", ...pages], { stdio: "inherit" });
    if (run.error) console.error(`java: ${run.error.message}`);
    return run.status === 0;
}

async function launch() {
    // Chromium's sandbox cannot start as root in a container; these are
    // local files that the tests wrote, so running without it risks nothing.
    const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
    return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

async function axe(dir) {
    const pages = pagesIn(dir);
    if (pages.length === 0) console.error(`${dir}: no page to check`);
    const browser = await launch();
    let failed = false;
    try {
        for (const file of pages) {
            const page = await browser.newPage();
            await page.goto(pathToFileURL(path.resolve(file)).href);
            await page.addScriptTag({ path: path.join(here, "node_modules/axe-core/axe.min.js") });
            const result = await page.evaluate(() => window.axe.run(document));
            for (const v of result.violations) {
                failed = true;
                console.error(`${file}: ${v.id}: ${v.help} (${v.nodes.length} nodes)`);
                for (const n of v.nodes.slice(0, 3)) console.error(`    ${n.target.join(" ")}`);
            }
            if (result.passes.length === 0) {
                failed = true;
                console.error(`${file}: axe checked nothing`);
            }
            await page.close();
        }
    } finally {
        await browser.close();
    }
    return pages.length > 0 && !failed;
}

// The page's tables as the accessibility tree has them: for each value cell
// its table's name, its text and the names of its row and column headers.
async function announced(browser, file) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.resolve(file)).href);
    const cdp = await page.createCDPSession();
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    await page.close();
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const role = (n) => n.role?.value ?? "";
    const text = (n) => {
        if (n.name?.value) return n.name.value;
        return (n.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(text).join("");
    };
    // A node's children, with the ignored ones that wrap others seen through.
    const children = (n) =>
        (n.childIds ?? [])
            .map((id) => byId.get(id))
            .filter(Boolean)
            .flatMap((c) => (c.ignored || ["generic", "rowgroup", "none"].includes(role(c)) ? children(c) : [c]));
    const cellRoles = new Set(["cell", "gridcell", "rowheader", "columnheader"]);
    const cells = [];
    const tables = nodes.filter((n) => role(n) === "table" && !n.ignored);
    for (const table of tables) {
        const rows = children(table).filter((n) => role(n) === "row");
        const rowCells = rows.map((row) => children(row).filter((c) => cellRoles.has(role(c))));
        const headerRow = rowCells.find((r) => r.some((c) => role(c) === "columnheader")) ?? [];
        for (const r of rowCells) {
            r.forEach((c, index) => {
                if (role(c) !== "cell" && role(c) !== "gridcell") return;
                const value = text(c).trim();
                if (value === "") return;
                const rowHeader = r.find((h) => role(h) === "rowheader");
                const columnHeader = headerRow[index];
                cells.push({
                    table: text(table),
                    value,
                    row: rowHeader ? text(rowHeader).trim() : "",
                    column: columnHeader && role(columnHeader) === "columnheader" ? text(columnHeader).trim() : "",
                });
            });
        }
    }
    return { tables: tables.length, cells };
}

// What is wrong with the cells of one page: none at all, or one without
// its row or column header.
function problems(file, { tables, cells }) {
    const found = [];
    if (tables > 0 && cells.length === 0) found.push(`${file}: no value cell in any table`);
    for (const c of cells)
        if (c.row === "" || c.column === "")
            found.push(`${file}: "${c.value}" in "${c.table}" has row header "${c.row}" and column header "${c.column}"`);
    return found;
}

// Values of the example sheets, by hand from their bytes, where they must be
// announced: [page, table, row, column, value].
const expected = [
    ["single.html", "Env, Demo Brass", "Attack", "S2", "20"],
    ["single.html", "Freq, Demo Brass", "Coarse (Fix)", "S4", "60"],
    ["single.html", "Freq, Demo Brass", "Key Track", "S4", "OFF"],
    ["single.html", "Wave, Demo Brass", "Wave Select", "S2", "121"],
    ["single.html", "Common, Demo Brass", "AutoBend Depth", "Value", "-10"],
    ["multi.html", "Win 2, Multi Demo", "Zone Hi", "Section 2", "G 8"],
    ["multi.html", "Win 3, Multi Demo", "Poly", "Section 1", "VR"],
    ["multi.html", "Win 4, Multi Demo", "Tune", "Section 2", "-10"],
];

// Copies of a page with one header taken out: the first row header, and the
// column header S2 (or Section 2), each made a plain cell.
function broken(html) {
    const withoutRow = html.replace(/<th scope="row">([^<]*)<\/th>/, "<td>$1</td>");
    const withoutColumn = html.replace(/<th scope="col">(S2|Section 2)<\/th>/, "<td>$1</td>");
    return [
        ["a row header", withoutRow],
        ["a column header", withoutColumn],
    ];
}

async function tree(dir) {
    const pages = pagesIn(dir).map((f) => path.basename(f));
    const browser = await launch();
    const found = [];
    try {
        const cellsOf = {};
        for (const page of pages) {
            cellsOf[page] = await announced(browser, path.join(dir, page));
            found.push(...problems(page, cellsOf[page]));
        }
        for (const [page, table, row, column, value] of expected) {
            const hit = (cellsOf[page]?.cells ?? []).find((c) => c.table === table && c.row === row && c.column === column);
            if (!hit) found.push(`${page}: no cell under "${row}" and "${column}" in "${table}"`);
            else if (hit.value !== value) found.push(`${page}: "${row}", "${column}" in "${table}" is "${hit.value}", not "${value}"`);
        }
        // The check must see a header that is missing.
        const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vellumtone-tree-"));
        try {
            for (const page of ["single.html", "multi.html"]) {
                const html = fs.readFileSync(path.join(dir, page), "utf8");
                for (const [what, copy] of broken(html)) {
                    if (copy === html) {
                        found.push(`${page}: no ${what} to take out`);
                        continue;
                    }
                    const file = path.join(scratch, page);
                    fs.writeFileSync(file, copy);
                    const told = problems(page, await announced(browser, file));
                    if (process.env.VERBOSE) console.error(told.join("\n"));
                    if (told.length === 0)
                        found.push(`${page}: with ${what} taken out, every cell still has both headers`);
                }
            }
        } finally {
            fs.rmSync(scratch, { recursive: true, force: true });
        }
    } finally {
        await browser.close();
    }
    for (const line of found) console.error(line);
    return found.length === 0;
}

const [mode, ...rest] = process.argv.slice(2);
let ok = false;
if (mode === "vnu") ok = vnu(rest[0]);
else if (mode === "axe") ok = await axe(rest[0]);
else if (mode === "tree") ok = await tree(rest[0]);
else console.error("usage: node check.mjs vnu|axe|tree DIR");
process.exit(ok ? 0 : 1);
