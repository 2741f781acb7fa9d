-- The references the worker editor and the purchase request's header
-- require («Все поля должны быть заполнены!») name a row: a worker's
-- position, department and role, a purchase request's executor. Neither
-- form writes "none": the editor offers no empty choice (department 0, the
-- row standing for none, has no name to pick), yet the server took NULL
-- in all four and 0 where it stood for none (the department, the
-- executor); a worker with NULL in any of them dropped out of the
-- workers list, which joins all three. A purchase request raised by a
-- reservation takes its request's executor, which names a row too; its
-- supplier stays open, as the reservation raises it without one.
SELECT public.add_rule(r.tab::regclass, r.rule, pg_catalog.format('CHECK (%I IS NOT NULL AND %I <> 0)', r.col, r.col))
  FROM (VALUES ('cmn_contractor.person', 'id_staffpos', 'person_id_staffpos_named'),
               ('cmn_contractor.person', 'id_department', 'person_id_department_named'),
               ('cmn_contractor.person', 'id_role', 'person_id_role_named'),
               ('stk_purchase.purchase_doc', 'id_person', 'purchase_doc_id_person_named')) r (tab, col, rule);
