-- Indexes for the searches the workstation runs most often; an index that is
-- there already (by this name on this table) is left alone. The names compare
-- as p_index_exists compares them, in upper case, in every schema but the
-- system's; they are read at once, as none of the indexes made here is one of
-- the others.
do $$
declare
  present text[];
begin
  select coalesce(array_agg(upper(c.relname) || ' ' || upper(i.relname)), '{}') into present
  from pg_class c
  join pg_namespace n on n.oid = c.relnamespace
  join pg_index x on x.indrelid = c.oid
  join pg_class i on i.oid = x.indexrelid
  where c.relkind in ('r', 'p')
    and n.nspname <> 'information_schema' and n.nspname not like 'pg!_%' escape '!'
    and upper(c.relname) in ('SECURITIES', 'PERSONS', 'ORDERS', 'DOCUMENTS');
  if not 'SECURITIES IDX_SEC_CODE_ISACTIVE' = any (present) then
    create index idx_sec_code_isactive on securities (security_c, isactive);
  end if;
  if not 'PERSONS IDX_PRSNS_CODE_IS_DEPONENT' = any (present) then
    create index idx_prsns_code_is_deponent on persons (person_code, is_deponent);
  end if;
  if not 'ORDERS IDX_ORDERS_REG_N_DEP_C' = any (present) then
    create index idx_orders_reg_n_dep_c on orders (reg_n, deposit_c);
  end if;
  if not 'ORDERS IDX_ORDERS_CNTR_D_ID_CDATE' = any (present) then
    create index idx_orders_cntr_d_id_cdate on orders (contr_d_id, createdate);
  end if;
  if not 'DOCUMENTS IDX_DOC_TYPE_KSTATUS_DDATE' = any (present) then
    create index idx_doc_type_kstatus_ddate on documents (doc_type, keep_status, doc_date);
  end if;
end $$
go
