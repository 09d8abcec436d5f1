// Loads a page of the product site in Debian's headless Chromium, as a user's browser would, and
// keeps a screenshot of it. Prints one line of JSON with what the page showed.
//
//   node pages.mjs signup URL NAME PASSWORD SCREENSHOT   the terms of use; signs up through its form
//   node pages.mjs show URL SCREENSHOT                   any page: its title, first heading and text
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const [mode, url, ...rest] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'mvt-chromium-'));
const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
];
// Chromium's sandbox refuses to start as root, which is how CI runs.
if (process.getuid && process.getuid() === 0)
    args.push('--no-sandbox');

const browser = await puppeteer.launch({
    executablePath: process.env.MVT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    timeout: 60000,
});
let status = 0;
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 700 });
    const response = await page.goto(url, { waitUntil: 'load', timeout: 30000 });
    const result = { status: response.status() };
    if (mode === 'signup') {
        const [name, password, screenshot] = rest;
        result.form = await page.$$eval('form input[name="name"], form input[name="password"]', (inputs) => inputs.length);
        await page.type('input[name="name"]', name);
        await page.type('input[name="password"]', password);
        const [answer] = await Promise.all([
            page.waitForNavigation({ waitUntil: 'load', timeout: 30000 }),
            page.click('form button[type="submit"]'),
        ]);
        result.answerStatus = answer ? answer.status() : 0;
        result.notice = await page.$eval('#notice', (element) => element.textContent).catch(() => '');
        // The page the user reads after sending: the notice of the sign-up, with the form to try again.
        await page.screenshot({ path: screenshot, fullPage: true });
    } else {
        const [screenshot] = rest;
        await page.screenshot({ path: screenshot, fullPage: true });
    }
    result.title = await page.title();
    result.heading = await page.$eval('h1', (element) => element.textContent).catch(() => '');
    result.lang = await page.$eval('html', (element) => element.lang);
    result.text = await page.$eval('body', (element) => element.innerText);
    console.log(JSON.stringify(result));
} catch (error) {
    console.error(String(error));
    status = 1;
} finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
