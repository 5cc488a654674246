-- A LIMS day unlike the demo's: legal for the LIMS, unusual for the station. lims-sim takes it
-- with --seed; tests/e2e/odd_day_test.cpp walks the station through it.
--  * 301 outstanding racks: the odd ones below and 295 plain ones (Z006..Z300), so the search
--    list must scroll;
--  * a rack with one position (A-ONE) and one with all 20 (A-FULL), whose work orders are
--    8 digits with leading zeros (00000001..) or none (99999999), and whose viscosities sit
--    at the ends of their range (0, 68, 220, 460, 32767, 99999 cSt, NULL);
--  * rack descriptions with non-ASCII letters and an apostrophe, longer than 15 characters,
--    one of wide letters; a sample without a received date;
--  * every priority, retests; racks held by another technician (one at this station);
--  * a technician whose name is long and holds non-ASCII letters and an apostrophe;
--  * today's open batch holding the control standard and 100 samples: positions 3 to 103
--    used, 104 free.
-- Dates are relative to the moment the store is created. Passwords: 7001 "odd2026", 7002
-- "other2026" (one hash iteration keeps the checks quick in a sanitizer build).

INSERT INTO employees(emp_num, first_name, last_name, lab_code, func_group, job_desc,
                      supervisor_id, dismissed, is_admin, pw_salt, pw_iterations, pw_hash) VALUES
 (7001, 'Anne-Kathrin Åsa Bénédicte', 'Ødegård-O''Sullivan von Württemberg', 'KESTRA', 'PC',
  'Technician', NULL, 'N', 0, 'o1', 1, pw_hash('o1', 'odd2026', 1)),
 (7002, 'Zoë', 'D''Éon', 'KESTRA', 'PC', 'Technician', NULL, 'N', 0, 'o2', 1,
  pw_hash('o2', 'other2026', 1));

-- The odd racks first (ids 1..6), then 300 plain ones (ids 1001..1300); Z001..Z005 hold only
-- the samples placed in today's batch, so they are not outstanding.
INSERT INTO racks(rack_id, rack_desc, lab_code, curr_user, curr_station, acquired_at) VALUES
 (1, 'A-FULL', 'KESTRA', NULL, NULL, NULL),
 (2, 'A-ONE', 'KESTRA', NULL, NULL, NULL),
 (3, 'Bø''s Rück-Éclair rack 42', 'KESTRA', NULL, NULL, NULL),
 (4, 'C-TAKEN', 'KESTRA', 7002, 'SPAT', datetime('now', '-10 minutes')),
 (5, 'C-TAKEN-HERE', 'KESTRA', 7002, 'PARTICLE COUNT BATCH', datetime('now', '-5 minutes')),
 (6, 'WÄRMETAUSCHER-MÜNCHEN', 'KESTRA', NULL, NULL, NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO racks(rack_id, rack_desc, lab_code)
SELECT 1000 + i, printf('Z%03d', i), 'KESTRA' FROM n;

-- A-FULL: every one of the 20 positions, viscosities at the ends of the class range.
WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 20)
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual, kv40_fluid, component_code)
SELECT 10 + k,
       CASE k WHEN 20 THEN '99999999' WHEN 19 THEN '10000000' ELSE printf('%08d', k) END,
       'KESTRA', 1, k, datetime('now', '-' || (k * 5) || ' hours'),
       CASE k WHEN 1 THEN 0 WHEN 2 THEN 68 WHEN 3 THEN 220 WHEN 4 THEN 460 WHEN 5 THEN 32767
              WHEN 6 THEN 99999 WHEN 7 THEN NULL WHEN 8 THEN 68.5 WHEN 9 THEN 460.5
              ELSE 10.0 * k END,
       CASE k WHEN 7 THEN NULL WHEN 8 THEN 1000 ELSE NULL END,
       'Hydraulik-Öl'
FROM p;
-- A-ONE: a single position.
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual, kv40_fluid) VALUES
 (40, '00000040', 'KESTRA', 2, 1, datetime('now', '-1 hours'), NULL, NULL);
-- The rack with the long, non-ASCII description; the taken racks.
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual, kv40_fluid) VALUES
 (50, '00000050', 'KESTRA', 3, 1, datetime('now', '-3 hours'), 46, NULL),
 (51, '05000051', 'KESTRA', 3, 20, datetime('now', '-3 hours'), NULL, 320),
 (60, '00000060', 'KESTRA', 4, 1, datetime('now', '-3 hours'), 100, NULL),
 (61, '00000061', 'KESTRA', 5, 2, datetime('now', '-3 hours'), 100, NULL),
 (62, '00000062', 'KESTRA', 6, 1, NULL, 100, NULL);
-- 100 samples already in today's batch (lab ids 100..199) on racks Z001..Z005.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual)
SELECT 100 + i, printf('%08d', 70000000 + i), 'KESTRA', 1001 + i / 20, 1 + i % 20,
       datetime('now', '-30 hours'), 150
FROM n;
-- The other plain racks: one sample each, at position 20.
WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual)
SELECT 1000 + i, printf('%08d', 80000000 + i), 'KESTRA', 1000 + i, 20,
       datetime('now', '-' || (i % 90) || ' hours'), 50
FROM n;

-- Tests: every priority and retests on A-FULL; the rest NORMAL.
INSERT INTO tests(lab_id, test_group, run_no, status, priority, created_at)
SELECT lab_id, 'PrtCount',
       CASE WHEN rack_position IN (5, 6, 9) THEN 2 ELSE 1 END,
       'READY',
       CASE rack_position % 5 WHEN 1 THEN 'RUSH' WHEN 2 THEN 'URGENT' WHEN 3 THEN 'CRITICAL'
            ELSE 'NORMAL' END,
       received_datetime
FROM samples WHERE rack_id = 1;
INSERT INTO tests(lab_id, test_group, status, priority, created_at)
SELECT lab_id, 'PrtCount', 'READY', 'NORMAL', received_datetime FROM samples
 WHERE rack_id <> 1;

-- Today's open batch: the control standard at 3, the 100 samples at 4..103; 104 free.
INSERT INTO batches(batch_id, batch_name, instrument_id, test_group, lab_code, date_created,
                    emp_num) VALUES
 (9, 'PC002_' || strftime('%Y%m%d', 'now') || '_001', 'PC002', 'PrtCount', 'KESTRA',
  datetime('now', '-2 hours'), 7002);
INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, test_id, extra, extra_1,
                            emp_num, placed_at) VALUES
 (9, 3, 'PRCCTRL', 'STANDARD', NULL, '', '3,PRCCTRL,1,1,15', 7002, datetime('now', '-2 hours'));
INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, test_id, extra, extra_1,
                            emp_num, placed_at)
SELECT 9, 4 + (s.lab_id - 100), s.work_order_no, 'SAMPLE', t.test_id, 'RD=Z001RID=1001',
       (4 + (s.lab_id - 100)) || ',' || s.work_order_no || ',2,1,15', 7002,
       datetime('now', '-90 minutes')
FROM samples s JOIN tests t ON t.lab_id = s.lab_id
WHERE s.lab_id BETWEEN 100 AND 199;
UPDATE tests SET status = 'PENDING'
 WHERE test_id IN (SELECT test_id FROM batch_positions WHERE batch_id = 9 AND test_id IS NOT NULL);
