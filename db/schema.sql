-- schema.sql: the VELMORA database: schemas, tables, views, domains,
-- sequences and server functions.
--
-- Runs once into an empty database as the role that owns it; needs no
-- superuser and names no role. Column types are chosen for what the client
-- sees through the PostgreSQL Unicode ODBC driver (BoolsAsChar=1,
-- TextAsLongVarchar=1, MaxVarcharSize=255, MaxLongVarcharSize=8190):
--   varchar(n)     -> wide string n (long wide text above 255)
--   text           -> long wide text 8190
--   numeric(15,0)  -> BCD(15,0)            numeric(15,4) -> BCD(15,4)
--   numeric        -> FMTBCD(28,6)         boolean       -> 8-bit string 5
--   serial         -> autoincrement        integer       -> integer
--   bigint (count) -> largeint             date / timestamp -> date / date-time
-- A key that the client reads as a plain integer is an integer column that
-- a trigger fills from its sequence (the driver reports a column with a
-- sequence default as autoincrement).
--
-- Rows with id 0 (fixture.sql) stand for "none" wherever the client writes 0
-- into a reference; the foreign keys below rely on them.

SET client_min_messages = warning;

CREATE SCHEMA cmn_department;
CREATE SCHEMA cmn_contractor;
CREATE SCHEMA cmn_inventory_items;
CREATE SCHEMA cmn_msm;
CREATE SCHEMA hrms_staffpos;
CREATE SCHEMA adm_role;
CREATE SCHEMA adm_user;
CREATE SCHEMA mnf_operation;
CREATE SCHEMA mnf_proc_tech;
CREATE SCHEMA mnf_app;
CREATE SCHEMA mnf_doc;
CREATE SCHEMA stk_stocks;
CREATE SCHEMA stk_purchase;
CREATE SCHEMA accounts_dep;

-- ---------------------------------------------------------------------------
-- Domains the client casts to ("1::t_boolean", "now()::t_date", ...).
-- The server reports a domain as its base type, so the casts read back as
-- the base type's field.

CREATE DOMAIN public.t_boolean AS boolean;
CREATE DOMAIN public.t_date AS date;
CREATE DOMAIN public.t_datetime AS timestamp without time zone;
CREATE DOMAIN public.t_money AS numeric;
CREATE DOMAIN public.t_id AS numeric(15,0);

-- ---------------------------------------------------------------------------
-- Client-version lock: one row (build date yyyymmdd, build time in seconds,
-- the decimal separator the client writes into SQL text).

CREATE TABLE public.ver (
  d     integer NOT NULL DEFAULT 0,
  t     integer NOT NULL DEFAULT 0,
  delim varchar(255)
);
-- At most one row, without a key column the client would see.
CREATE UNIQUE INDEX ver_single_row ON public.ver ((true));

-- Writes a build's stamp (date yyyymmdd, time in seconds of the day) into
-- the version lock: only a later stamp replaces the stored one, none past
-- the present moment of the server's clock, and only for an administrator
-- signed in (velmora_admin, or the owner): the pre-login account, whose
-- password every workstation holds, and the staff run it, and it writes
-- nothing for them, so none of them can end the clients of an older build.
-- The only way the users and the pre-login account write the table.
-- Answers whether the stamp was written.
CREATE FUNCTION public.stamp_version(build_date integer, build_time integer) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp SET TimeZone FROM CURRENT AS $$
DECLARE
  stamp timestamp;
  stamped integer;
BEGIN
  IF build_date IS NULL OR build_time IS NULL OR build_time NOT BETWEEN 0 AND 86399 THEN
    RAISE EXCEPTION 'Неверная отметка сборки: % %', build_date, build_time USING ERRCODE = 'invalid_parameter_value';
  END IF;
  -- A date that is none is refused by make_date.
  stamp := make_date(build_date / 10000, build_date / 100 % 100, build_date % 100) + make_interval(secs => build_time);
  IF stamp > localtimestamp OR NOT public.caller_may('velmora_admin') THEN
    RETURN false;
  END IF;
  INSERT INTO public.ver AS v (d, t) VALUES (build_date, build_time)
  ON CONFLICT ((true)) DO UPDATE SET d = EXCLUDED.d, t = EXCLUDED.t
   WHERE (v.d, v.t) < (EXCLUDED.d, EXCLUDED.t);
  GET DIAGNOSTICS stamped = ROW_COUNT;
  RETURN stamped > 0;
END
$$;
REVOKE EXECUTE ON FUNCTION public.stamp_version(integer, integer) FROM PUBLIC;

-- Every function here sets its path with pg_temp last and names our tables
-- and types with their schema: a posting, and a trigger fired by a cascade
-- or by a posting, runs as the owner, and a caller's temporary table, type
-- or domain must never stand in for ours (PostgreSQL searches pg_temp first
-- unless the path names it).

-- Fills a key left empty by an insert from the sequence named by the
-- trigger's argument.
CREATE FUNCTION public.assign_id_from_sequence() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NEW.id IS NULL THEN
    NEW.id := nextval(TG_ARGV[0]::regclass);
  END IF;
  RETURN NEW;
END
$$;

-- A row's number given as a number of any type: whole, or refused (a cast
-- would round 6.5 to another row).
CREATE FUNCTION public.whole_number(v numeric, what text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF v IS NOT NULL AND v <> pg_catalog.trunc(v) THEN
    RAISE EXCEPTION 'Номер % должен быть целым, а не %', what, v USING ERRCODE = 'invalid_parameter_value';
  END IF;
  RETURN v;
END
$$;

-- Refuses to delete a row that other rows still name, where the naming
-- column's type (numeric(15,0) against a serial key) rules out a foreign key.
-- Arguments come in pairs: a relation (or a join) and the column holding the
-- key.
CREATE FUNCTION public.refuse_delete_when_referenced() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  i integer := 0;
  used boolean;
BEGIN
  PERFORM public.refuse_delete_outside_read_committed();
  WHILE i + 1 < TG_NARGS LOOP
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE %s = $1)', TG_ARGV[i], TG_ARGV[i + 1])
      INTO used USING OLD.id;
    IF used THEN
      RAISE EXCEPTION 'Удаление невозможно: запись % (id=%) используется в %',
        TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME, OLD.id, split_part(TG_ARGV[i], ' ', 1)
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    i := i + 2;
  END LOOP;
  RETURN OLD;
END
$$;

-- ---------------------------------------------------------------------------
-- Departments. type: -1 not a warehouse, 0 finished goods, 1 blanks,
-- 2 raw materials; s_type holds the type's name as the editor shows it.

CREATE TABLE cmn_department.department (
  s_caption     varchar(254) NOT NULL,
  s_description varchar(4000),
  id_parent     numeric(15,0) DEFAULT 0,
  type          numeric(15,0) NOT NULL DEFAULT -1,
  s_type        varchar(254),
  id            serial PRIMARY KEY
);

-- The departments a department can stand under. It holds the placeholder
-- department 0, so top-level departments (id_parent 0) are listed with an
-- empty parent; the placeholder itself has no parent and is never listed.
CREATE VIEW cmn_department.v_department AS
  SELECT d.id, d.s_caption FROM cmn_department.department d;

CREATE TABLE hrms_staffpos.staffpos (
  id_department numeric(15,0) NOT NULL DEFAULT 0,
  s_caption     varchar(254) NOT NULL,
  d_begin       date,
  d_end         date,
  s_description varchar(4000),
  id            serial PRIMARY KEY
);

CREATE TABLE adm_role.roles (
  id        numeric(15,0) PRIMARY KEY,
  s_name    varchar(30) NOT NULL,
  s_caption varchar(254) NOT NULL,
  d_begin   t_date,
  d_end     date,
  b_active  t_boolean NOT NULL DEFAULT true
);
CREATE SEQUENCE adm_role.roles_id_seq OWNED BY adm_role.roles.id;
ALTER TABLE adm_role.roles ALTER COLUMN id SET DEFAULT nextval('adm_role.roles_id_seq');

-- ---------------------------------------------------------------------------
-- Contractors (legal persons) and persons (the staff).

CREATE TABLE cmn_contractor.jur_person (
  s_caption      varchar(254),
  s_full_caption varchar(254) NOT NULL,
  s_ogrn         varchar(254),
  s_inn          varchar(254),
  id             serial PRIMARY KEY
);

CREATE TABLE cmn_contractor.person (
  id            integer PRIMARY KEY,
  s_caption     varchar(254) NOT NULL,
  s_second_name varchar(254),
  s_first_name  varchar(254),
  s_third_name  varchar(254),
  b_employee    boolean NOT NULL DEFAULT true,
  id_staffpos   integer REFERENCES hrms_staffpos.staffpos (id),
  id_department integer REFERENCES cmn_department.department (id),
  id_role       numeric(15,0) REFERENCES adm_role.roles (id),
  -- The worker number of the time sheet. The time sheet matches it against
  -- the worker it stores, and the shift save stores the person's id there, so
  -- the number is the id: always numeric, and never out of step.
  s_code        text GENERATED ALWAYS AS (id::text) STORED
);
CREATE SEQUENCE cmn_contractor.person_id_seq OWNED BY cmn_contractor.person.id;
CREATE TRIGGER person_id BEFORE INSERT ON cmn_contractor.person
  FOR EACH ROW EXECUTE FUNCTION public.assign_id_from_sequence('cmn_contractor.person_id_seq');

CREATE TABLE adm_user.users (
  id           numeric(15,0) PRIMARY KEY,
  s_name       varchar(30) NOT NULL UNIQUE,
  s_caption    varchar(254),
  d_registered date DEFAULT current_date,
  d_closed     date,
  b_active     boolean NOT NULL DEFAULT true,
  id_person    numeric(15,0)
);
CREATE SEQUENCE adm_user.users_id_seq OWNED BY adm_user.users.id;
ALTER TABLE adm_user.users ALTER COLUMN id SET DEFAULT nextval('adm_user.users_id_seq');

-- ---------------------------------------------------------------------------
-- Units of measure, item types, item kinds and the stock-item catalogue.

CREATE TABLE cmn_msm.msm (
  id               numeric(15,0) PRIMARY KEY,
  s_code           varchar(254),
  s_caption        varchar(254) NOT NULL,
  s_identification varchar(254) NOT NULL,
  n_round          integer NOT NULL DEFAULT 0
);
CREATE SEQUENCE cmn_msm.msm_id_seq OWNED BY cmn_msm.msm.id;
ALTER TABLE cmn_msm.msm ALTER COLUMN id SET DEFAULT nextval('cmn_msm.msm_id_seq');

-- 0 bought material, 1 blank, 2 product, 3 paint.
CREATE TABLE cmn_inventory_items.ii_type (
  id        integer PRIMARY KEY,
  s_caption varchar(254) NOT NULL
);

CREATE TABLE cmn_inventory_items.nomenclature (
  s_caption     varchar(254) NOT NULL,
  id            serial PRIMARY KEY,
  id_department numeric(15,0) DEFAULT 0
);

-- massa: material consumption per piece; massa_kg: the item's mass;
-- ral: the item is painted, ral_cons: paint consumption per piece.
-- Item 0 is the placeholder "no item" (an unpainted line's paint).
CREATE TABLE cmn_inventory_items.inventory_items (
  marka      varchar(254) NOT NULL,
  massa      numeric NOT NULL DEFAULT 0,
  id         numeric(15,0) PRIMARY KEY,
  id_nom     integer NOT NULL DEFAULT 0 REFERENCES cmn_inventory_items.nomenclature (id),
  id_type    integer REFERENCES cmn_inventory_items.ii_type (id),
  width      numeric NOT NULL DEFAULT 0,
  thick      numeric NOT NULL DEFAULT 0,
  ral        t_boolean NOT NULL DEFAULT false,
  id_msm     numeric(15,0) REFERENCES cmn_msm.msm (id),
  ral_cons   numeric NOT NULL DEFAULT 0,
  cost_price numeric NOT NULL DEFAULT 0,
  massa_kg   numeric(15,4) NOT NULL DEFAULT 0
);
CREATE SEQUENCE cmn_inventory_items.inventory_items_id_seq
  OWNED BY cmn_inventory_items.inventory_items.id;
ALTER TABLE cmn_inventory_items.inventory_items
  ALTER COLUMN id SET DEFAULT nextval('cmn_inventory_items.inventory_items_id_seq');

-- ---------------------------------------------------------------------------
-- Operations and process routes.

CREATE TABLE mnf_operation.operation_type (
  s_caption     varchar(254) NOT NULL,
  s_description varchar(4000),
  id            serial PRIMARY KEY
);

-- Result of an operation: 0 finished product, 1 blank.
CREATE TABLE mnf_operation.operation_state (
  id        numeric(15,0) PRIMARY KEY,
  s_caption varchar(254) NOT NULL
);

CREATE SEQUENCE mnf_proc_tech.proc_tech_id_seq;
CREATE TABLE mnf_proc_tech.proc_tech (
  id                 numeric(15,0) PRIMARY KEY DEFAULT nextval('mnf_proc_tech.proc_tech_id_seq'),
  s_caption          varchar(254) NOT NULL,
  id_inventory_items numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  id_gds             numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id)
);
ALTER SEQUENCE mnf_proc_tech.proc_tech_id_seq OWNED BY mnf_proc_tech.proc_tech.id;

CREATE TABLE mnf_operation.operation (
  id_type            integer NOT NULL REFERENCES mnf_operation.operation_type (id),
  id                 integer PRIMARY KEY,
  id_state           numeric(15,0) NOT NULL REFERENCES mnf_operation.operation_state (id),
  price              numeric(15,4) NOT NULL DEFAULT 0,
  id_inventory_items integer REFERENCES cmn_inventory_items.inventory_items (id),
  -- A route's operations go with the route.
  id_proc_tech       numeric(15,0) NOT NULL
                     REFERENCES mnf_proc_tech.proc_tech (id) ON DELETE CASCADE,
  orderby            integer NOT NULL DEFAULT 1
);
CREATE INDEX operation_id_proc_tech ON mnf_operation.operation (id_proc_tech);
CREATE SEQUENCE mnf_operation.operation_id_seq OWNED BY mnf_operation.operation.id;
CREATE TRIGGER operation_id BEFORE INSERT ON mnf_operation.operation
  FOR EACH ROW EXECUTE FUNCTION public.assign_id_from_sequence('mnf_operation.operation_id_seq');

-- ---------------------------------------------------------------------------
-- Production requests: header and lines. id_app_doc of a header is 0 for a
-- marketing request and the originating request of a follow-up request.
-- A line's state: 0 being drawn up, 1 stock reserved, 2 in production,
-- 3 done; accept_stock: 0 no, 1 accepted for receipt, 2 received.

CREATE TABLE mnf_app.app_doc (
  id            serial PRIMARY KEY,
  d_date        timestamp NOT NULL DEFAULT now(),
  id_jur_person numeric(15,0),
  id_person     numeric(15,0),
  d_mnf         date,
  d_out         date,
  m_id          numeric(15,0),
  id_app_doc    numeric(15,0) NOT NULL DEFAULT 0,
  id_app_spec   numeric(15,0)
);

CREATE TABLE mnf_app.app_spec (
  id           serial PRIMARY KEY,
  -- Deleting a request deletes its lines.
  id_app_doc   integer NOT NULL REFERENCES mnf_app.app_doc (id) ON DELETE CASCADE,
  id_ii        numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  cnt          numeric NOT NULL DEFAULT 0,
  done         numeric(15,4) NOT NULL DEFAULT 0,
  id_ral       numeric(15,0) NOT NULL DEFAULT 0 REFERENCES cmn_inventory_items.inventory_items (id),
  id_gds       numeric(15,0) REFERENCES cmn_inventory_items.inventory_items (id),
  price        numeric,
  cost_price   numeric,
  state        integer NOT NULL DEFAULT 0,
  accept       boolean NOT NULL DEFAULT false,
  accept_stock integer NOT NULL DEFAULT 0,
  job_price    numeric(15,4) NOT NULL DEFAULT 0,
  gds_price    numeric(15,4) NOT NULL DEFAULT 0,
  id_stock_in  numeric(15,0)
);
CREATE INDEX app_spec_id_app_doc ON mnf_app.app_spec (id_app_doc);
CREATE INDEX app_spec_id_ii ON mnf_app.app_spec (id_ii);

-- Operations of a request line still to be worked off (written by the
-- issue of material, counted by the shift records).
CREATE TABLE mnf_proc_tech.tp_operation (
  id           serial PRIMARY KEY,
  app_spec_id  integer NOT NULL REFERENCES mnf_app.app_spec (id) ON DELETE CASCADE,
  tp_id        numeric(15,0) NOT NULL REFERENCES mnf_proc_tech.proc_tech (id),
  operation_id integer NOT NULL REFERENCES mnf_operation.operation (id),
  done         numeric NOT NULL DEFAULT 0,
  cnt          numeric NOT NULL DEFAULT 0,
  orderby      integer
);
CREATE INDEX tp_operation_app_spec_id ON mnf_proc_tech.tp_operation (app_spec_id);

-- ---------------------------------------------------------------------------
-- Warehouses. stock: one row per warehouse and item.

CREATE TABLE stk_stocks.stock (
  id        serial PRIMARY KEY,
  id_stock  numeric(15,0) NOT NULL,
  id_ii     numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  count     numeric NOT NULL DEFAULT 0,
  price     numeric NOT NULL DEFAULT 0,
  reserve   numeric NOT NULL DEFAULT 0,
  gds_price numeric(15,4) NOT NULL DEFAULT 0,
  job_price numeric(15,4) NOT NULL DEFAULT 0,
  UNIQUE (id_stock, id_ii)
);
CREATE INDEX stock_id_ii ON stk_stocks.stock (id_ii);

-- Receipt orders. id_jur_pers is the supplier of a raw-material receipt and
-- the producing department of a finished-goods receipt.
CREATE TABLE stk_stocks.stock_in (
  id_jur_pers   numeric(15,0) NOT NULL,
  date_in       date,
  d_datetime    date NOT NULL DEFAULT now(),
  id_department numeric(15,0) NOT NULL,
  id            serial PRIMARY KEY,
  id_accomp_doc varchar(254)
);

-- Receipt lines; deleting an order deletes its lines.
CREATE TABLE stk_stocks.spec_in (
  id          serial PRIMARY KEY,
  id_stock_in integer NOT NULL REFERENCES stk_stocks.stock_in (id) ON DELETE CASCADE,
  id_gds      numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  id_msm      numeric(15,0) REFERENCES cmn_msm.msm (id),
  cnt_gds     numeric NOT NULL DEFAULT 0,
  price       numeric NOT NULL DEFAULT 0,
  nds         numeric,
  d_datetime  timestamp NOT NULL DEFAULT now(),
  accept      boolean NOT NULL DEFAULT false,
  id_app_spec integer REFERENCES mnf_app.app_spec (id),
  -- The purchase line the receipt line was taken from. No foreign key: the
  -- clean-out empties the purchases and the stock books one schema at a time.
  id_purchase_spec integer
);
CREATE INDEX spec_in_id_stock_in ON stk_stocks.spec_in (id_stock_in);

-- Issue lines; id_stock_out is 0 until the issuing warehouse is chosen.
CREATE TABLE stk_stocks.spec_out (
  id_gds       numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  id_stock_out integer NOT NULL DEFAULT 0 REFERENCES cmn_department.department (id),
  cnt_gds      numeric NOT NULL DEFAULT 0,
  d_datetime   timestamp NOT NULL DEFAULT now(),
  accept       boolean NOT NULL DEFAULT false,
  id           serial PRIMARY KEY,
  id_app_doc   numeric(15,0),
  price        numeric(15,4) NOT NULL DEFAULT 0,
  id_app_spec  numeric(15,0),
  -- Of an issued line: what the request line's shift records have taken off
  -- the stock, and what went back to free stock when the line was done.
  -- Written only by the postings (change_line_stock, post_finished_goods).
  cnt_used     numeric NOT NULL DEFAULT 0,
  cnt_back     numeric NOT NULL DEFAULT 0,
  CONSTRAINT spec_out_used_within_issue CHECK (cnt_used >= 0 AND cnt_back >= 0 AND cnt_used + cnt_back <= cnt_gds)
);
CREATE INDEX spec_out_id_app_spec ON stk_stocks.spec_out (id_app_spec);

-- Shipment requests.
CREATE TABLE stk_stocks.stock_out (
  id            serial PRIMARY KEY,
  id_app_doc    numeric(15,0),
  id_jur_pers   numeric(15,0),
  id_accomp_doc text,
  date_out      date,
  d_datetime    timestamp NOT NULL DEFAULT now(),
  id_department numeric(15,0)
);

-- ---------------------------------------------------------------------------
-- Purchase requests. A line's state: 0 being drawn up, 1 being bought,
-- 2 received into a warehouse.

CREATE TABLE stk_purchase.purchase_doc (
  id            serial PRIMARY KEY,
  d_date        timestamp NOT NULL DEFAULT now(),
  id_jur_person numeric(15,0),
  id_person     numeric(15,0),
  d_in          date,
  id_app_doc    numeric(15,0),
  id_app_spec   numeric(15,0)
);

CREATE TABLE stk_purchase.purchase_spec (
  id              serial PRIMARY KEY,
  id_gds          numeric(15,0) NOT NULL REFERENCES cmn_inventory_items.inventory_items (id),
  cnt             numeric NOT NULL DEFAULT 0,
  -- Deleting a request deletes its lines.
  id_purchase_doc integer NOT NULL REFERENCES stk_purchase.purchase_doc (id) ON DELETE CASCADE,
  -- Empty on a line raised by a reservation until the price is entered.
  gds_price       numeric,
  state           integer NOT NULL DEFAULT 0,
  -- The line list reads the material under this name.
  id_item         numeric(15,0) GENERATED ALWAYS AS (id_gds) STORED
);
CREATE INDEX purchase_spec_id_purchase_doc ON stk_purchase.purchase_spec (id_purchase_doc);

-- ---------------------------------------------------------------------------
-- Shift log, crews, time sheet and norms.
-- smena.ok: 'no' entered, 'ok' its products received into the warehouse.
-- f_gds_qty_use and f_cons_qty_use: the material (id_gds_use) and the paint
-- the record took off the stock when it was saved.
-- A crew member's share of a record is a record of its own whose m_id names
-- the record it was shared from (see divide_between_person).

CREATE TABLE accounts_dep.smena (
  id            serial PRIMARY KEY,
  data          date NOT NULL,
  smena         integer NOT NULL CHECK (smena BETWEEN 1 AND 4),
  i_id          integer REFERENCES cmn_inventory_items.inventory_items (id),
  o_id          integer REFERENCES mnf_operation.operation (id),
  w_id          integer NOT NULL REFERENCES cmn_contractor.person (id),
  cena          numeric(15,4) NOT NULL DEFAULT 0,
  kol_vo        numeric NOT NULL DEFAULT 0,
  brak          integer NOT NULL DEFAULT 0,
  prize         numeric NOT NULL DEFAULT 0,
  time          integer NOT NULL DEFAULT 0,
  ok            char(2) NOT NULL DEFAULT 'no',
  vvod          timestamp NOT NULL DEFAULT now(),
  id_doc        numeric(15,0),
  id_doc_item   numeric(15,0),
  f_gds_qty_use numeric NOT NULL DEFAULT 0,
  id_gds_use    numeric(15,0),
  id_cons_use   numeric(15,0),
  f_cons_qty_use numeric NOT NULL DEFAULT 0,
  color         integer NOT NULL DEFAULT 0,
  coef          numeric,
  i_id_old      integer,
  m_id          integer REFERENCES accounts_dep.smena (id) ON DELETE CASCADE,
  b_end_oper    boolean
);
CREATE INDEX smena_data ON accounts_dep.smena (data, smena);
CREATE INDEX smena_id_doc_item ON accounts_dep.smena (id_doc_item);
CREATE INDEX smena_m_id ON accounts_dep.smena (m_id);
-- What the checks at each save look up: a record with its crew's shares,
-- and a worker's day.
CREATE INDEX smena_crew ON accounts_dep.smena ((coalesce(m_id, id)));
CREATE INDEX smena_w_id_data ON accounts_dep.smena (w_id, data);

-- Hours per worker, shift, month and year; one column per day.
CREATE TABLE accounts_dep.h_tabel (
  id    serial PRIMARY KEY,
  w_id  integer NOT NULL REFERENCES cmn_contractor.person (id),
  smena integer NOT NULL,
  month integer NOT NULL CHECK (month BETWEEN 1 AND 12),
  year  integer NOT NULL,
  d1  integer NOT NULL DEFAULT 0, d2  integer NOT NULL DEFAULT 0, d3  integer NOT NULL DEFAULT 0,
  d4  integer NOT NULL DEFAULT 0, d5  integer NOT NULL DEFAULT 0, d6  integer NOT NULL DEFAULT 0,
  d7  integer NOT NULL DEFAULT 0, d8  integer NOT NULL DEFAULT 0, d9  integer NOT NULL DEFAULT 0,
  d10 integer NOT NULL DEFAULT 0, d11 integer NOT NULL DEFAULT 0, d12 integer NOT NULL DEFAULT 0,
  d13 integer NOT NULL DEFAULT 0, d14 integer NOT NULL DEFAULT 0, d15 integer NOT NULL DEFAULT 0,
  d16 integer NOT NULL DEFAULT 0, d17 integer NOT NULL DEFAULT 0, d18 integer NOT NULL DEFAULT 0,
  d19 integer NOT NULL DEFAULT 0, d20 integer NOT NULL DEFAULT 0, d21 integer NOT NULL DEFAULT 0,
  d22 integer NOT NULL DEFAULT 0, d23 integer NOT NULL DEFAULT 0, d24 integer NOT NULL DEFAULT 0,
  d25 integer NOT NULL DEFAULT 0, d26 integer NOT NULL DEFAULT 0, d27 integer NOT NULL DEFAULT 0,
  d28 integer NOT NULL DEFAULT 0, d29 integer NOT NULL DEFAULT 0, d30 integer NOT NULL DEFAULT 0,
  d31 integer NOT NULL DEFAULT 0,
  -- One row per worker, shift and month, or the sheet would count twice.
  UNIQUE (w_id, smena, month, year)
);

-- The crew that shares a shift record. No foreign key to the record: the
-- clean-out truncates the shift log before the crews.
CREATE TABLE accounts_dep.person_temp (
  id        serial PRIMARY KEY,
  id_smena  integer NOT NULL,
  id_person integer NOT NULL REFERENCES cmn_contractor.person (id),
  UNIQUE (id_smena, id_person)
);

-- A deleted shift record takes its crew with it.
CREATE FUNCTION accounts_dep.smena_drop_crew() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM public.refuse_delete_outside_read_committed();
  DELETE FROM accounts_dep.person_temp WHERE id_smena = OLD.id;
  RETURN OLD;
END
$$;
CREATE TRIGGER smena_drop_crew AFTER DELETE ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_drop_crew();

CREATE TABLE accounts_dep.norm (
  id    serial PRIMARY KEY,
  o_id  integer REFERENCES mnf_operation.operation (id) ON DELETE CASCADE,
  norma integer,
  price double precision,
  prize integer
);

-- ---------------------------------------------------------------------------
-- Report views. The reports read the shift log through the names of the
-- older shift tables; these views give those names over the live tables, so
-- the reports count what the shift log holds. oper.naimen is the
-- operation's result (0 finished product, 1 blank), vid the operation type.

CREATE VIEW accounts_dep.workers AS
  SELECT p.id, p.s_caption::varchar(50) AS fio
  FROM cmn_contractor.person p;

CREATE VIEW accounts_dep.inventory_items AS
  SELECT ii.id::integer AS id, ii.marka::varchar(50) AS marka,
         n.s_caption::varchar(100) AS nom, ii.massa::double precision AS massa
  FROM cmn_inventory_items.inventory_items ii
  LEFT JOIN cmn_inventory_items.nomenclature n ON n.id = ii.id_nom;

CREATE VIEW accounts_dep.vid_oper AS
  SELECT ot.id, ot.s_caption::varchar(50) AS vid
  FROM mnf_operation.operation_type ot;

CREATE VIEW accounts_dep.oper AS
  SELECT o.id, o.id_inventory_items AS i_id, o.id_type AS vid,
         o.id_state::smallint AS naimen, o.price AS cena
  FROM mnf_operation.operation o;

-- The route list's spreadsheet export names these without a schema.
CREATE VIEW public.oper AS SELECT * FROM accounts_dep.oper;
CREATE VIEW public.inventory_items AS SELECT * FROM accounts_dep.inventory_items;
CREATE VIEW public.vid_oper AS SELECT * FROM accounts_dep.vid_oper;

-- The report by requests groups by the request number.
CREATE VIEW mnf_doc.doc AS
  SELECT ad.id, ad.id::varchar(254) AS s_number, ad.d_date
  FROM mnf_app.app_doc ad;

-- ---------------------------------------------------------------------------
-- Production views over the request lines.

-- Open work per product as it is made (product, route material and paint):
-- pieces ordered, made and still to make, the material the lines not yet
-- reserved need, and the material's stock.
CREATE VIEW mnf_app.v_app_spec AS
  SELECT as1.id_ii,
         ii.marka AS ii_s_caption,
         m.s_identification AS msm_s_caption,
         sum(as1.cnt - as1.done) AS cnt_done,
         sum(as1.cnt) AS sum_all,
         sum(as1.done) AS done,
         gds.marka AS gds_s_caption,
         sum(CASE WHEN as1.accept THEN 0 ELSE ii.massa * as1.cnt END)::public.t_money AS gds_need,
         (SELECT sum(s.count) FROM stk_stocks.stock s WHERE s.id_ii = as1.id_gds) AS stk_gds,
         as1.id_ral
  FROM mnf_app.app_spec as1
  JOIN cmn_inventory_items.inventory_items ii ON ii.id = as1.id_ii
  LEFT JOIN cmn_msm.msm m ON m.id = ii.id_msm
  LEFT JOIN cmn_inventory_items.inventory_items gds ON gds.id = as1.id_gds
  WHERE as1.state < 3
  GROUP BY as1.id_ii, ii.marka, m.s_identification, as1.id_gds, gds.marka, as1.id_ral;

-- Every request line with its needs against the stock, for the production
-- side's list and its reservation. The stock columns count the free stock
-- (count less reserve): stock already reserved for another line is not
-- available to this one. A line without paint needs no paint.
CREATE VIEW mnf_app.v_app_spec55 AS
  SELECT as1.id,
         as1.cnt - as1.done AS cnt_done,
         as1.cnt,
         as1.id_ii,
         ii.marka AS ii_s_caption,
         m.s_identification AS msm_s_caption,
         CASE WHEN as1.accept THEN 'Да' ELSE 'Нет' END AS yesno,
         (ii.massa * as1.cnt)::public.t_money AS massa_gds,
         as1.id_ral,
         ral.marka AS ral_s_caption,
         (CASE WHEN as1.id_ral <> 0 THEN ii.ral_cons * as1.cnt ELSE 0 END)::public.t_money AS ral_need,
         (ii.massa * as1.cnt)::public.t_money AS gds_need,
         (SELECT sum(s.count - s.reserve) FROM stk_stocks.stock s
           WHERE s.id_ii = as1.id_gds) AS stk_gds,
         (SELECT sum(s.count - s.reserve) FROM stk_stocks.stock s
           WHERE s.id_ii = as1.id_ral AND as1.id_ral <> 0) AS stk_ral,
         ii.ral_cons,
         gds.marka AS gds_s_caption,
         as1.id_gds,
         as1.job_price,
         as1.gds_price,
         as1.id_app_doc,
         as1.accept,
         CASE WHEN as1.accept_stock = 2 THEN 'Да' ELSE 'Нет' END AS yesno_stk,
         as1.accept_stock,
         CASE WHEN ad.id_app_doc = 0 THEN NULL ELSE ad.id_app_doc END AS ad_id_app_doc,
         ad.d_mnf,
         ad.d_out,
         ad.id_jur_person,
         ad.id_person,
         ad.id_app_spec,
         gds.id_type AS id_type_gds,
         as1.done
  FROM mnf_app.app_spec as1
  JOIN mnf_app.app_doc ad ON ad.id = as1.id_app_doc
  JOIN cmn_inventory_items.inventory_items ii ON ii.id = as1.id_ii
  LEFT JOIN cmn_msm.msm m ON m.id = ii.id_msm
  LEFT JOIN cmn_inventory_items.inventory_items ral ON ral.id = as1.id_ral
  LEFT JOIN cmn_inventory_items.inventory_items gds ON gds.id = as1.id_gds
  -- In the order the lines were entered: a line written to does not move.
  ORDER BY as1.id;

-- A purchase line taken into a receipt goes back to "Закупка" when its
-- receipt line goes unposted, alone or with its order: it is still to be
-- received.
CREATE FUNCTION stk_stocks.spec_in_give_back_purchase() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT OLD.accept AND OLD.id_purchase_spec IS NOT NULL THEN
    UPDATE stk_purchase.purchase_spec SET state = 1 WHERE id = OLD.id_purchase_spec AND state = 2;
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER spec_in_give_back_purchase AFTER DELETE ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_in_give_back_purchase();

-- The one process route a request line works off, the same for its issue,
-- reservation and clear: the route of its product whose material is the
-- line's, else the product's first route.
CREATE FUNCTION mnf_proc_tech.line_route(line numeric) RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT pt.id FROM mnf_app.app_spec as1
    JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = as1.id_ii
   WHERE as1.id = public.whole_number(line, 'строки заявки')
   ORDER BY (pt.id_gds IS NOT DISTINCT FROM as1.id_gds) DESC, pt.id
   LIMIT 1
$$;

-- ---------------------------------------------------------------------------
-- Deletes of reference rows still in use are refused, also where the naming
-- column cannot carry a foreign key. Each naming column has an index: a
-- delete looks its rows up rather than reading the table.

CREATE INDEX department_id_parent ON cmn_department.department (id_parent);
CREATE INDEX staffpos_id_department ON hrms_staffpos.staffpos (id_department);
CREATE INDEX nomenclature_id_department ON cmn_inventory_items.nomenclature (id_department);
CREATE INDEX stock_id_stock ON stk_stocks.stock (id_stock);
CREATE INDEX stock_in_id_department ON stk_stocks.stock_in (id_department);
CREATE INDEX stock_in_id_jur_pers ON stk_stocks.stock_in (id_jur_pers);
CREATE INDEX stock_out_id_department ON stk_stocks.stock_out (id_department);
CREATE INDEX stock_out_id_jur_pers ON stk_stocks.stock_out (id_jur_pers);
CREATE INDEX app_doc_id_jur_person ON mnf_app.app_doc (id_jur_person);
CREATE INDEX app_doc_id_person ON mnf_app.app_doc (id_person);
CREATE INDEX purchase_doc_id_jur_person ON stk_purchase.purchase_doc (id_jur_person);
CREATE INDEX purchase_doc_id_person ON stk_purchase.purchase_doc (id_person);
CREATE INDEX users_id_person ON adm_user.users (id_person);
CREATE INDEX person_id_staffpos ON cmn_contractor.person (id_staffpos);

CREATE TRIGGER department_in_use BEFORE DELETE ON cmn_department.department
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'cmn_department.department', 'id_parent',
    'hrms_staffpos.staffpos', 'id_department',
    'cmn_inventory_items.nomenclature', 'id_department',
    'stk_stocks.stock', 'id_stock',
    'stk_stocks.stock_in', 'id_department',
    'stk_stocks.stock_out', 'id_department',
    'stk_stocks.stock_in si JOIN cmn_department.department w ON w.id = si.id_department::integer AND w.type IN (0, 1)',
    'si.id_jur_pers');

CREATE TRIGGER jur_person_in_use BEFORE DELETE ON cmn_contractor.jur_person
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'mnf_app.app_doc', 'id_jur_person',
    'stk_purchase.purchase_doc', 'id_jur_person',
    'stk_stocks.stock_out', 'id_jur_pers',
    'stk_stocks.stock_in si JOIN cmn_department.department w ON w.id = si.id_department::integer AND w.type = 2',
    'si.id_jur_pers');

CREATE TRIGGER person_in_use BEFORE DELETE ON cmn_contractor.person
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'mnf_app.app_doc', 'id_person',
    'stk_purchase.purchase_doc', 'id_person',
    'adm_user.users', 'id_person');

-- The material and the paint a shift record took.
CREATE INDEX smena_id_gds_use ON accounts_dep.smena (id_gds_use);
CREATE INDEX smena_id_cons_use ON accounts_dep.smena (id_cons_use);
CREATE TRIGGER inventory_items_in_use BEFORE DELETE ON cmn_inventory_items.inventory_items
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'accounts_dep.smena', 'id_gds_use',
    'accounts_dep.smena', 'id_cons_use');

CREATE TRIGGER staffpos_in_use BEFORE DELETE ON hrms_staffpos.staffpos
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'cmn_contractor.person', 'id_staffpos');

-- ---------------------------------------------------------------------------
-- Server functions.

-- The spreadsheet export of the route list writes iif(condition, a, b).
CREATE FUNCTION public.iif(condition boolean, when_true text, when_false text)
RETURNS text LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT CASE WHEN condition THEN when_true ELSE when_false END
$$;

-- The id the route dialog's insert has just been given. The client calls
-- this right after its INSERT; this connection's own value of the sequence
-- cannot be taken by another client's insert in between, unlike the
-- sequence's shared last value, which is the fallback when this connection
-- has not drawn from the sequence yet. Taking the name as text makes the
-- client's quoted name resolve here rather than to the built-in.
CREATE FUNCTION public.pg_sequence_last_value(seq text) RETURNS bigint
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  RETURN currval(seq::regclass);
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN pg_catalog.pg_sequence_last_value(seq::regclass);
END
$$;

-- The document and transaction tables that "Очистить базу" may empty:
-- requests and their lines (mnf_app), warehouse documents and balances
-- (stk_stocks), purchase requests (stk_purchase), the operations of request
-- lines, the shift log, its crews and the time sheet. Reference data
-- (departments, persons, positions, roles, contractors, items, operations,
-- routes, units, types) and the fixture rows are never among them.
CREATE FUNCTION public.is_document_table(rel regclass) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT n.nspname IN ('mnf_app', 'stk_stocks', 'stk_purchase')
      OR (n.nspname, c.relname) IN (('mnf_proc_tech', 'tp_operation'), ('accounts_dep', 'smena'),
                                    ('accounts_dep', 'h_tabel'), ('accounts_dep', 'person_temp'))
  FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE c.oid = rel
$$;

-- Empties every table of a document schema ('mnf_app', 'stk_stocks' or
-- 'stk_purchase'), together with the document tables that refer to them
-- (the operations of request lines, finished-goods receipt lines). Any other
-- schema, or a reference from outside the document tables, is refused
-- rather than cleared: the function never empties reference data. Runs with
-- the caller's rights, so only a role allowed to truncate those tables can
-- clear them. Returns the number of tables emptied.
CREATE FUNCTION public.truncate_tables(schema_name text) RETURNS integer
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  targets regclass[];
  outside text;
BEGIN
  IF schema_name IS NULL OR schema_name NOT IN ('mnf_app', 'stk_stocks', 'stk_purchase') THEN
    RAISE EXCEPTION 'Схема % не является схемой документов', coalesce(schema_name, 'NULL')
      USING ERRCODE = 'invalid_parameter_value';
  END IF;

  WITH RECURSIVE closure(rel) AS (
      SELECT c.oid::regclass
      FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
      WHERE n.nspname = schema_name AND c.relkind IN ('r', 'p')
    UNION
      SELECT con.conrelid::regclass
      FROM pg_catalog.pg_constraint con JOIN closure ON con.confrelid = closure.rel
      WHERE con.contype = 'f')
  SELECT array_agg(rel) INTO targets FROM closure;

  SELECT string_agg(t::text, ', ') INTO outside
  FROM unnest(targets) t WHERE NOT public.is_document_table(t);
  IF outside IS NOT NULL THEN
    RAISE EXCEPTION 'Таблицы % ссылаются на документы схемы % и не очищаются', outside, schema_name
      USING ERRCODE = 'dependent_objects_still_exist';
  END IF;

  IF targets IS NULL THEN
    RETURN 0;
  END IF;
  EXECUTE 'TRUNCATE TABLE ' || (SELECT string_agg(t::text, ', ') FROM unnest(targets) t);
  RETURN cardinality(targets);
END
$$;

-- "Очистить базу": empties every document table (the requests, the
-- warehouses' documents and stock, the purchases, the operations of request
-- lines, the shift log, its crews and the time sheet) and the items' cost
-- prices, keeping the reference data. Runs with the owner's rights for the
-- administrators (velmora_admin), who hold no TRUNCATE of their own. Answers
-- the number of tables emptied.
CREATE FUNCTION public.clean_out() RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  emptied integer := 0;
BEGIN
  PERFORM public.refuse_caller_unless('velmora_admin', 'очистка базы');
  emptied := emptied + public.truncate_tables('mnf_app');
  TRUNCATE TABLE mnf_proc_tech.tp_operation, accounts_dep.smena, accounts_dep.h_tabel, accounts_dep.person_temp;
  emptied := emptied + 4 + public.truncate_tables('stk_stocks') + public.truncate_tables('stk_purchase');
  UPDATE cmn_inventory_items.inventory_items SET cost_price = 0;
  RETURN emptied;
END
$$;
REVOKE EXECUTE ON FUNCTION public.clean_out() FROM PUBLIC;

-- Shares a shift record among its crew (accounts_dep.person_temp): the
-- pieces and defects of the record are divided evenly among the record's
-- worker and the crew members, each crew member getting a record of their
-- own (m_id names the shared record); the shared record keeps the remainder,
-- so the totals stay exact. Every member worked the record's hours, so each
-- share carries them, and the time sheet day of every member is recounted
-- from the shift log. Running it again re-divides the same total among the
-- crew as it then stands. The id may be given as any number type. Runs with
-- the owner's rights (the records' pieces are the server's to write) for the
-- shift log's editors (velmora_user). Returns the number of workers sharing
-- the record.
CREATE FUNCTION accounts_dep.divide_between_person(s_id numeric) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  main accounts_dep.smena%ROWTYPE;
  total_kol numeric;
  total_brak integer;
  members integer[];
  touched integer[];
  n integer;
  share_kol numeric;
  share_brak integer;
  p integer;
  hours integer;
  -- The key's own type: the lookup then uses the key's index.
  rec integer := public.whole_number(s_id, 'записи смены');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_user', 'бригада записи смены');
  SELECT * INTO main FROM accounts_dep.smena WHERE id = rec FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Запись смены % не найдена', s_id USING ERRCODE = 'no_data_found';
  END IF;
  IF main.m_id IS NOT NULL THEN  -- a share: work on the record it came from
    SELECT * INTO main FROM accounts_dep.smena WHERE id = main.m_id FOR UPDATE;
  END IF;
  -- Received work is closed: its wages and hours stay as they were paid.
  PERFORM accounts_dep.refuse_received_record(main.ok);

  SELECT main.kol_vo + coalesce(sum(s.kol_vo), 0), main.brak + coalesce(sum(s.brak), 0)::integer,
         coalesce(array_agg(s.w_id) FILTER (WHERE s.w_id IS NOT NULL), '{}')
    INTO total_kol, total_brak, touched
  FROM accounts_dep.smena s WHERE s.m_id = main.id;
  DELETE FROM accounts_dep.smena WHERE m_id = main.id;

  SELECT coalesce(array_agg(DISTINCT pt.id_person), '{}') INTO members
  FROM accounts_dep.person_temp pt
  WHERE pt.id_smena = main.id AND pt.id_person <> main.w_id;

  n := 1 + cardinality(members);
  share_kol := round(total_kol / n, 4);
  share_brak := total_brak / n;
  UPDATE accounts_dep.smena
     SET kol_vo = total_kol - share_kol * (n - 1), brak = total_brak - share_brak * (n - 1)
   WHERE id = main.id;

  FOREACH p IN ARRAY members LOOP
    INSERT INTO accounts_dep.smena (data, smena, i_id, o_id, w_id, cena, kol_vo, brak, prize, time,
                                    ok, vvod, id_doc, id_doc_item, f_gds_qty_use, id_gds_use,
                                    id_cons_use, color, coef, i_id_old, m_id, b_end_oper)
    VALUES (main.data, main.smena, main.i_id, main.o_id, p, main.cena, share_kol, share_brak,
            main.prize, main.time, main.ok, main.vvod, main.id_doc, main.id_doc_item,
            0, main.id_gds_use, main.id_cons_use, main.color, main.coef,
            main.i_id_old, main.id, main.b_end_oper);
  END LOOP;

  -- Recount the day in the time sheet for everyone whose shares changed.
  FOREACH p IN ARRAY (SELECT coalesce(array_agg(DISTINCT x), '{}') FROM unnest(members || touched) x) LOOP
    SELECT coalesce(sum(s.time), 0) INTO hours FROM accounts_dep.smena s
     WHERE s.w_id = p AND s.smena = main.smena AND s.data = main.data;
    EXECUTE format('INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, d%1$s) '
                   'VALUES ($1, $2, $3, $4, $5) ON CONFLICT (w_id, smena, month, year) '
                   'DO UPDATE SET d%1$s = EXCLUDED.d%1$s',
                   extract(day FROM main.data)::integer)
      USING p, main.smena, extract(month FROM main.data)::integer,
            extract(year FROM main.data)::integer, hours;
  END LOOP;
  RETURN n;
END
$$;

-- Accepts a shift record and its crew shares: they become 'ta', which the
-- shift lists hide. A record whose products are already received ('ok')
-- stays as it is. Returns the number of records accepted.
CREATE FUNCTION accounts_dep.smena__accept_row_hwo(s_id numeric) RETURNS integer
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  accepted integer;
  rec integer := public.whole_number(s_id, 'записи смены');
BEGIN
  UPDATE accounts_dep.smena SET ok = 'ta'
   WHERE (id = rec OR m_id = rec) AND ok = 'no';
  GET DIAGNOSTICS accepted = ROW_COUNT;
  RETURN accepted;
END
$$;

-- ---------------------------------------------------------------------------
-- What the server holds to whoever writes: the checks the forms make, the
-- rows the forms never change, and the postings, which move the stock for
-- callers that may not write it themselves. The group roles are granted in
-- db/rights.sql: velmora_staff (every user), velmora_clerk,
-- velmora_economist, velmora_user (also the books and the shift log) and
-- velmora_admin (everything).

-- Whether Who is in the group role Grp; false where there is no such group.
CREATE FUNCTION public.in_group(who name, grp text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT to_regrole(grp) IS NOT NULL AND pg_has_role(who, to_regrole(grp), 'MEMBER')
$$;

-- The statement runs for a user group below the administrators (not for
-- the owner, a superuser or a posting function, which run as the owner).
CREATE FUNCTION public.writes_as_staff() RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT public.in_group(current_user, 'velmora_staff') AND NOT public.in_group(current_user, 'velmora_admin')
$$;

-- A posting function's own check of whoever called it: a member of Grp,
-- or the owner of the data.
CREATE FUNCTION public.caller_may(grp text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT public.in_group(session_user, grp)
      OR pg_has_role(session_user, (SELECT nspowner FROM pg_catalog.pg_namespace WHERE nspname = 'stk_stocks'), 'MEMBER')
$$;

CREATE FUNCTION public.refuse_caller_unless(grp text, what text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT public.caller_may(grp) THEN
    RAISE EXCEPTION 'Нет прав: %', what USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

-- Quantities and prices that the forms take only as unsigned numbers.
ALTER TABLE cmn_inventory_items.inventory_items
  ADD CONSTRAINT inventory_items_not_negative
  CHECK (massa >= 0 AND width >= 0 AND thick >= 0 AND ral_cons >= 0 AND massa_kg >= 0 AND cost_price >= 0);
ALTER TABLE mnf_operation.operation ADD CONSTRAINT operation_not_negative CHECK (price >= 0);
ALTER TABLE mnf_app.app_spec ADD CONSTRAINT app_spec_not_negative
  CHECK (cnt >= 0 AND done >= 0 AND price >= 0 AND cost_price >= 0);
ALTER TABLE stk_stocks.spec_in ADD CONSTRAINT spec_in_not_negative CHECK (cnt_gds >= 0 AND price >= 0);
-- A receipt line's quantity and price as its boxes take them (15 whole
-- digits, 6 decimals): the postings' sums and averages stay computable.
ALTER TABLE stk_stocks.spec_in ADD CONSTRAINT spec_in_within_boxes
  CHECK (scale(cnt_gds) <= 6 AND scale(price) <= 6 AND cnt_gds < 1e15 AND price < 1e15);
-- The same for every other number a form writes in a column of no fixed
-- scale: an item's sizes, masses and paint use, a request line's quantity,
-- price and cost price, a purchase line's quantity and price, and the
-- operations a request line copies from its route (what they made adds the
-- shift records' pieces, four decimals at most, as the line's own count).
-- Refused, never rounded, where another program writes more.
ALTER TABLE cmn_inventory_items.inventory_items ADD CONSTRAINT inventory_items_within_boxes
  CHECK (scale(massa) <= 6 AND scale(width) <= 6 AND scale(thick) <= 6 AND scale(ral_cons) <= 6
         AND massa < 1e15 AND width < 1e15 AND thick < 1e15 AND ral_cons < 1e15);
ALTER TABLE mnf_app.app_spec ADD CONSTRAINT app_spec_within_boxes
  CHECK (scale(cnt) <= 6 AND scale(price) <= 6 AND scale(cost_price) <= 6
         AND cnt < 1e15 AND price < 1e15 AND cost_price < 1e15);
ALTER TABLE stk_purchase.purchase_spec ADD CONSTRAINT purchase_spec_within_boxes
  CHECK (scale(cnt) <= 6 AND scale(gds_price) <= 6 AND cnt < 1e15 AND gds_price < 1e15);
ALTER TABLE mnf_proc_tech.tp_operation ADD CONSTRAINT tp_operation_within_boxes
  CHECK (scale(cnt) <= 6 AND scale(done) <= 4 AND cnt < 1e15 AND done < 1e11);
ALTER TABLE stk_stocks.spec_out ADD CONSTRAINT spec_out_not_negative CHECK (cnt_gds >= 0);
ALTER TABLE stk_purchase.purchase_spec ADD CONSTRAINT purchase_spec_not_negative
  CHECK (cnt >= 0 AND gds_price >= 0);
ALTER TABLE stk_stocks.stock ADD CONSTRAINT stock_not_below_zero CHECK (count >= 0 AND reserve >= 0);
ALTER TABLE stk_stocks.stock ADD CONSTRAINT stock_prices_not_negative
  CHECK (price >= 0 AND job_price >= 0 AND gds_price >= 0);
ALTER TABLE stk_stocks.spec_out ADD CONSTRAINT spec_out_price_not_negative CHECK (price >= 0);
ALTER TABLE accounts_dep.smena ADD CONSTRAINT smena_not_negative
  CHECK (kol_vo >= 0 AND brak >= 0 AND cena >= 0 AND prize >= 0 AND time >= 0);
-- The material and paint a record took, and its coefficient.
ALTER TABLE accounts_dep.smena ADD CONSTRAINT smena_use_not_negative
  CHECK (f_gds_qty_use >= 0 AND f_cons_qty_use >= 0 AND coef >= 0);
-- A request line's work and material prices (from the norms and the stock).
ALTER TABLE mnf_app.app_spec ADD CONSTRAINT app_spec_prices_not_negative CHECK (job_price >= 0 AND gds_price >= 0);
-- The norms of an operation: pieces, price, bonus.
ALTER TABLE accounts_dep.norm ADD CONSTRAINT norm_not_negative CHECK (norma >= 0 AND price >= 0 AND prize >= 0);
-- The operations of a request line: pieces to make and made.
ALTER TABLE mnf_proc_tech.tp_operation ADD CONSTRAINT tp_operation_not_negative CHECK (cnt >= 0 AND done >= 0);
ALTER TABLE accounts_dep.h_tabel ADD CONSTRAINT h_tabel_hours_within_day
  CHECK (least(d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20,
               d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) >= 0
     AND greatest(d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20,
                  d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) <= 24);

-- Not a number and the infinities: PostgreSQL orders NaN above every number,
-- so "x >= 0" holds for it, and an infinity passes every upper bound a sum
-- could meet. No form writes either (their number boxes take digits only):
-- every number column of ours refuses both, whoever writes. The columns are
-- taken from the catalog, so a column added above gets its check too; the
-- test ServerChecks.NotANumberIsRefusedInEveryNumberColumn walks the same
-- catalog.
DO $$
DECLARE
  c record;
BEGIN
  FOR c IN SELECT a.attrelid::regclass AS rel, cl.relname, a.attname
             FROM pg_catalog.pg_attribute a
             JOIN pg_catalog.pg_class cl ON cl.oid = a.attrelid AND cl.relkind IN ('r', 'p')
             JOIN pg_catalog.pg_namespace n ON n.oid = cl.relnamespace
             JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
            WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = ''
              AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
              AND coalesce(nullif(t.typbasetype, 0), t.oid) IN ('numeric'::regtype, 'float8'::regtype, 'float4'::regtype)
            ORDER BY 1, a.attnum LOOP
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I CHECK (%I NOT IN (''NaN'', ''Infinity'', ''-Infinity''))',
                   c.rel, left(c.relname || '_' || c.attname, 56) || '_finite', c.attname);
  END LOOP;
END
$$;

-- A shift record with its crew shares holds no more rejects than pieces,
-- and a worker's records of a day no more than a day's hours. Checked when
-- the transaction commits, once a crew's shares have all been written (and
-- after the shift save's own checks, which name the box).
CREATE FUNCTION accounts_dep.smena_within_bounds() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF (SELECT sum(s.brak) > sum(s.kol_vo) FROM accounts_dep.smena s
       WHERE coalesce(s.m_id, s.id) = coalesce(NEW.m_id, NEW.id)) THEN
    RAISE EXCEPTION 'Запись смены нарушает ограничение "smena_brak_within_kol_vo": брак больше количества'
      USING ERRCODE = 'check_violation', CONSTRAINT = 'smena_brak_within_kol_vo';
  END IF;
  -- The day's lock first, in this very check: whatever order SET
  -- CONSTRAINTS puts the triggers in, a second transaction's check waits
  -- for the first to end and counts what it wrote.
  PERFORM accounts_dep.lock_worker_day(NEW.w_id, NEW.data);
  IF (SELECT sum(s.time) > 24 FROM accounts_dep.smena s WHERE s.w_id = NEW.w_id AND s.data = NEW.data) THEN
    RAISE EXCEPTION 'Запись смены нарушает ограничение "smena_hours_within_day": больше 24 часов за день у работника %',
      NEW.w_id USING ERRCODE = 'check_violation', CONSTRAINT = 'smena_hours_within_day';
  END IF;
  RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER smena_within_bounds AFTER INSERT OR UPDATE ON accounts_dep.smena
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_within_bounds();

-- A worker's day is checked by one transaction at a time: the check above
-- takes the day's lock itself and keeps it to the transaction's end, so the
-- next one's check counts what the first wrote. A transaction whose
-- snapshot outlives its statements (repeatable read, serializable) could
-- not see that, and is refused. The advisory locks are taken from PUBLIC
-- (db/catalog_rights.sql) and this function is the owner's alone: only the
-- checks, run as the owner for whoever writes, take them, so no account
-- can hold a day's lock and stall the shift log.
CREATE FUNCTION accounts_dep.lock_worker_day(w_id integer, day date) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF pg_catalog.current_setting('transaction_isolation') <> 'read committed' THEN
    RAISE EXCEPTION 'Смена и табель записываются только в транзакции read committed'
      USING ERRCODE = 'serialization_failure';
  END IF;
  -- One of 256 locks: a day shares its lock with a few others rather than a
  -- load of a whole log taking a lock per day.
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('accounts_dep worker day'),
                                           pg_catalog.hashtext(w_id || ' ' || day) & 255);
END
$$;


-- A worker's day in the time sheet, summed over the rows of every shift,
-- holds no more than a day's hours; checked at the commit under the day's
-- lock, as the shift log's.
CREATE FUNCTION accounts_dep.h_tabel_day_within_24() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  d integer;
  total integer;
BEGIN
  FOR d IN 1..31 LOOP
    CONTINUE WHEN pg_catalog.to_jsonb(NEW) ->> ('d' || d) = '0';
    CONTINUE WHEN NOT pg_catalog.make_date(NEW.year, NEW.month, 1) + (d - 1) < pg_catalog.make_date(NEW.year, NEW.month, 1) + interval '1 month';
    PERFORM accounts_dep.lock_worker_day(NEW.w_id, pg_catalog.make_date(NEW.year, NEW.month, d));
    EXECUTE pg_catalog.format('SELECT sum(h.d%s) FROM accounts_dep.h_tabel h '
                              'WHERE h.w_id = $1 AND h.month = $2 AND h.year = $3', d)
      INTO total USING NEW.w_id, NEW.month, NEW.year;
    IF total > 24 THEN
      RAISE EXCEPTION 'Табель нарушает ограничение "h_tabel_hours_within_day": больше 24 часов за % день у работника %',
        d, NEW.w_id USING ERRCODE = 'check_violation', CONSTRAINT = 'h_tabel_hours_within_day';
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER h_tabel_day_within_24 AFTER INSERT OR UPDATE ON accounts_dep.h_tabel
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION accounts_dep.h_tabel_day_within_24();

-- A document row that its form would not delete (a line taken up by
-- production, a posted receipt line, a purchase line being bought, or a
-- document holding such a line) is deleted only by the administrators: the
-- staff cannot empty the tables row by row. TG_ARGV[0] is the condition
-- on the old row ($1), TG_ARGV[1] what it is. A cascade deletes as the
-- owner, so the user is also known by the session; a document's condition
-- locks the lines it reads, so a line taken up meanwhile is seen as taken.
CREATE FUNCTION public.refuse_staff_delete_when() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  refused boolean;
BEGIN
  IF public.writes_as_staff()
     OR (public.in_group(session_user, 'velmora_staff') AND NOT public.in_group(session_user, 'velmora_admin')) THEN
    EXECUTE 'SELECT ' || TG_ARGV[0] INTO refused USING OLD;
    IF refused THEN
      RAISE EXCEPTION 'Удалить % может только администратор', TG_ARGV[1] USING ERRCODE = 'insufficient_privilege';
    END IF;
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER app_spec_taken BEFORE DELETE ON mnf_app.app_spec
  FOR EACH ROW EXECUTE FUNCTION public.refuse_staff_delete_when('($1).state <> 0', 'строку в работе');
CREATE TRIGGER app_doc_taken BEFORE DELETE ON mnf_app.app_doc
  FOR EACH ROW EXECUTE FUNCTION public.refuse_staff_delete_when(
    'coalesce((SELECT bool_or(s.state <> 0) FROM (SELECT s.state FROM mnf_app.app_spec s '
    'WHERE s.id_app_doc = ($1).id FOR UPDATE) s), false)', 'заявку в работе');
CREATE TRIGGER purchase_spec_taken BEFORE DELETE ON stk_purchase.purchase_spec
  FOR EACH ROW EXECUTE FUNCTION public.refuse_staff_delete_when('($1).state <> 0', 'строку закупки в работе');
CREATE TRIGGER purchase_doc_taken BEFORE DELETE ON stk_purchase.purchase_doc
  FOR EACH ROW EXECUTE FUNCTION public.refuse_staff_delete_when(
    'coalesce((SELECT bool_or(s.state <> 0) FROM (SELECT s.state FROM stk_purchase.purchase_spec s '
    'WHERE s.id_purchase_doc = ($1).id FOR UPDATE) s), false)', 'заявку на закупку в работе');

-- The statement runs as the owner of the data: in a posting, a cascade, or
-- the owner's own session.
CREATE FUNCTION public.writes_as_owner() RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT pg_catalog.pg_has_role(current_user,
           (SELECT n.nspowner FROM pg_catalog.pg_namespace n WHERE n.nspname = 'mnf_app'), 'MEMBER')
$$;

CREATE FUNCTION public.refuse_move(what text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  RAISE EXCEPTION 'Изменение отклонено: % меняется только проводкой документа в его порядке', what
    USING ERRCODE = 'insufficient_privilege';
END
$$;

-- A request line moves on only as its forms move it: reserved (0 -> 1,
-- with its issue lines holding the line's need of material and paint),
-- issued (1 -> 2, its material cost the value issued), accepted for
-- receipt and back (accept_stock 0 <-> 1 when made), received only by the
-- posting (accept_stock 2). What it has made (done) and its being made
-- (2 -> 3) and cleared (3 -> 2) are the shift log's: only the shift save
-- and the clear (accounts_dep.save_shift_record, mnf_app.clear_line_work)
-- write them, from the records. What it makes, of what and how many is
-- fixed once it holds a reserve. Only the postings (as the owner) write
-- otherwise.
-- Whether a request line's issue lines hold its need: its material's
-- (the item's mass per piece times the pieces) and, when it is painted,
-- its paint's, as the reservation takes them.
CREATE FUNCTION mnf_app.line_reserved_as_needed(line integer) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT abs(coalesce((SELECT sum(so.cnt_gds) FROM stk_stocks.spec_out so
                        WHERE so.id_app_spec = vs.id AND so.id_gds = vs.id_gds), 0) - vs.gds_need) < 0.0001
     AND (vs.id_ral < 1 OR vs.ral_need = 0
          OR abs(coalesce((SELECT sum(so.cnt_gds) FROM stk_stocks.spec_out so
                            WHERE so.id_app_spec = vs.id AND so.id_gds = vs.id_ral), 0) - vs.ral_need) < 0.0001)
    FROM (SELECT as1.id, as1.id_gds, as1.id_ral, (ii.massa * as1.cnt)::public.t_money AS gds_need,
                 (CASE WHEN as1.id_ral <> 0 THEN ii.ral_cons * as1.cnt ELSE 0 END)::public.t_money AS ral_need
            FROM mnf_app.app_spec as1 JOIN cmn_inventory_items.inventory_items ii ON ii.id = as1.id_ii
           WHERE as1.id = line) vs
$$;

CREATE FUNCTION mnf_app.app_spec_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  step text := OLD.state || '>' || NEW.state;
BEGIN
  IF public.writes_as_owner() THEN
    RETURN NEW;
  END IF;
  IF (OLD.state <> 0 OR EXISTS (SELECT 1 FROM stk_stocks.spec_out so WHERE so.id_app_spec = OLD.id))
     AND (NEW.id_ii, NEW.cnt, NEW.id_ral, NEW.id_gds, NEW.id_app_doc)
         IS DISTINCT FROM (OLD.id_ii, OLD.cnt, OLD.id_ral, OLD.id_gds, OLD.id_app_doc) THEN
    PERFORM public.refuse_move('строка заявки в работе');
  END IF;
  IF NEW.id_stock_in IS DISTINCT FROM OLD.id_stock_in OR NEW.accept IS DISTINCT FROM OLD.accept AND step <> '0>1' THEN
    PERFORM public.refuse_move('строка заявки');
  END IF;
  IF step = '0>1' AND NOT (NEW.accept AND EXISTS (SELECT 1 FROM stk_stocks.spec_out so
                                                   WHERE so.id_app_spec = NEW.id AND so.id_gds = NEW.id_gds)
                           AND mnf_app.line_reserved_as_needed(NEW.id))
     OR step = '1>2' AND NOT (EXISTS (SELECT 1 FROM stk_stocks.spec_out so WHERE so.id_app_spec = NEW.id)
                              AND NOT EXISTS (SELECT 1 FROM stk_stocks.spec_out so
                                               WHERE so.id_app_spec = NEW.id AND NOT so.accept))
     OR OLD.state <> NEW.state AND step NOT IN ('0>1', '1>2') THEN
    PERFORM public.refuse_move('состояние строки заявки');
  END IF;
  IF NEW.gds_price IS DISTINCT FROM OLD.gds_price
     AND (step <> '1>2' OR NEW.gds_price IS DISTINCT FROM
            (SELECT round(coalesce(sum(so.price * so.cnt_gds), 0), 4) FROM stk_stocks.spec_out so
              WHERE so.id_app_spec = NEW.id)) THEN
    PERFORM public.refuse_move('стоимость материала строки');
  END IF;
  IF NEW.done IS DISTINCT FROM OLD.done THEN
    PERFORM public.refuse_move('выработка строки');
  END IF;
  IF NEW.accept_stock IS DISTINCT FROM OLD.accept_stock
     AND NOT (OLD.accept_stock = 0 AND NEW.accept_stock = 1 AND OLD.state = 3 AND NEW.state = 3
              OR OLD.accept_stock = 1 AND NEW.accept_stock = 0) THEN
    PERFORM public.refuse_move('приход строки');
  END IF;
  IF NEW.job_price IS DISTINCT FROM OLD.job_price
     AND NOT (NEW.accept_stock = 0 AND NEW.job_price = 0
              OR OLD.accept_stock = 0 AND NEW.accept_stock = 1
                 AND NEW.job_price = (SELECT round(coalesce(sum(s.cena * s.kol_vo), 0), 4) FROM accounts_dep.smena s
                                       WHERE s.i_id = NEW.id_ii AND s.id_doc_item = NEW.id)) THEN
    PERFORM public.refuse_move('стоимость работ строки');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER app_spec_moves BEFORE UPDATE ON mnf_app.app_spec
  FOR EACH ROW EXECUTE FUNCTION mnf_app.app_spec_moves();

-- A purchase line goes between drawn up and being bought, into a receipt
-- (1 -> 2) and back when its receipt line goes unposted; what it buys is
-- fixed once it is being bought, its price once it is received.
CREATE FUNCTION stk_purchase.purchase_spec_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  step text := OLD.state || '>' || NEW.state;
BEGIN
  IF public.writes_as_owner() THEN
    RETURN NEW;
  END IF;
  IF OLD.state <> NEW.state AND step NOT IN ('0>1', '1>0', '1>2', '2>1')
     OR step = '2>1' AND EXISTS (SELECT 1 FROM stk_stocks.spec_in si WHERE si.id_purchase_spec = NEW.id) THEN
    PERFORM public.refuse_move('состояние строки закупки');
  END IF;
  IF OLD.state <> 0 AND (NEW.id_gds, NEW.cnt, NEW.id_purchase_doc) IS DISTINCT FROM
                        (OLD.id_gds, OLD.cnt, OLD.id_purchase_doc)
     OR OLD.state = 2 AND NEW.gds_price IS DISTINCT FROM OLD.gds_price THEN
    PERFORM public.refuse_move('строка закупки в работе');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER purchase_spec_moves BEFORE UPDATE ON stk_purchase.purchase_spec
  FOR EACH ROW EXECUTE FUNCTION stk_purchase.purchase_spec_moves();

-- An issue line is issued once, with its request line (reserved, and its
-- warehouse chosen), and stays issued; the rest of it is the postings'.
CREATE FUNCTION stk_stocks.spec_out_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF public.writes_as_owner() THEN
    RETURN NEW;
  END IF;
  IF (NEW.id_gds, NEW.id_stock_out, NEW.cnt_gds, NEW.price, NEW.id_app_doc, NEW.id_app_spec, NEW.cnt_used,
      NEW.cnt_back, NEW.d_datetime)
     IS DISTINCT FROM (OLD.id_gds, OLD.id_stock_out, OLD.cnt_gds, OLD.price, OLD.id_app_doc, OLD.id_app_spec,
                       OLD.cnt_used, OLD.cnt_back, OLD.d_datetime)
     OR OLD.accept AND NOT NEW.accept
     OR NOT OLD.accept AND NEW.accept
        AND (NEW.id_stock_out = 0 OR NOT EXISTS (SELECT 1 FROM mnf_app.app_spec as1
                                                  WHERE as1.id = NEW.id_app_spec::integer AND as1.state = 1)) THEN
    PERFORM public.refuse_move('строка отпуска ТМЦ');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER spec_out_moves BEFORE UPDATE ON stk_stocks.spec_out
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_out_moves();

-- A receipt order whose lines are posted keeps its warehouse: the stock
-- they moved is there.
CREATE FUNCTION stk_stocks.stock_in_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT public.writes_as_owner() AND NEW.id_department IS DISTINCT FROM OLD.id_department
     AND EXISTS (SELECT 1 FROM stk_stocks.spec_in si WHERE si.id_stock_in = OLD.id AND si.accept) THEN
    PERFORM public.refuse_move('склад проведённого приходного ордера');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER stock_in_moves BEFORE UPDATE ON stk_stocks.stock_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.stock_in_moves();

-- A receipt line is posted only by its posting, and stays as posted, for
-- every account.
CREATE FUNCTION stk_stocks.spec_in_posted_stays() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  -- The administrators too: a line unposted by hand would be posted again.
  IF NOT public.writes_as_owner() AND (NEW.accept OR (TG_OP = 'UPDATE' AND OLD.accept)) THEN
    RAISE EXCEPTION 'Проведённую строку прихода меняет только проводка' USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER spec_in_posted_stays BEFORE INSERT OR UPDATE ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_in_posted_stays();

-- The postings. Each runs with the owner's rights, checks its caller, reads
-- and checks everything before it writes, and answers NULL when it has
-- written, or what stopped it (having written nothing).

-- Posts a raw-material receipt line: its quantity into its order's
-- warehouse, and the item's average price over every warehouse.
-- 'gone': no such unposted line; 'uncounted': no quantity; 'no_average':
-- nothing would be held afterwards.
CREATE FUNCTION stk_stocks.post_receipt_line(line numeric) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r record;
  a numeric;
  here bigint;
  -- The key's own type: the lookup then uses the key's index.
  line_id integer := public.whole_number(line, 'строки прихода');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_staff', 'проводка прихода');
  SELECT si.id_gds, si.cnt_gds, si.price, si.accept, si.id_purchase_spec, o.id_department INTO r
    FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON o.id = si.id_stock_in
   WHERE si.id = line_id FOR UPDATE OF si;
  IF NOT FOUND OR r.accept THEN
    RETURN 'gone';
  END IF;
  -- Into a raw-material warehouse, the only kind its order's form offers,
  -- and of the purchase line it was taken from.
  PERFORM stk_stocks.refuse_other_warehouse(r.id_department, ARRAY[2], 'приход сырья');
  PERFORM stk_stocks.refuse_other_purchase(r.id_purchase_spec, r.id_gds);
  IF NOT r.cnt_gds > 0 THEN
    RETURN 'uncounted';
  END IF;
  -- Postings of one item take their turns.
  PERFORM 1 FROM cmn_inventory_items.inventory_items WHERE id = r.id_gds FOR UPDATE;
  -- Worked out in decimals and held to four places: a binary fraction
  -- would reach the columns with all its digits (92.200000000000003).
  SELECT CASE WHEN t.c + r.cnt_gds > 0 THEN round((t.v + r.price * r.cnt_gds) / (t.c + r.cnt_gds), 4) END, t.here
    INTO a, here
    FROM (SELECT coalesce(sum(s.price * s.count), 0) AS v, coalesce(sum(s.count), 0) AS c,
                 count(*) FILTER (WHERE s.id_stock = r.id_department) AS here
            FROM stk_stocks.stock s WHERE s.id_ii = r.id_gds) t;
  IF a IS NULL THEN
    RETURN 'no_average';
  END IF;
  UPDATE stk_stocks.spec_in SET accept = true WHERE id = line_id;
  IF here <> 0 THEN
    UPDATE stk_stocks.stock SET count = count + r.cnt_gds, price = a
     WHERE id_stock = r.id_department AND id_ii = r.id_gds;
  ELSE
    INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)
    VALUES (r.id_department, r.id_gds, r.cnt_gds, a);
  END IF;
  UPDATE stk_stocks.stock SET price = a WHERE id_ii = r.id_gds;
  UPDATE cmn_inventory_items.inventory_items SET cost_price = a WHERE id = r.id_gds;
  RETURN NULL;
END
$$;

-- Rounds to four places, half to even, as the client's money does.
CREATE FUNCTION stk_stocks.round4(v float8) RETURNS float8
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT round(coalesce(v, 0) * 10000.0::float8) / 10000.0::float8
$$;

-- Posts every finished line accepted for receipt (state 3, accept_stock 1)
-- into the finished-goods order Ord: a posted receipt line each, the
-- quantity into the order's warehouse, and the product's averages (price,
-- work, material) over every warehouse. 'gone': no such order;
-- 'empty:<item>': a product with nothing made and nothing held.
CREATE FUNCTION stk_stocks.post_finished_goods(ord numeric) RETURNS text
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

-- Reserves Need of Item for request line Line, not yet reserved, from the
-- warehouse rows with free stock, the fullest first: each row gets its
-- reserve and an issue line naming its warehouse. Need is the line's own
-- need of that item. 'changed': the free stock no longer covers it.
CREATE FUNCTION stk_stocks.reserve_line_stock(line numeric, item numeric, need numeric) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  v record;
  s record;
  remaining numeric;
  take numeric;
  -- The key's own type: the lookup then uses the key's index.
  line_id integer := public.whole_number(line, 'строки заявки');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_staff', 'резерв ТМЦ');
  PERFORM public.whole_number(item, 'ТМЦ');
  SELECT as1.id_app_doc, as1.state, vs.id_gds, vs.id_ral, vs.gds_need, vs.ral_need INTO v
    FROM mnf_app.app_spec as1 JOIN mnf_app.v_app_spec55 vs ON vs.id = as1.id
   WHERE as1.id = line_id AND vs.id = line_id FOR UPDATE OF as1;
  IF NOT FOUND OR v.state <> 0 OR need IS NULL OR need <= 0
     OR NOT ((item = v.id_gds AND abs(need - v.gds_need) < 0.0001)
             OR (item = v.id_ral AND item <> 0 AND abs(need - v.ral_need) < 0.0001))
     OR EXISTS (SELECT 1 FROM stk_stocks.spec_out so WHERE so.id_app_spec = line_id AND so.id_gds = item) THEN
    RAISE EXCEPTION 'Строка % не ждёт резерва % ТМЦ %', line, need, item USING ERRCODE = 'invalid_parameter_value';
  END IF;
  -- The line's own need, as its records give it: the caller's figure only
  -- names it (the client reads it rounded).
  remaining := pg_catalog.trim_scale(CASE WHEN item = v.id_gds AND abs(need - v.gds_need) < 0.0001 THEN v.gds_need
                                          ELSE v.ral_need END);
  PERFORM 1 FROM stk_stocks.stock WHERE id_ii = item FOR UPDATE;
  IF (SELECT coalesce(sum(count - reserve), 0) FROM stk_stocks.stock WHERE id_ii = item AND count > reserve) < remaining THEN
    RETURN 'changed';
  END IF;
  FOR s IN SELECT id, id_stock, price, count - reserve AS free FROM stk_stocks.stock
            WHERE id_ii = item AND count > reserve ORDER BY count - reserve DESC, id LOOP
    EXIT WHEN remaining <= 0;
    take := least(s.free, remaining);
    INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, id_app_spec)
    VALUES (item, s.id_stock, take, s.price, now()::public.t_datetime, false, v.id_app_doc, line_id);
    UPDATE stk_stocks.stock SET reserve = reserve + take WHERE id = s.id;
    remaining := remaining - take;
  END LOOP;
  RETURN NULL;
END
$$;

-- Locks the stock rows of a request line's material and paint, in one
-- order, so that two reservations wanting the same stock wait for each
-- other; the users may read the stock but not lock it themselves.
CREATE FUNCTION stk_stocks.lock_line_stock(line numeric) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  locked integer;
  line_id integer := public.whole_number(line, 'строки заявки');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_staff', 'резерв ТМЦ');
  PERFORM s.id FROM stk_stocks.stock s, mnf_app.app_spec as1 WHERE as1.id = line_id
     AND s.id_ii IN (as1.id_gds, as1.id_ral) AND s.id_ii <> 0 ORDER BY s.id FOR UPDATE OF s;
  GET DIAGNOSTICS locked = ROW_COUNT;
  RETURN locked;
END
$$;

-- Sets the warehouse of an issue line not yet issued. Reserved elsewhere,
-- the line needs free stock there and takes its reserve along; without a
-- warehouse the chosen one's reserve must cover it. 'gone': no such line
-- to change; 'short': the warehouse has too little.
CREATE FUNCTION stk_stocks.choose_issue_warehouse(issue_line numeric, warehouse numeric) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  l record;
  line_id integer := public.whole_number(issue_line, 'строки отпуска');
BEGIN
  PERFORM public.refuse_caller_unless('velmora_staff', 'выбор склада отгрузки');
  PERFORM public.whole_number(warehouse, 'склада');
  SELECT accept, id_stock_out, id_gds, cnt_gds INTO l FROM stk_stocks.spec_out WHERE id = line_id FOR UPDATE;
  IF NOT FOUND OR l.accept THEN
    RETURN 'gone';
  END IF;
  IF l.id_stock_out = warehouse THEN
    RETURN NULL;
  END IF;
  PERFORM 1 FROM stk_stocks.stock WHERE id_ii = l.id_gds AND id_stock IN (l.id_stock_out, warehouse)
    ORDER BY id FOR UPDATE;
  IF NOT EXISTS (SELECT 1 FROM stk_stocks.stock s WHERE s.id_ii = l.id_gds AND s.id_stock = warehouse
                    AND (CASE WHEN l.id_stock_out = 0 THEN s.reserve ELSE s.count - s.reserve END) >= l.cnt_gds) THEN
    RETURN 'short';
  END IF;
  IF l.id_stock_out <> 0 THEN
    UPDATE stk_stocks.stock s SET reserve = s.reserve + CASE WHEN s.id_stock = warehouse THEN l.cnt_gds ELSE -l.cnt_gds END
     WHERE s.id_ii = l.id_gds AND s.id_stock IN (l.id_stock_out, warehouse);
  END IF;
  UPDATE stk_stocks.spec_out SET id_stock_out = warehouse WHERE id = line_id;
  RETURN NULL;
END
$$;

-- Moves Delta of Item out of (below zero) or back into (above zero) the
-- warehouse rows that request line Line's issued lines name for that item,
-- count and reserve alike. The issue lines keep what the line has taken: a
-- take is no more than the line was issued and has not used, in the order
-- it was issued; a give-back no more than it took and its shift records no
-- longer hold (the clear deletes them first), the last taken first. Only a
-- line in production moves stock. For the shift log's editors
-- (velmora_user). Answers the amount moved; NULL when the line has no such
-- issued line.
CREATE FUNCTION stk_stocks.change_line_stock(line numeric, item numeric, delta numeric) RETURNS numeric
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  r record;
  left_over numeric;
  part numeric;
  line_id integer;
BEGIN
  PERFORM public.refuse_caller_unless('velmora_user', 'движение ТМЦ по строке заявки');
  IF line IS NULL OR item IS NULL OR delta IS NULL THEN
    RAISE EXCEPTION 'Движение ТМЦ по строке заявки без строки, ТМЦ или количества'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF item = 0 OR delta = 0 THEN
    RETURN 0;
  END IF;
  -- The key's own type: the lookups then use the keys' indexes.
  line_id := public.whole_number(line, 'строки заявки');
  PERFORM public.whole_number(item, 'ТМЦ');
  PERFORM 1 FROM mnf_app.app_spec as1 WHERE as1.id = line_id AND as1.state = 2 FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Строка заявки % не в производстве: ТМЦ по ней не движутся', line
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  PERFORM 1 FROM stk_stocks.spec_out so JOIN stk_stocks.stock s ON s.id_stock = so.id_stock_out AND s.id_ii = so.id_gds
   WHERE so.id_app_spec = line AND so.id_gds = item AND so.accept ORDER BY s.id, so.id FOR UPDATE OF so, s;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  left_over := abs(delta);
  IF delta > 0 THEN
    left_over := least(left_over, greatest(
      (SELECT coalesce(sum(so.cnt_used), 0) FROM stk_stocks.spec_out so
        WHERE so.id_app_spec = line AND so.id_gds = item AND so.accept)
      - (SELECT coalesce(sum(CASE WHEN s.id_gds_use = item THEN s.f_gds_qty_use ELSE 0 END)
                         + sum(CASE WHEN as1.id_ral = item THEN s.f_cons_qty_use ELSE 0 END), 0)
           FROM accounts_dep.smena s, mnf_app.app_spec as1
          WHERE as1.id = line_id AND s.id_doc_item = line_id), 0));
  END IF;
  delta := sign(delta) * left_over;
  FOR r IN SELECT so.id AS issue_line, s.id AS stock_row,
                  CASE WHEN delta < 0 THEN so.cnt_gds - so.cnt_used - so.cnt_back ELSE so.cnt_used END AS room
             FROM stk_stocks.spec_out so
             JOIN stk_stocks.stock s ON s.id_stock = so.id_stock_out AND s.id_ii = so.id_gds
            WHERE so.id_app_spec = line AND so.id_gds = item AND so.accept
            ORDER BY CASE WHEN delta < 0 THEN so.id ELSE -so.id END LOOP
    EXIT WHEN left_over <= 0;
    part := least(left_over, r.room);
    CONTINUE WHEN part <= 0;
    left_over := left_over - part;
    UPDATE stk_stocks.spec_out SET cnt_used = cnt_used - sign(delta) * part WHERE id = r.issue_line;
    UPDATE stk_stocks.stock SET reserve = reserve + sign(delta) * part, count = count + sign(delta) * part
     WHERE id = r.stock_row;
  END LOOP;
  RETURN abs(delta) - left_over;
END
$$;

-- A request line deleted (alone, or with its request) gives back what it
-- holds: each of its issue lines' reserve not used nor given back is free
-- stock again, and the issue lines go with it, so no reserve is left held
-- for nothing. A line whose shift records name it is not deleted (their
-- reference, a number, cannot carry a foreign key). Runs with the owner's
-- rights: the users do not write the stock.
CREATE FUNCTION mnf_app.app_spec_unreserve() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  g record;
  r record;
  left_over numeric;
BEGIN
  PERFORM public.refuse_delete_outside_read_committed();
  IF EXISTS (SELECT 1 FROM accounts_dep.smena s WHERE s.id_doc_item = OLD.id) THEN
    RAISE EXCEPTION 'Удаление невозможно: строку заявки % называют записи смены', OLD.id
      USING ERRCODE = 'foreign_key_violation';
  END IF;
  PERFORM 1 FROM stk_stocks.stock s
   WHERE s.id_ii IN (SELECT so.id_gds FROM stk_stocks.spec_out so WHERE so.id_app_spec = OLD.id)
   ORDER BY s.id FOR UPDATE;
  UPDATE stk_stocks.stock s SET reserve = s.reserve - b.rest
    FROM (SELECT so.id_stock_out, so.id_gds, sum(so.cnt_gds - so.cnt_used - so.cnt_back) AS rest
            FROM stk_stocks.spec_out so WHERE so.id_app_spec = OLD.id AND so.id_stock_out <> 0
           GROUP BY so.id_stock_out, so.id_gds) b
   WHERE s.id_stock = b.id_stock_out AND s.id_ii = b.id_gds AND b.rest <> 0;
  -- An issue line whose warehouse is not chosen yet has its reserve in the
  -- item's rows that hold one: it comes off them, the largest first.
  FOR g IN SELECT so.id_gds, sum(so.cnt_gds - so.cnt_used - so.cnt_back) AS rest
             FROM stk_stocks.spec_out so WHERE so.id_app_spec = OLD.id AND so.id_stock_out = 0
            GROUP BY so.id_gds LOOP
    left_over := g.rest;
    FOR r IN SELECT s.id, s.reserve FROM stk_stocks.stock s WHERE s.id_ii = g.id_gds AND s.reserve > 0
              ORDER BY s.reserve DESC, s.id LOOP
      EXIT WHEN left_over <= 0;
      UPDATE stk_stocks.stock SET reserve = reserve - least(r.reserve, left_over) WHERE id = r.id;
      left_over := left_over - least(r.reserve, left_over);
    END LOOP;
  END LOOP;
  DELETE FROM stk_stocks.spec_out WHERE id_app_spec = OLD.id;
  RETURN OLD;
END
$$;
CREATE TRIGGER app_spec_unreserve BEFORE DELETE ON mnf_app.app_spec
  FOR EACH ROW EXECUTE FUNCTION mnf_app.app_spec_unreserve();

-- The references between document tables that a number column holds (its
-- type, numeric(15,0) against a serial key, or the clean-out's order rules
-- out a foreign key): a written reference names a row that exists (0 and
-- NULL name none), and the row named is kept from being deleted under it,
-- or, for a request's follow-up requests, they go with it (ON DELETE
-- CASCADE), and its purchase requests are left naming none (ON DELETE SET
-- NULL). A request
-- and its lines name each other: those references are checked when the
-- transaction commits, as a deferred foreign key is.
-- Arguments in pairs: the naming column, the table named (by its id).
CREATE FUNCTION public.refuse_dangling_reference() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  i integer := 0;
  v numeric;
  there integer;
BEGIN
  WHILE i + 1 < TG_NARGS LOOP
    -- The row as it is now: a check put off to the commit may find it
    -- changed or gone since (then it is checked as it now stands).
    EXECUTE format('SELECT %I::numeric FROM %I.%I WHERE id = $1', TG_ARGV[i], TG_TABLE_SCHEMA, TG_TABLE_NAME)
      INTO v USING NEW.id;
    IF v IS NOT NULL AND v <> 0 THEN
      EXECUTE format('SELECT 1 FROM %s WHERE id = $1::integer FOR KEY SHARE', TG_ARGV[i + 1]) INTO there USING v;
      IF there IS NULL THEN
        RAISE EXCEPTION 'Запись %.% (%=%) ссылается на несуществующую запись %', TG_TABLE_SCHEMA, TG_TABLE_NAME,
          TG_ARGV[i], v, TG_ARGV[i + 1] USING ERRCODE = 'foreign_key_violation';
      END IF;
    END IF;
    i := i + 2;
  END LOOP;
  RETURN NEW;
END
$$;
CREATE CONSTRAINT TRIGGER app_doc_references AFTER INSERT OR UPDATE OF id_app_doc, id_app_spec ON mnf_app.app_doc
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_app_doc', 'mnf_app.app_doc',
                                                                  'id_app_spec', 'mnf_app.app_spec');
CREATE CONSTRAINT TRIGGER app_spec_references AFTER INSERT OR UPDATE OF id_stock_in ON mnf_app.app_spec
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_stock_in', 'stk_stocks.stock_in');
CREATE CONSTRAINT TRIGGER spec_out_references AFTER INSERT OR UPDATE OF id_app_spec, id_app_doc ON stk_stocks.spec_out
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_app_spec', 'mnf_app.app_spec',
                                                                  'id_app_doc', 'mnf_app.app_doc');
CREATE CONSTRAINT TRIGGER spec_in_references AFTER INSERT OR UPDATE OF id_purchase_spec ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_purchase_spec', 'stk_purchase.purchase_spec');
CREATE CONSTRAINT TRIGGER stock_out_references AFTER INSERT OR UPDATE OF id_app_doc ON stk_stocks.stock_out
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_app_doc', 'mnf_app.app_doc');
CREATE CONSTRAINT TRIGGER purchase_doc_references AFTER INSERT OR UPDATE OF id_app_doc, id_app_spec ON stk_purchase.purchase_doc
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_app_doc', 'mnf_app.app_doc',
                                                                  'id_app_spec', 'mnf_app.app_spec');
CREATE CONSTRAINT TRIGGER smena_references AFTER INSERT OR UPDATE OF id_doc, id_doc_item ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_doc', 'mnf_app.app_doc',
                                                                  'id_doc_item', 'mnf_app.app_spec');
CREATE CONSTRAINT TRIGGER person_temp_references AFTER INSERT OR UPDATE OF id_smena ON accounts_dep.person_temp
  FOR EACH ROW EXECUTE FUNCTION public.refuse_dangling_reference('id_smena', 'accounts_dep.smena');

CREATE INDEX app_doc_id_app_doc ON mnf_app.app_doc (id_app_doc);
CREATE INDEX app_doc_id_app_spec ON mnf_app.app_doc (id_app_spec);
CREATE INDEX app_spec_id_stock_in ON mnf_app.app_spec (id_stock_in);
-- The finished-goods posting's lines: made and accepted for receipt.
CREATE INDEX app_spec_to_receive ON mnf_app.app_spec (id) WHERE state = 3 AND accept_stock = 1;
CREATE INDEX spec_out_id_app_doc ON stk_stocks.spec_out (id_app_doc);
CREATE INDEX spec_in_id_purchase_spec ON stk_stocks.spec_in (id_purchase_spec);
CREATE INDEX spec_in_id_app_spec ON stk_stocks.spec_in (id_app_spec);
CREATE INDEX stock_out_id_app_doc ON stk_stocks.stock_out (id_app_doc);
CREATE INDEX purchase_doc_id_app_doc ON stk_purchase.purchase_doc (id_app_doc);
CREATE INDEX purchase_doc_id_app_spec ON stk_purchase.purchase_doc (id_app_spec);
CREATE INDEX smena_id_doc ON accounts_dep.smena (id_doc);
CREATE INDEX person_temp_id_smena ON accounts_dep.person_temp (id_smena);
CREATE TRIGGER app_doc_in_use BEFORE DELETE ON mnf_app.app_doc
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'stk_stocks.stock_out', 'id_app_doc',
    'accounts_dep.smena', 'id_doc');
-- The follow-up requests raised for a request or one of its lines (to make
-- its blanks) go with it once it is gone, as their lines would with them
-- (and under the same rule: one in work is not deleted by the staff); its
-- purchase requests outlive it, naming none. As the owner: the users do not
-- write a purchase request's reference, and the follow-ups' deletes are
-- still held to the staff's rule (by the session's user).
CREATE FUNCTION mnf_app.forget_deleted_request() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM public.refuse_delete_outside_read_committed();
  IF TG_WHEN = 'BEFORE' AND TG_TABLE_NAME = 'app_doc' THEN
    UPDATE stk_purchase.purchase_doc SET id_app_doc = NULL WHERE id_app_doc = OLD.id;
  ELSIF TG_WHEN = 'BEFORE' THEN
    UPDATE stk_purchase.purchase_doc SET id_app_spec = NULL WHERE id_app_spec = OLD.id;
  ELSIF TG_TABLE_NAME = 'app_doc' THEN
    DELETE FROM mnf_app.app_doc WHERE id_app_doc = OLD.id;
  ELSE
    DELETE FROM mnf_app.app_doc WHERE id_app_spec = OLD.id;
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER app_doc_forgotten BEFORE DELETE ON mnf_app.app_doc
  FOR EACH ROW EXECUTE FUNCTION mnf_app.forget_deleted_request();
CREATE TRIGGER app_spec_forgotten BEFORE DELETE ON mnf_app.app_spec
  FOR EACH ROW EXECUTE FUNCTION mnf_app.forget_deleted_request();
CREATE TRIGGER app_doc_follow_ups_go AFTER DELETE ON mnf_app.app_doc
  FOR EACH ROW EXECUTE FUNCTION mnf_app.forget_deleted_request();
CREATE TRIGGER app_spec_follow_ups_go AFTER DELETE ON mnf_app.app_spec
  FOR EACH ROW EXECUTE FUNCTION mnf_app.forget_deleted_request();
CREATE TRIGGER stock_in_in_use BEFORE DELETE ON stk_stocks.stock_in
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'mnf_app.app_spec', 'id_stock_in');
CREATE TRIGGER purchase_spec_in_use BEFORE DELETE ON stk_purchase.purchase_spec
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when_referenced(
    'stk_stocks.spec_in', 'id_purchase_spec');

-- The shift log's records and the work of a request line's operations are
-- the shift save's, the crew's sharing and the clear's: whoever else writes
-- (an administrator too) may change a record's worker and hours, and accept
-- it, nothing more; a record is not written or deleted row by row, an
-- operation of a line only written by the issue, as it is drawn up.
CREATE FUNCTION accounts_dep.smena_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  -- Received work is closed for every account, the owner's functions too.
  IF TG_OP <> 'INSERT' THEN
    PERFORM accounts_dep.refuse_received_record(OLD.ok);
  END IF;
  IF public.writes_as_owner() THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP <> 'UPDATE'
     OR (NEW.id, NEW.data, NEW.smena, NEW.i_id, NEW.o_id, NEW.cena, NEW.kol_vo, NEW.brak, NEW.prize, NEW.id_doc,
         NEW.id_doc_item, NEW.f_gds_qty_use, NEW.id_gds_use, NEW.id_cons_use, NEW.f_cons_qty_use, NEW.color, NEW.coef,
         NEW.i_id_old, NEW.m_id, NEW.b_end_oper)
        IS DISTINCT FROM
        (OLD.id, OLD.data, OLD.smena, OLD.i_id, OLD.o_id, OLD.cena, OLD.kol_vo, OLD.brak, OLD.prize, OLD.id_doc,
         OLD.id_doc_item, OLD.f_gds_qty_use, OLD.id_gds_use, OLD.id_cons_use, OLD.f_cons_qty_use, OLD.color, OLD.coef,
         OLD.i_id_old, OLD.m_id, OLD.b_end_oper)
     OR NEW.ok IS DISTINCT FROM OLD.ok AND NOT (OLD.ok = 'no' AND NEW.ok = 'ta') THEN
    PERFORM public.refuse_move('запись смены');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER smena_moves BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_moves();

CREATE FUNCTION mnf_proc_tech.tp_operation_moves() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF public.writes_as_owner() THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP <> 'INSERT'
     OR NEW.done <> 0
     OR NOT EXISTS (SELECT 1 FROM mnf_app.app_spec as1 JOIN mnf_operation.operation o ON o.id = NEW.operation_id
                     WHERE as1.id = NEW.app_spec_id AND as1.state = 1 AND as1.cnt = NEW.cnt
                       AND o.id_proc_tech = NEW.tp_id AND NEW.tp_id = mnf_proc_tech.line_route(as1.id)) THEN
    PERFORM public.refuse_move('операция строки заявки');
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER tp_operation_moves BEFORE INSERT OR UPDATE OR DELETE ON mnf_proc_tech.tp_operation
  FOR EACH ROW EXECUTE FUNCTION mnf_proc_tech.tp_operation_moves();

-- Saves a new shift record of Quantity pieces (Defects of them rejects) on
-- route operation Op of request line Line, as the shift-record form does:
-- the line must be in production with that many pieces left and Op must be
-- its next open operation. The first operation takes the blank's material
-- off the stock and painting the paint, from what the line was issued
-- (change_line_stock), and the record keeps what was taken; the pieces
-- count into the line and the operation, and the line moves on to its next
-- operation, or is made after its last. The made pieces and the material a
-- record holds are thus written by the server alone, from the record.
-- The product, the request and the piece price are the records' (the line's
-- and the route operation's): a caller's other figure is refused, as is a
-- day before the request or after tomorrow.
-- Answers 'saved:<record>:<blank>', or what stopped it: 'not_in_production',
-- 'not_of_line', 'day', 'quantity', 'too_many', 'defects', 'operation_taken',
-- 'price_changed', 'no_issued_stock' (the caller rolls its transaction back). For the shift log's editors (velmora_user).
CREATE FUNCTION accounts_dep.save_shift_record(line integer, op integer, worker integer, item integer,
                                               price numeric, quantity numeric, defects integer, day date,
                                               shift integer, hours integer, doc integer) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  l record;
  o record;
  taken numeric := 0;
  paint numeric := 0;
  rec integer;
BEGIN
  PERFORM public.refuse_caller_unless('velmora_user', 'запись смены');
  IF line IS NULL OR op IS NULL OR quantity IS NULL OR quantity < 0 OR defects IS NULL OR day IS NULL
     OR hours IS NULL THEN
    RAISE EXCEPTION 'Запись смены без строки, операции, количества, даты или часов'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  -- The line first: two foremen recording on it take turns.
  SELECT as1.state, as1.cnt - as1.done AS left_cnt, as1.id_ral, as1.id_ii, as1.id_app_doc,
         ad.d_date::date AS requested INTO l
    FROM mnf_app.app_spec as1 JOIN mnf_app.app_doc ad ON ad.id = as1.id_app_doc WHERE as1.id = line FOR UPDATE OF as1;
  IF NOT FOUND OR l.state <> 2 THEN
    RETURN 'not_in_production';
  END IF;
  -- The product and the request are the line's; a record names no other.
  IF item IS DISTINCT FROM l.id_ii OR doc IS DISTINCT FROM l.id_app_doc THEN
    RETURN 'not_of_line';
  END IF;
  -- Work is booked on a day from the request's to the server's tomorrow
  -- (a workstation's clock may run a zone ahead).
  IF day < l.requested OR day > current_date + 1 THEN
    RETURN 'day';
  END IF;
  -- The made count is the records' sum exactly: pieces to four places, as
  -- the line's count holds them.
  IF quantity <> round(quantity, 4) THEN
    RETURN 'quantity';
  END IF;
  IF quantity > l.left_cnt THEN
    RETURN 'too_many';
  END IF;
  IF defects < 0 OR defects > quantity THEN
    RETURN 'defects';
  END IF;
  SELECT to2.id, to2.operation_id, to2.orderby, op1.price, trim(coalesce(ot.s_caption, '')) AS vid_oper,
         coalesce(pt.id_gds, 0) AS id_gds, coalesce(ii.massa, 0) * quantity AS massa,
         coalesce(ii.ral_cons, 0) * quantity AS ral_cons INTO o
    FROM mnf_proc_tech.tp_operation to2 JOIN mnf_operation.operation op1 ON op1.id = to2.operation_id
    LEFT JOIN mnf_operation.operation_type ot ON ot.id = op1.id_type
    LEFT JOIN mnf_proc_tech.proc_tech pt ON pt.id = op1.id_proc_tech
    LEFT JOIN cmn_inventory_items.inventory_items ii ON ii.id = pt.id_inventory_items
   WHERE to2.app_spec_id = line AND to2.cnt > to2.done ORDER BY to2.orderby, to2.id LIMIT 1 FOR UPDATE OF to2;
  IF NOT FOUND OR o.id <> op THEN
    RETURN 'operation_taken';
  END IF;
  -- The piece price is the route operation's, as the form shows it.
  IF price IS DISTINCT FROM o.price THEN
    RETURN 'price_changed';
  END IF;
  -- Held to four places, as the client's money.
  IF o.orderby = 1 AND o.id_gds <> 0 AND round(o.massa, 4) <> 0 THEN
    taken := stk_stocks.change_line_stock(line, o.id_gds, -round(o.massa, 4));
    IF taken IS NULL THEN
      RETURN 'no_issued_stock';
    END IF;
  END IF;
  IF o.vid_oper = 'ПОКРАСКА' AND l.id_ral <> 0 AND round(o.ral_cons, 4) <> 0 THEN
    paint := stk_stocks.change_line_stock(line, l.id_ral, -round(o.ral_cons, 4));
    IF paint IS NULL THEN
      RETURN 'no_issued_stock';
    END IF;
  END IF;
  INSERT INTO accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize,
                                  id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use, f_cons_qty_use)
  VALUES (worker, l.id_ii, o.operation_id, o.price, quantity, defects, day, shift, 0, hours, now(), 'no', 0,
          l.id_app_doc, line, taken, o.id_gds, 0, paint)
  RETURNING id INTO rec;
  UPDATE mnf_app.app_spec SET done = done + quantity WHERE id = line;
  UPDATE mnf_proc_tech.tp_operation SET done = done + quantity WHERE id = op;
  -- The line's quantity is reached: it counts its next operation from zero,
  -- or it is made when no operation has work left.
  IF (SELECT cnt - done <= 0 FROM mnf_app.app_spec WHERE id = line) THEN
    IF EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation WHERE app_spec_id = line AND cnt > done) THEN
      UPDATE mnf_app.app_spec SET done = 0 WHERE id = line;
    ELSE
      UPDATE mnf_app.app_spec SET state = 3 WHERE id = line;
    END IF;
  END IF;
  RETURN 'saved:' || rec || ':' || o.id_gds;
END
$$;

-- Clears the work of request line Line ("Очистить работы по строке"): a
-- line not yet received goes back into production with nothing made, its
-- receipt and work cost undone, its operations counted from zero; its shift
-- records go, their hours off the time sheet, and what they took goes back
-- to the warehouse rows the line was issued from. 'gone': no such line;
-- 'received': its goods are in the warehouse; 'not_issued': nothing to
-- clear. For the shift log's editors (velmora_user).
CREATE FUNCTION mnf_app.clear_line_work(line integer) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  l record;
  r record;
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
  FOR r IN SELECT s.w_id, s.smena, s.time, s.data FROM accounts_dep.smena s WHERE s.id_doc_item = line ORDER BY s.id LOOP
    EXECUTE format('UPDATE accounts_dep.h_tabel SET d%1$s = d%1$s - $1 '
                   'WHERE w_id = $2 AND smena = $3 AND month = $4 AND year = $5', extract(day FROM r.data)::integer)
      USING r.time, r.w_id, r.smena, extract(month FROM r.data)::integer, extract(year FROM r.data)::integer;
  END LOOP;
  DELETE FROM accounts_dep.smena WHERE id_doc_item = line;
  -- What the records took goes back once they are gone.
  FOR r IN SELECT so.id_gds, sum(so.cnt_used) AS used FROM stk_stocks.spec_out so
            WHERE so.id_app_spec = line AND so.accept GROUP BY so.id_gds HAVING sum(so.cnt_used) > 0 ORDER BY so.id_gds LOOP
    PERFORM stk_stocks.change_line_stock(line, r.id_gds, r.used);
  END LOOP;
  RETURN NULL;
END
$$;
-- A row's key never moves: the rows naming it, by a foreign key or by a
-- number column checked by the triggers above, would name another row or
-- none. Only the owner (the clean-out, a migration) moves keys. Every table
-- with a one-column key gets the check, from the catalog.
CREATE FUNCTION public.refuse_key_move() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT public.writes_as_owner() AND pg_catalog.to_jsonb(NEW) -> TG_ARGV[0] IS DISTINCT FROM pg_catalog.to_jsonb(OLD) -> TG_ARGV[0] THEN
    RAISE EXCEPTION 'Изменение отклонено: ключ записи %.% не меняется', TG_TABLE_SCHEMA, TG_TABLE_NAME
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END
$$;
DO $$
DECLARE
  k record;
BEGIN
  FOR k IN SELECT con.conrelid::regclass AS rel, cl.relname, a.attname
             FROM pg_catalog.pg_constraint con
             JOIN pg_catalog.pg_class cl ON cl.oid = con.conrelid
             JOIN pg_catalog.pg_namespace n ON n.oid = cl.relnamespace
             JOIN pg_catalog.pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = con.conkey[1]
            WHERE con.contype = 'p' AND cardinality(con.conkey) = 1
              AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
            ORDER BY 1 LOOP
    EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE OF %I ON %s FOR EACH ROW EXECUTE FUNCTION public.refuse_key_move(%L)',
                   left(k.relname, 50) || '_key_stays', k.attname, k.rel, k.attname);
  END LOOP;
END
$$;
-- An operation's delete looks up the lines' operations that name it.
CREATE INDEX tp_operation_operation_id ON mnf_proc_tech.tp_operation (operation_id);

REVOKE EXECUTE ON FUNCTION accounts_dep.save_shift_record(integer, integer, integer, integer, numeric, numeric, integer,
  date, integer, integer, integer), mnf_app.clear_line_work(integer) FROM PUBLIC;

REVOKE EXECUTE ON FUNCTION accounts_dep.divide_between_person(numeric) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION stk_stocks.post_receipt_line(numeric), stk_stocks.post_finished_goods(numeric),
  stk_stocks.reserve_line_stock(numeric, numeric, numeric), stk_stocks.lock_line_stock(numeric),
  stk_stocks.choose_issue_warehouse(numeric, numeric), stk_stocks.change_line_stock(numeric, numeric, numeric)
  FROM PUBLIC;

-- The checks the triggers above call run for whoever writes; rights.sql
-- grants them to the users.
REVOKE EXECUTE ON FUNCTION public.writes_as_owner(), public.refuse_move(text),
  accounts_dep.lock_worker_day(integer, date), mnf_app.app_spec_moves(), stk_purchase.purchase_spec_moves(),
  accounts_dep.smena_moves(), mnf_proc_tech.tp_operation_moves(), mnf_app.line_reserved_as_needed(integer),
  mnf_app.app_spec_unreserve(), public.refuse_dangling_reference(), mnf_app.forget_deleted_request(),
  stk_stocks.spec_out_moves(), stk_stocks.stock_in_moves(),
  accounts_dep.h_tabel_day_within_24(), accounts_dep.smena_within_bounds(), public.refuse_key_move()
  FROM PUBLIC;

-- ---------------------------------------------------------------------------
-- What the server checks of every figure it is given, whoever gives it.

-- A shift record whose products are received is closed, as its form says.
CREATE FUNCTION accounts_dep.refuse_received_record(ok text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF ok = 'ok' THEN
    RAISE EXCEPTION 'Продукция по записи уже принята на склад: запись не изменена.' USING ERRCODE = 'restrict_violation';
  END IF;
END
$$;

-- A posting puts stock only into a warehouse of the kinds (department
-- types) its order's form offers.
CREATE FUNCTION stk_stocks.refuse_other_warehouse(warehouse numeric, kinds integer[], what text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM cmn_department.department d
                  WHERE d.id = public.whole_number(warehouse, 'склада') AND d.type = ANY (kinds)) THEN
    RAISE EXCEPTION 'Проводка «%» отклонена: подразделение % ордера не склад этого вида', what, warehouse
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
END
$$;

-- A receipt line taken from a purchase line receives that line's item.
CREATE FUNCTION stk_stocks.refuse_other_purchase(purchase integer, item numeric) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF purchase IS NOT NULL AND (SELECT ps.id_gds FROM stk_purchase.purchase_spec ps WHERE ps.id = purchase)
                              IS DISTINCT FROM item THEN
    RAISE EXCEPTION 'Строка прихода по строке закупки % принимает только её ТМЦ', purchase
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
END
$$;

CREATE FUNCTION stk_stocks.spec_in_of_purchase() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  PERFORM stk_stocks.refuse_other_purchase(NEW.id_purchase_spec, NEW.id_gds);
  RETURN NEW;
END
$$;
CREATE TRIGGER spec_in_of_purchase BEFORE INSERT OR UPDATE OF id_gds, id_purchase_spec ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_in_of_purchase();
-- A purchase line is received once.
CREATE UNIQUE INDEX spec_in_one_per_purchase ON stk_stocks.spec_in (id_purchase_spec);

-- A receipt order names a warehouse, and its supplier: a contractor when
-- the warehouse takes raw materials (type 2), else the producing
-- department. The row named is locked as a foreign key locks it, so it is
-- not deleted under the order, whatever the isolation level.
CREATE FUNCTION stk_stocks.stock_in_parties() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  kind numeric;
  there integer;
BEGIN
  SELECT d.type INTO kind FROM cmn_department.department d WHERE d.id = public.whole_number(NEW.id_department, 'склада');
  IF kind IS NULL OR kind NOT IN (0, 1, 2) THEN
    RAISE EXCEPTION 'Приходный ордер: подразделение % не склад', NEW.id_department USING ERRCODE = 'foreign_key_violation';
  END IF;
  IF kind = 2 THEN
    SELECT 1 INTO there FROM cmn_contractor.jur_person j WHERE j.id = public.whole_number(NEW.id_jur_pers, 'поставщика')
       FOR KEY SHARE;
  ELSE
    SELECT 1 INTO there FROM cmn_department.department d
     WHERE d.id = public.whole_number(NEW.id_jur_pers, 'подразделения') FOR KEY SHARE;
  END IF;
  IF there IS NULL THEN
    RAISE EXCEPTION 'Приходный ордер ссылается на несуществующего % %',
      CASE WHEN kind = 2 THEN 'поставщика' ELSE 'подразделение-сдатчика' END, NEW.id_jur_pers
      USING ERRCODE = 'foreign_key_violation';
  END IF;
  RETURN NULL;
END
$$;
REVOKE EXECUTE ON FUNCTION stk_stocks.stock_in_parties() FROM PUBLIC;
CREATE CONSTRAINT TRIGGER stock_in_parties AFTER INSERT OR UPDATE OF id_department, id_jur_pers ON stk_stocks.stock_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.stock_in_parties();

-- The references to the reference data and the documents' parties are
-- foreign keys. The naming columns stay numeric(15,0), as the client reads
-- them; an integer copy of each (0, "none", copied as no reference) carries
-- the key, which a serial key takes from no numeric column.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES
      ('cmn_department.department', 'id_parent', 'cmn_department.department'),
      ('hrms_staffpos.staffpos', 'id_department', 'cmn_department.department'),
      ('cmn_inventory_items.nomenclature', 'id_department', 'cmn_department.department'),
      ('stk_stocks.stock', 'id_stock', 'cmn_department.department'),
      ('stk_stocks.stock_in', 'id_department', 'cmn_department.department'),
      ('stk_stocks.stock_out', 'id_department', 'cmn_department.department'),
      ('stk_stocks.stock_out', 'id_jur_pers', 'cmn_contractor.jur_person'),
      ('mnf_app.app_doc', 'id_jur_person', 'cmn_contractor.jur_person'),
      ('mnf_app.app_doc', 'id_person', 'cmn_contractor.person'),
      ('stk_purchase.purchase_doc', 'id_jur_person', 'cmn_contractor.jur_person'),
      ('stk_purchase.purchase_doc', 'id_person', 'cmn_contractor.person'),
      ('adm_user.users', 'id_person', 'cmn_contractor.person')) v (tab, col, named) LOOP
    EXECUTE format('ALTER TABLE %s ADD COLUMN %I integer GENERATED ALWAYS AS (nullif(%I, 0)::integer) STORED '
                   'REFERENCES %s (id)', r.tab, r.col || '_key', r.col, r.named);
    -- The delete of a row named looks its namers up by index.
    EXECUTE format('CREATE INDEX %I ON %s (%I)', split_part(r.tab, '.', 2) || '_' || r.col || '_key', r.tab,
                   r.col || '_key');
  END LOOP;
END
$$;
-- Of the same type as the key they name.
ALTER TABLE accounts_dep.smena ADD FOREIGN KEY (id_gds_use) REFERENCES cmn_inventory_items.inventory_items (id),
  ADD FOREIGN KEY (id_cons_use) REFERENCES cmn_inventory_items.inventory_items (id);
ALTER TABLE stk_stocks.spec_in ADD FOREIGN KEY (id_purchase_spec) REFERENCES stk_purchase.purchase_spec (id);

-- The references between documents that stay checked by their triggers
-- (refuse_dangling_reference, stock_in_parties) hold as a foreign key does
-- for a writer of any isolation level: the writer locks the row it names.
-- The delete of a row they may name reads its namers, which a snapshot
-- older than the statement would miss: it runs in READ COMMITTED only.
CREATE FUNCTION public.refuse_delete_outside_read_committed() RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF pg_catalog.current_setting('transaction_isolation') <> 'read committed' THEN
    RAISE EXCEPTION 'Записи, на которые ссылаются документы, удаляются только в транзакции read committed'
      USING ERRCODE = 'serialization_failure';
  END IF;
END
$$;

-- A posted receipt line holds its stock: neither it nor its order is
-- deleted, by any account (the stock would stay without its document).
CREATE FUNCTION public.refuse_delete_when() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  refused boolean;
BEGIN
  EXECUTE 'SELECT ' || TG_ARGV[0] INTO refused USING OLD;
  IF refused THEN
    RAISE EXCEPTION 'Удаление невозможно: % не удаляется', TG_ARGV[1] USING ERRCODE = 'restrict_violation';
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER spec_in_posted BEFORE DELETE ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when('($1).accept', 'проведённая строка прихода');
CREATE TRIGGER stock_in_posted BEFORE DELETE ON stk_stocks.stock_in
  FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_when(
    'coalesce((SELECT bool_or(s.accept) FROM (SELECT s.accept FROM stk_stocks.spec_in s '
    'WHERE s.id_stock_in = ($1).id FOR UPDATE) s), false)', 'приходный ордер с проведёнными строками');
-- Every foreign key's columns lead an index of their own, made here for each
-- key of the schema above: deleting a referenced row (an item, an operation,
-- a person) finds the rows that name it without reading a large table (the
-- shift log, the request lines) whole.
DO $$
DECLARE
  k record;
BEGIN
  FOR k IN SELECT c.conrelid::regclass AS rel,
                  left(r.relname || '_' || string_agg(a.attname, '_' ORDER BY u.n), 60) AS name,
                  string_agg(quote_ident(a.attname), ', ' ORDER BY u.n) AS cols
             FROM pg_catalog.pg_constraint c
             JOIN pg_catalog.pg_class r ON r.oid = c.conrelid
             CROSS JOIN LATERAL unnest(c.conkey) WITH ORDINALITY u(attnum, n)
             JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = u.attnum
            WHERE c.contype = 'f'
              AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_index i
                               WHERE i.indrelid = c.conrelid AND i.indpred IS NULL
                                 AND (i.indkey::int2[])[0:cardinality(c.conkey) - 1] @> c.conkey
                                 AND (i.indkey::int2[])[0:cardinality(c.conkey) - 1] <@ c.conkey)
            GROUP BY c.conrelid, r.relname, c.conkey
            ORDER BY 1, 2 LOOP
    EXECUTE format('CREATE INDEX %I ON %s (%s)', k.name, k.rel, k.cols);
  END LOOP;
END
$$;
