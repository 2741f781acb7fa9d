-- Every rule the server holds holds whichever row changes, a reference a
-- form requires names a row, and a posting answers what it did.
--
-- A receipt order's supplier is a contractor when its warehouse takes raw
-- materials (type 2), else a department: the order's check ran on the
-- order's own writes only, so a warehouse's type changed and back let a
-- supplier be deleted under its orders. The check is now one function, run
-- for an order when it is written and for every order of a warehouse when
-- the warehouse's type changes; it holds the warehouse's row (FOR SHARE),
-- so that a type change and an order written at once wait for each other.
CREATE FUNCTION stk_stocks.refuse_stock_in_parties(ord integer, warehouse numeric, supplier numeric) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  kind numeric;
  there integer;
  what text := CASE WHEN ord IS NULL THEN 'Приходный ордер' ELSE 'Приходный ордер ' || ord END;
BEGIN
  SELECT d.type INTO kind FROM cmn_department.department d WHERE d.id = public.whole_number(warehouse, 'склада')
     FOR SHARE;
  IF kind IS NULL OR kind NOT IN (0, 1, 2) THEN
    RAISE EXCEPTION '%: подразделение % не склад', what, warehouse USING ERRCODE = 'foreign_key_violation';
  END IF;
  IF kind = 2 THEN
    SELECT 1 INTO there FROM cmn_contractor.jur_person j WHERE j.id = public.whole_number(supplier, 'поставщика')
       FOR KEY SHARE;
  ELSE
    SELECT 1 INTO there FROM cmn_department.department d
     WHERE d.id = public.whole_number(supplier, 'подразделения') FOR KEY SHARE;
  END IF;
  IF there IS NULL THEN
    RAISE EXCEPTION '% ссылается на несуществующего % %', what,
      CASE WHEN kind = 2 THEN 'поставщика' ELSE 'подразделение-сдатчика' END, supplier
      USING ERRCODE = 'foreign_key_violation';
  END IF;
END
$$;
REVOKE EXECUTE ON FUNCTION stk_stocks.refuse_stock_in_parties(integer, numeric, numeric) FROM PUBLIC;

CREATE OR REPLACE FUNCTION stk_stocks.stock_in_parties() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM stk_stocks.refuse_stock_in_parties(NULL, NEW.id_department, NEW.id_jur_pers);
  RETURN NULL;
END
$$;

CREATE FUNCTION cmn_department.department_type_keeps_orders() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  o record;
BEGIN
  FOR o IN SELECT si.id, si.id_department, si.id_jur_pers FROM stk_stocks.stock_in si
            WHERE si.id_department = NEW.id ORDER BY si.id LOOP
    PERFORM stk_stocks.refuse_stock_in_parties(o.id, o.id_department, o.id_jur_pers);
  END LOOP;
  RETURN NULL;
END
$$;
REVOKE EXECUTE ON FUNCTION cmn_department.department_type_keeps_orders() FROM PUBLIC;
CREATE CONSTRAINT TRIGGER department_type_keeps_orders AFTER UPDATE OF type ON cmn_department.department
  FOR EACH ROW WHEN (OLD.type IS DISTINCT FROM NEW.type)
  EXECUTE FUNCTION cmn_department.department_type_keeps_orders();

-- The references a form requires (its «Все поля должны быть заполнены!»)
-- name a row: a request's contractor and executor, a shipment request's
-- request and contractor. 0 stood for "none", which these forms never
-- write; a request naming none dropped out of the requests list.
SELECT public.add_rule(r.tab::regclass, r.rule, pg_catalog.format('CHECK (%I IS NOT NULL AND %I <> 0)', r.col, r.col))
  FROM (VALUES ('mnf_app.app_doc', 'id_jur_person', 'app_doc_id_jur_person_named'),
               ('mnf_app.app_doc', 'id_person', 'app_doc_id_person_named'),
               ('stk_stocks.stock_out', 'id_app_doc', 'stock_out_id_app_doc_named'),
               ('stk_stocks.stock_out', 'id_jur_pers', 'stock_out_id_jur_pers_named')) r (tab, col, rule);

-- Posts every finished line accepted for receipt (state 3, accept_stock 1)
-- into the finished-goods order Ord: a posted receipt line each, the
-- quantity into the order's warehouse, and the product's averages (price,
-- work, material) over every warehouse. NULL: posted; 'gone': no such
-- order; 'nothing': no line to post (another posting took them first);
-- 'empty:<item>': a product with nothing made and nothing held.
CREATE OR REPLACE FUNCTION stk_stocks.post_finished_goods(ord numeric) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  warehouse numeric;
  l record;
  empty text;
  c float8; p float8; j float8; m float8; n float8;
  a numeric; aj numeric; am numeric;
  here boolean;
  -- The key's own type: the lookup then uses the key's index.
  ord_id integer := public.whole_number(ord, 'приходного ордера');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_staff', 'приход готовой продукции');
  SELECT id_department INTO warehouse FROM stk_stocks.stock_in WHERE id = ord_id FOR UPDATE;
  IF NOT FOUND THEN
    RETURN 'gone';
  END IF;
  -- A finished-goods or blanks warehouse, as its order's form offers.
  PERFORM stk_stocks.refuse_other_warehouse(warehouse, ARRAY[0, 1], 'приход готовой продукции');
  PERFORM 1 FROM mnf_app.app_spec WHERE state = 3 AND accept_stock = 1 FOR UPDATE;
  IF NOT FOUND THEN
    RETURN 'nothing';
  END IF;
  -- A product is empty when neither its stock nor its lines up to this one
  -- hold anything.
  SELECT x.marka INTO empty FROM (
    SELECT ii.marka, as2.id_app_doc, as2.id,
           stk_stocks.round4((SELECT coalesce(sum(s.count), 0) FROM stk_stocks.stock s
                               WHERE s.id_ii = as2.id_ii)::float8)
           + sum(stk_stocks.round4(as2.done::float8))
               OVER (PARTITION BY as2.id_ii ORDER BY ii.marka, as2.id_app_doc, as2.id) AS held
      FROM mnf_app.app_spec as2 JOIN cmn_inventory_items.inventory_items ii ON ii.id = as2.id_ii
     WHERE as2.state = 3 AND as2.accept_stock = 1) x
   WHERE x.held = 0 ORDER BY x.marka, x.id_app_doc, x.id LIMIT 1;
  IF FOUND THEN
    RETURN 'empty:' || trim(empty);
  END IF;
  -- A line is received once.
  IF EXISTS (SELECT 1 FROM mnf_app.app_spec as2 JOIN stk_stocks.spec_in si ON si.id_app_spec = as2.id AND si.accept
              WHERE as2.state = 3 AND as2.accept_stock = 1) THEN
    RAISE EXCEPTION 'Продукция строки уже оприходована' USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- Each line received is done: what it was issued and did not use goes back
  -- to free stock, and its material cost is the value of what it used.
  UPDATE stk_stocks.stock s SET reserve = s.reserve - b.rest
    FROM (SELECT so.id_stock_out, so.id_gds, sum(so.cnt_gds - so.cnt_used - so.cnt_back) AS rest
            FROM stk_stocks.spec_out so
           WHERE so.id_app_spec IN (SELECT as2.id::numeric FROM mnf_app.app_spec as2
                                     WHERE as2.state = 3 AND as2.accept_stock = 1) AND so.accept
           GROUP BY so.id_stock_out, so.id_gds) b
   WHERE s.id_stock = b.id_stock_out AND s.id_ii = b.id_gds AND b.rest <> 0;
  UPDATE mnf_app.app_spec as2 SET gds_price = u.used
    FROM (SELECT so.id_app_spec::integer AS id_app_spec, round(sum(so.price * so.cnt_used), 4) AS used
            FROM stk_stocks.spec_out so
           WHERE so.accept AND so.id_app_spec IN (SELECT a.id::numeric FROM mnf_app.app_spec a
                                                   WHERE a.state = 3 AND a.accept_stock = 1)
           GROUP BY so.id_app_spec) u
   WHERE u.id_app_spec = as2.id AND as2.state = 3 AND as2.accept_stock = 1;
  UPDATE stk_stocks.spec_out so SET cnt_back = so.cnt_gds - so.cnt_used
   WHERE so.id_app_spec IN (SELECT as2.id::numeric FROM mnf_app.app_spec as2
                             WHERE as2.state = 3 AND as2.accept_stock = 1) AND so.accept;
  FOR l IN SELECT as2.id, as2.id_ii, as2.done, as2.job_price, as2.gds_price, as2.id_ral,
                  (as2.job_price + as2.gds_price)::public.t_money AS one_price
             FROM mnf_app.app_spec as2 JOIN cmn_inventory_items.inventory_items ii ON ii.id = as2.id_ii
            WHERE as2.state = 3 AND as2.accept_stock = 1 ORDER BY ii.marka, as2.id_app_doc, as2.id LOOP
    -- Postings of one product take their turns.
    PERFORM 1 FROM cmn_inventory_items.inventory_items WHERE id = l.id_ii FOR UPDATE;
    SELECT stk_stocks.round4(coalesce(sum(count), 0)::float8),
           stk_stocks.round4((sum(price * count) / nullif(sum(count), 0))::float8),
           stk_stocks.round4((sum(job_price * count) / nullif(sum(count), 0))::float8),
           stk_stocks.round4((sum(gds_price * count) / nullif(sum(count), 0))::float8)
      INTO c, p, j, m FROM stk_stocks.stock WHERE id_ii = l.id_ii;
    n := stk_stocks.round4(l.done::float8);
    a := round(stk_stocks.round4((p * c + stk_stocks.round4(l.one_price::float8)) / (c + n))::numeric, 4);
    aj := round(stk_stocks.round4((j * c + stk_stocks.round4(l.job_price::float8)) / (c + n))::numeric, 4);
    am := round(stk_stocks.round4((m * c + stk_stocks.round4(l.gds_price::float8)) / (c + n))::numeric, 4);
    INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept)
    SELECT l.id_ii, ord_id, ii.id_msm, l.done, l.one_price, l.id, true
      FROM cmn_inventory_items.inventory_items ii WHERE ii.id = l.id_ii;
    here := EXISTS (SELECT 1 FROM stk_stocks.stock WHERE id_stock = warehouse AND id_ii = l.id_ii);
    IF here AND l.id_ral > 0 THEN
      UPDATE stk_stocks.stock SET count = count + l.done, gds_price = am
       WHERE id_stock = warehouse AND id_ii = l.id_ii;
    ELSIF here THEN
      UPDATE stk_stocks.stock SET count = count + l.done, price = a, job_price = aj, gds_price = am
       WHERE id_stock = warehouse AND id_ii = l.id_ii;
    ELSE
      INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price, job_price, gds_price)
      VALUES (warehouse, l.id_ii, l.done, a, aj, am);
    END IF;
    UPDATE stk_stocks.stock SET price = a, job_price = aj, gds_price = am WHERE id_ii = l.id_ii;
    UPDATE cmn_inventory_items.inventory_items SET cost_price = a WHERE id = l.id_ii;
    UPDATE mnf_app.app_spec SET accept_stock = 2, id_stock_in = ord_id WHERE id = l.id;
    UPDATE accounts_dep.smena SET ok = 'ok' WHERE id_doc_item = l.id AND ok <> 'ok';
  END LOOP;
  RETURN NULL;
END
$$;

-- A receipt line's item is a whole number too: a fraction was refused only
-- as another item than its purchase line's.
CREATE OR REPLACE FUNCTION stk_stocks.refuse_other_purchase(purchase numeric, item numeric) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM public.whole_number(item, 'ТМЦ');
  IF purchase IS NOT NULL AND (SELECT ps.id_gds FROM stk_purchase.purchase_spec ps
                                WHERE ps.id = public.whole_number(purchase, 'строки закупки'))
                              IS DISTINCT FROM item THEN
    RAISE EXCEPTION 'Строка прихода по строке закупки % принимает только её ТМЦ', purchase
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
END
$$;
