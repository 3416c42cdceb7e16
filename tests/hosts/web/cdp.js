// A small driver for Debian's Chromium over its DevTools pipe: no package
// beyond Node itself. Launches a headless browser with a fresh profile,
// opens pages, types keys, evaluates script and takes screenshots.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// Keys by the names the tests use: KeyboardEvent's key and code and the
// virtual key code that Chromium wants with them.
const NAMED_KEYS = {
  Enter: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
  Esc: { key: 'Escape', code: 'Escape', keyCode: 27 },
  Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
  Space: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
  Up: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
  Down: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
  Left: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
  Right: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
  F5: { key: 'F5', code: 'F5', keyCode: 116 },
  F11: { key: 'F11', code: 'F11', keyCode: 122 },
  F12: { key: 'F12', code: 'F12', keyCode: 123 },
  Pause: { key: 'Pause', code: 'Pause', keyCode: 19 },
};

const MODIFIERS = { alt: 1, ctrl: 2, meta: 4, shift: 8 };

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'minefield-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio', '--hide-scrollbars',
      '--disable-features=Translate,MediaRouter', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    const child = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
    const browser = new Browser(child, profile, () => errors);
    const targets = await browser.send('Target.getTargets');
    const page = targets.targetInfos.find((t) => t.type === 'page');
    if (!page) throw new Error('Chromium opened no page');
    browser.pageTarget = page.targetId;
    return browser;
  }

  constructor(child, profile, errors) {
    this.child = child;
    this.profile = profile;
    this.errors = errors;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.closed = false;
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.on('exit', (code, signal) => {
      this.closed = true;
      for (const { reject } of this.pending.values()) {
        reject(new Error(`Chromium ended (${code ?? signal}): ${this.errors()}`));
      }
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      } else {
        waiter.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners.slice()) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error('Chromium is not running'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  async newPage(width, height) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.setViewport(width, height);
    return page;
  }

  async close() {
    if (!this.closed) {
      const ended = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(timer);
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.consoleErrors = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.exceptionThrown') {
        this.consoleErrors.push(message.params.exceptionDetails.exception?.description ||
                                message.params.exceptionDetails.text);
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  setViewport(width, height) {
    return this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }

  waitForEvent(method, timeout = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        remove();
        reject(new Error(`no ${method} within ${timeout} ms`));
      }, timeout);
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === method) {
          remove();
          resolve(message.params);
        }
      };
      const remove = () => {
        clearTimeout(timer);
        const at = this.browser.listeners.indexOf(listener);
        if (at >= 0) this.browser.listeners.splice(at, 1);
      };
      this.browser.listeners.push(listener);
    });
  }

  async goto(url) {
    const loaded = this.waitForEvent('Page.loadEventFired');
    const result = await this.send('Page.navigate', { url });
    if (result.errorText) throw new Error(`${url}: ${result.errorText}`);
    await loaded;
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      throw new Error(`${expression}: ${result.exceptionDetails.exception?.description || result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  // Polls an expression until it is true-ish; its value is returned.
  async waitFor(expression, timeout = 10000) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error(`waited ${timeout} ms for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  // One key pressed and let go, as a person types it: a named key or a
  // single character; modifiers from MODIFIERS' names.
  async press(name, modifierNames = []) {
    const modifiers = modifierNames.reduce((sum, m) => sum | MODIFIERS[m], 0);
    let key = NAMED_KEYS[name];
    if (!key) {
      if ([...name].length !== 1) throw new Error(`no key named ${name}`);
      const upper = name.toUpperCase();
      const latin = upper >= 'A' && upper <= 'Z' && upper.length === 1;
      key = { key: name, code: latin ? `Key${upper}` : '', keyCode: latin ? upper.charCodeAt(0) : 0, text: name };
    }
    const base = { key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode, modifiers };
    const down = { ...base, type: key.text && modifiers === 0 ? 'keyDown' : 'rawKeyDown' };
    if (key.text && modifiers === 0) {
      down.text = key.text;
      down.unmodifiedText = key.text;
    }
    await this.send('Input.dispatchKeyEvent', down);
    await this.send('Input.dispatchKeyEvent', { ...base, type: 'keyUp' });
  }

  // A PNG of a part of the page, in CSS pixels at the page's scale of 1.
  async screenshot(clip) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: { ...clip, scale: 1 } });
    return Buffer.from(data, 'base64');
  }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}

module.exports = { Browser, Page };
