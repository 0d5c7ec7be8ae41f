-- Indexes for the searches the workstation runs most often; an index that is
-- there already (by this name on this table) is left alone.
do $$
declare
  found integer;
begin
  found := 0;
  call p_index_exists('securities', 'idx_sec_code_isactive', found);
  if coalesce(found, 0) <> 1 then
    create index idx_sec_code_isactive on securities (security_c, isactive);
  end if;
  found := 0;
  call p_index_exists('persons', 'idx_prsns_code_is_deponent', found);
  if coalesce(found, 0) <> 1 then
    create index idx_prsns_code_is_deponent on persons (person_code, is_deponent);
  end if;
  found := 0;
  call p_index_exists('orders', 'idx_orders_reg_n_dep_c', found);
  if coalesce(found, 0) <> 1 then
    create index idx_orders_reg_n_dep_c on orders (reg_n, deposit_c);
  end if;
  found := 0;
  call p_index_exists('orders', 'idx_orders_cntr_d_id_cdate', found);
  if coalesce(found, 0) <> 1 then
    create index idx_orders_cntr_d_id_cdate on orders (contr_d_id, createdate);
  end if;
  found := 0;
  call p_index_exists('documents', 'idx_doc_type_kstatus_ddate', found);
  if coalesce(found, 0) <> 1 then
    create index idx_doc_type_kstatus_ddate on documents (doc_type, keep_status, doc_date);
  end if;
end $$
go
