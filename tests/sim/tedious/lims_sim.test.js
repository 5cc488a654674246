// lims-sim with a TDS client that shares no code with FreeTDS: tedious, pure JavaScript.
// Run by CTest as `node --test` with LIMSSIM_EXE (the program under test) and
// NODE_CLIENTS_DIR (where scripts/install-node-clients put the pinned packages).
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const tedious = require(path.join(process.env.NODE_CLIENTS_DIR, 'node_modules', 'tedious'));

const PASSWORD = 'rb2716qm';
const LONG_TITLE = 'ä' + 'x'.repeat(3999) + 'Ω'; // 4,001 characters
const EDGE_TITLE = 'y'.repeat(4000);
const RACKS = "labrack.dbo.outstanding_racks 'KESTRA', 'PrtCount', null, 0, 0, 0, 0";

let sim;
let port;
let folder;

function startSim(extraArgs = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.env.LIMSSIM_EXE, [
      '--db', path.join(folder, `store-${Date.now()}.db`), '--port', '0', '--print-port',
      '--faults', path.join(folder, 'faults.txt'), ...extraArgs,
    ], { env: { ...process.env, LIMSSIM_PASSWORD: PASSWORD }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    child.stdout.once('data', (d) => resolve({ child, port: Number(String(d).trim()), stderr: () => stderr }));
    child.once('exit', (code) => reject(new Error(`lims-sim exited with ${code}: ${stderr}`)));
  });
}

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'limssim-tedious-'));
  fs.writeFileSync(path.join(folder, 'faults.txt'),
    'match=slowcheck delay=5000\n');
  const seed = path.join(folder, 'seed.sql');
  fs.writeFileSync(seed, 'INSERT INTO documents(doc_id, doc_type, test_group, title) VALUES\n' +
    `('LONG', 'pdf', 'Long;', '${LONG_TITLE}'), ('NONE', NULL, 'Long;', ''),\n` +
    `('EDGE', 'pdf', 'Edge;', '${EDGE_TITLE}');\n`);
  sim = await startSim();
  port = sim.port;
});

after(() => {
  if (sim) sim.child.kill('SIGTERM');
  fs.rmSync(folder, { recursive: true, force: true });
});

function connect(options = {}, auth = { userName: 'labclient', password: PASSWORD }, to = port,
  server = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    const c = new tedious.Connection({
      server,
      authentication: { type: 'default', options: auth },
      options: { port: to, encrypt: false, trustServerCertificate: true, connectTimeout: 5000, ...options },
    });
    c.connect((err) => (err ? reject(err) : resolve(c)));
  });
}

// Runs one batch; resolves with { rows, columns } or rejects with the request's error.
function run(connection, sql, onRequest) {
  return new Promise((resolve, reject) => {
    const rows = [];
    let columns = [];
    const request = new tedious.Request(sql, (err) => (err ? reject(err) : resolve({ rows, columns })));
    request.on('columnMetadata', (cols) => { columns = cols; });
    request.on('row', (cols) => rows.push(cols.map((c) => c.value)));
    connection.execSqlBatch(request);
    if (onRequest) onRequest(request);
  });
}

function close(connection) {
  return new Promise((resolve) => {
    connection.once('end', resolve);
    connection.close();
  });
}

test('the station statements answer as through FreeTDS', async () => {
  const c = await connect();
  const who = await run(c, "lab.dbo.validate_password 'Vaq', 'demo1234', 'KESTRA'");
  assert.deepEqual(who.columns.map((col) => col.colName),
    ['EMP_NUM', 'ISADMIN', 'FIRSTNAME', 'LASTNAME', 'VAQ_FUNC', 'FULL_NAME', 'LAB_CODE', 'JOB_DESC']);
  assert.equal(who.rows.length, 1);
  assert.equal(String(who.rows[0][0]), '417');
  const racks = await run(c, RACKS);
  assert.ok(racks.rows.length > 0);
  assert.equal(racks.columns[0].colName, 'RACK_ID');
  await close(c);
});

test('a cancelled request ends at once (not after the 5 s delay) and the connection stays usable', async () => {
  const c = await connect();
  const t0 = Date.now();
  await assert.rejects(run(c, `/* slowcheck */ ${RACKS}`, (r) => setTimeout(() => c.cancel(), 300)),
    (err) => err.code === 'ECANCEL');
  assert.ok(Date.now() - t0 < 2500, `cancel took ${Date.now() - t0} ms`);
  const after = await run(c, RACKS);
  assert.ok(after.rows.length > 0);
  await close(c);
});

test('a request timeout ends the request and the connection stays usable', async () => {
  const c = await connect({ requestTimeout: 1000 });
  const t0 = Date.now();
  await assert.rejects(run(c, `/* slowcheck */ ${RACKS}`), (err) => err.code === 'ETIMEOUT');
  assert.ok(Date.now() - t0 < 3500, `timeout took ${Date.now() - t0} ms`);
  const after = await run(c, RACKS);
  assert.ok(after.rows.length > 0);
  await close(c);
});

test('a TDS 7.1 login is refused with a readable error', async () => {
  await assert.rejects(connect({ tdsVersion: '7_1' }), (err) => /TDS version .* is not supported/.test(err.message));
  // and lims-sim still serves the next client
  const c = await connect();
  await close(c);
});

test('without a certificate a client that requires encryption is refused before it logs in', async () => {
  await assert.rejects(connect({ encrypt: true }));
  // lims-sim's note may reach its pipe a moment after the client saw the close.
  for (let i = 0; i < 100 && !/requires encryption/.test(sim.stderr()); i++) {
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.doesNotMatch(sim.stderr(), /Login failed/);
  assert.match(sim.stderr(), /requires encryption/);
  const c = await connect();
  await close(c);
});

test('text longer than 4,000 characters arrives whole as NVARCHAR(MAX)', async () => {
  const long = await startSim(['--seed', path.join(folder, 'seed.sql')]);
  try {
    const c = await connect({}, undefined, long.port);
    const docs = await run(c, "select * from sop.dbo.documents (nolock) where charindex('Long;', Test_Group) > 0");
    const title = docs.columns.findIndex((col) => col.colName === 'TITLE');
    assert.equal(docs.columns[title].dataLength, 0xFFFF);
    assert.deepEqual(docs.rows.map((r) => r[title]), [LONG_TITLE, '']);
    assert.deepEqual(docs.rows.map((r) => r[1]), ['pdf', null]);
    const edge = await run(c, "select * from sop.dbo.documents (nolock) where charindex('Edge;', Test_Group) > 0");
    assert.equal(edge.columns[title].dataLength, 8000);
    assert.equal(edge.rows[0][title], EDGE_TITLE);
    await close(c);
  } finally {
    long.child.kill('SIGTERM');
  }
});

test('with the demo CA, encrypted logins run the station statements; clear ones are refused', async () => {
  const tls = path.join(folder, 'tls');
  const script = path.join(__dirname, '..', '..', '..', 'scripts', 'lib', 'demo-tls.sh');
  execFileSync('bash', ['-c', '. "$0" && make_tls_ca "$1" && make_tls_server "$1" server DNS:localhost,IP:127.0.0.1',
    script, tls]);
  const secure = await startSim(['--tls-cert', path.join(tls, 'server.pem'),
    '--tls-key', path.join(tls, 'server.key'), '--require-encryption']);
  try {
    const checked = { encrypt: true, trustServerCertificate: false,
      cryptoCredentialsDetails: { ca: fs.readFileSync(path.join(tls, 'ca.pem')) } };
    const c = await connect(checked, undefined, secure.port, 'localhost');
    const who = await run(c, "lab.dbo.validate_password 'Vaq', 'demo1234', 'KESTRA'");
    assert.equal(String(who.rows[0][0]), '417');
    assert.ok((await run(c, RACKS)).rows.length > 0);
    await assert.rejects(run(c, `/* slowcheck */ ${RACKS}`, () => setTimeout(() => c.cancel(), 300)),
      (err) => err.code === 'ECANCEL');
    assert.ok((await run(c, RACKS)).rows.length > 0);
    await close(c);
    // A client that does not encrypt is told the server requires it.
    await assert.rejects(connect({}, undefined, secure.port, 'localhost'), (err) => /requires encryption/.test(err.message));
    // A client checking the certificate against another CA refuses the server.
    const stranger = path.join(folder, 'tls-other');
    execFileSync('bash', ['-c', '. "$0" && make_tls_ca "$1"', script, stranger]);
    await assert.rejects(connect({ ...checked, cryptoCredentialsDetails: { ca: fs.readFileSync(path.join(stranger, 'ca.pem')) } },
      undefined, secure.port, 'localhost'));
  } finally {
    secure.child.kill('SIGTERM');
  }
});

test("another connection's statements are answered while a password is checked", async () => {
  // Employee 1's hash takes about a second to compute (and matches nothing), so every check of
  // the lab's passwords lasts that long.
  const seed = path.join(folder, 'fair.sql');
  fs.writeFileSync(seed,
    'INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, pw_iterations, ' +
    "pw_hash) VALUES (1, 'Slow', 'Hash', 'KESTRA', 's1', 1500000, '00'), " +
    "(2, 'Fair', 'Share', 'KESTRA', 's2', 4096, pw_hash('s2', 'fair-pw'));\n");
  const log = path.join(folder, 'fair.log');
  const fair = await startSim(['--seed', seed, '--log-statements', log]);
  try {
    const checker = await connect({}, undefined, fair.port);
    const other = await connect({}, undefined, fair.port);
    let checked = false;
    const check = run(checker, "lab.dbo.validate_password 'Vaq', 'fair-pw', 'KESTRA'")
      .then((r) => { checked = true; return r; });
    // lims-sim logs a statement before it runs it.
    for (let i = 0; i < 500 && !(fs.existsSync(log) && /validate_password/.test(fs.readFileSync(log, 'utf8'))); i++) {
      await new Promise((r) => setTimeout(r, 10));
    }
    for (let i = 0; i < 3; i++) await run(other, "labrack.dbo.outstanding_racks 'KESTRA', 'PrtCount', null, 0, 0, 0, 0");
    assert.equal(checked, false, 'the other connection waited for the password check');
    assert.deepEqual((await check).rows.map((r) => String(r[0])), ['2']);
    // A 4,000-character password is checked as the parameter holds it, cut to 128 characters:
    // no employee, no error.
    assert.deepEqual((await run(checker, `lab.dbo.validate_password 'Vaq', '${'p'.repeat(4000)}', 'KESTRA'`)).rows, []);
    await close(checker);
    await close(other);
  } finally {
    fair.child.kill('SIGTERM');
  }
});
