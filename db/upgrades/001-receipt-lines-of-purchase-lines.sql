-- A receipt line taken from a purchase line, as the receipt form takes it:
-- a purchase line once bought, moved to "На складе" before its receipt line
-- is written (locked, so that it is not moved back meanwhile), of its item,
-- and of a quantity above zero, as the line editor takes it afterwards.
CREATE OR REPLACE FUNCTION stk_stocks.spec_in_of_purchase() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NEW.id_purchase_spec IS NULL THEN
    RETURN NEW;
  END IF;
  PERFORM stk_stocks.refuse_other_purchase(NEW.id_purchase_spec, NEW.id_gds);
  IF TG_OP = 'INSERT' AND NOT EXISTS (SELECT 1 FROM stk_purchase.purchase_spec ps
                                       WHERE ps.id = NEW.id_purchase_spec AND ps.state = 2 FOR SHARE) THEN
    RAISE EXCEPTION 'Строка прихода берётся только по закупленной строке закупки, перенесённой на склад (строка %)',
      NEW.id_purchase_spec USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF NOT NEW.cnt_gds > 0 THEN
    RAISE EXCEPTION 'Количество в строке прихода по строке закупки % должно быть больше 0', NEW.id_purchase_spec
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER spec_in_of_purchase ON stk_stocks.spec_in;
CREATE TRIGGER spec_in_of_purchase BEFORE INSERT OR UPDATE OF id_gds, id_purchase_spec, cnt_gds ON stk_stocks.spec_in
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_in_of_purchase();
