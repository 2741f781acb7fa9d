-- Clears the work of request line Line ("Очистить работы по строке"): a
-- line not yet received goes back into production with nothing made, its
-- receipt and work cost undone, its operations counted from zero; its shift
-- records go, and what they took goes back to the warehouse rows the line
-- was issued from. Each day of the time sheet they stood on is recounted
-- from the records left, as the shift save and the crew's sharing count it:
-- taking a record's hours off would leave a day the sheet never counted
-- them on (a booking through the shift save alone, a sheet rebuilt or
-- edited) below zero, and the whole clear refused. 'gone': no such line;
-- 'received': its goods are in the warehouse; 'not_issued': nothing to
-- clear. For the shift log's editors (velmora_user).
CREATE OR REPLACE FUNCTION mnf_app.clear_line_work(line integer) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  l record;
  r record;
  workers integer[];
  shifts integer[];
  days date[];
BEGIN
  PERFORM public.refuse_caller_unless('velmora_user', 'очистка работ по строке');
  SELECT as1.accept_stock, as1.state INTO l FROM mnf_app.app_spec as1 WHERE as1.id = line FOR UPDATE;
  IF NOT FOUND THEN
    RETURN 'gone';
  END IF;
  IF l.accept_stock = 2 THEN
    RETURN 'received';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation WHERE app_spec_id = line)
     AND NOT EXISTS (SELECT 1 FROM accounts_dep.smena WHERE id_doc_item = line) THEN
    RETURN 'not_issued';
  END IF;
  UPDATE mnf_app.app_spec SET done = 0, state = least(state, 2), accept_stock = 0, job_price = 0 WHERE id = line;
  UPDATE mnf_proc_tech.tp_operation SET done = 0 WHERE app_spec_id = line;
  SELECT coalesce(array_agg(d.w_id ORDER BY d.w_id, d.smena, d.data), '{}'),
         coalesce(array_agg(d.smena ORDER BY d.w_id, d.smena, d.data), '{}'),
         coalesce(array_agg(d.data ORDER BY d.w_id, d.smena, d.data), '{}')
    INTO workers, shifts, days
    FROM (SELECT DISTINCT s.w_id, s.smena, s.data FROM accounts_dep.smena s WHERE s.id_doc_item = line) d;
  DELETE FROM accounts_dep.smena WHERE id_doc_item = line;
  FOR i IN 1 .. cardinality(days) LOOP
    EXECUTE format('UPDATE accounts_dep.h_tabel SET d%1$s = (SELECT coalesce(sum(s.time), 0) FROM accounts_dep.smena s '
                   'WHERE s.w_id = $1 AND s.smena = $2 AND s.data = $3) '
                   'WHERE w_id = $1 AND smena = $2 AND month = $4 AND year = $5', extract(day FROM days[i])::integer)
      USING workers[i], shifts[i], days[i], extract(month FROM days[i])::integer, extract(year FROM days[i])::integer;
  END LOOP;
  -- What the records took goes back once they are gone.
  FOR r IN SELECT so.id_gds, sum(so.cnt_used) AS used FROM stk_stocks.spec_out so
            WHERE so.id_app_spec = line AND so.accept GROUP BY so.id_gds HAVING sum(so.cnt_used) > 0 ORDER BY so.id_gds LOOP
    PERFORM stk_stocks.change_line_stock(line, r.id_gds, r.used);
  END LOOP;
  RETURN NULL;
END
$$;
