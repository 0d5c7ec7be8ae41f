-- Room for the two-letter clearing method "DC".
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'rpz_clearinfogroups'
                 and att.attname = 'clearsettlmethod'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 2
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table rpz_clearinfogroups alter column clearSettlMethod type varchar(2);
    alter table rpz_clearinfogroups alter column clearSettlMethod drop not null;
  end if;
end $$
go

-- Every role may run the document-information routines. Routines are
-- executable by everyone unless revoked; the grant makes it explicit where
-- the routine is there.
do $$
declare
  r record;
begin
  for r in select p.oid::regprocedure as sig, p.prokind from pg_proc p
           where p.pronamespace = current_schema()::regnamespace
             and p.proname in ('p_docs_info_add', 'p_docs_info_delete') loop
    if r.prokind = 'p' then
      execute format('grant execute on procedure %s to public', r.sig);
    else
      execute format('grant execute on function %s to public', r.sig);
    end if;
  end loop;
end $$
go

-- Lost defaults come back only on a database that has lost them all: when no
-- column has a default, each listed column gets its own again (every listed
-- table must be there).
do $$
declare
  d text[];
  defaults text[][] := array[
    ['account_types', 'in_use', '''Y'''],
    ['ankets', 'clr_client_member', '''N'''],
    ['bank_props', 'prop_curr', '''R'''],
    ['certificates', 'person_code', '''KVB000000000'''],
    ['crl', 'isactive', '''Y'''],
    ['dbf_templates', 'template_id', '0'],
    ['doc_categories', 'image_index', '0'],
    ['doc_categories', 'sort_order', '0'],
    ['doc_list_columns', 'doc_category_id', '0'],
    ['doc_list_columns', 'orderby', '0'],
    ['doc_status', 'filtered', '0'],
    ['doc_types', 'filtered', '0'],
    ['documents', 'doc_read', '''N'''],
    ['ed_lists', 'doc_id', '0'],
    ['file_file', 'file1_id', '0'],
    ['file_file', 'file2_id', '0'],
    ['files', 'compressed', '''N'''],
    ['imp_actions', 'import_id', '0'],
    ['imp_actions', 'object_id', '0'],
    ['imp_files', 'package_id', '0'],
    ['imp_files', 'file_id', '0'],
    ['imp_packages', 'import_id', '0'],
    ['imp_packages', 'file_id', '0'],
    ['imports', 'user_id', '0'],
    ['imports', 'success', '''N'''],
    ['imports', 'log_file_id', '0'],
    ['o07_pay_req_sec', 'pay_req_id', '0'],
    ['o07_pay_req_sec', 'doc_id', '0'],
    ['o07_pay_req_sec', 'pay_req_sec_id', '0'],
    ['o07_payment_req', 'pay_req_id', '0'],
    ['o07_payment_req', 'doc_id', '0'],
    ['o90_sections', 'doc_id', '0'],
    ['o90_sections', 'section_id', '0'],
    ['o90_sections', 'anket_id', '0'],
    ['ol_advice', 'trust_fl', '''N'''],
    ['ol_codes', 'person_id', '0'],
    ['ol_corp_action_cklst', 'processed', '''N'''],
    ['ol_corp_action_rests', 'compared', '''N'''],
    ['ol_corp_action_rests', 'rest_change', '''N'''],
    ['ol_corp_actions', 'trust_fl', '''N'''],
    ['ol_shareholders', 'change_anket', '''N'''],
    ['ol_shareholders', 'change_bank_prop', '''N'''],
    ['ol_shareholders', 'change_quantity', '''N'''],
    ['order_checks', 'order_desc_id', '0'],
    ['order_checks', 'length', '0'],
    ['order_codes', 'period', '0'],
    ['order_codes', 'f_calc_exec_period', '''N'''],
    ['order_descriptors', 'order_desc_id', '0'],
    ['order_descriptors', 'template_id', '0'],
    ['order_descriptors', 'print_form_id', '0'],
    ['order_descriptors', 'editor_version', '0'],
    ['order_sec', 'doc_id', '0'],
    ['order_views', 'order_desc_id', '0'],
    ['order_views', 'page_number', '0'],
    ['order_views', 'doc_version_id', '-1'],
    ['order07', 'doc_id', '0'],
    ['order10', 'auto_borr', '''N'''],
    ['order164', 'rep_form', '''1'''],
    ['order170', 'block_securities', '''N'''],
    ['order170', 'union_direction', '''N'''],
    ['order170', 'auto_borr', '''N'''],
    ['order40', 'zero_sec', '''N'''],
    ['order90', 'doc_id', '0'],
    ['orders', 'created_by', '0'],
    ['orders', 'signed_by', '0'],
    ['partad_dicts', 'schema_type', '''PARTAD'''],
    ['person_types', 'person_type', '0'],
    ['persons', 'is_client', '''N'''],
    ['persons', 'is_entrustor', '''N'''],
    ['persons', 'via_ta', '''N'''],
    ['persons', 'clr_client_member', '''N'''],
    ['place_trade', 'in_use', '''Y'''],
    ['rc_credi_letter', 'part_exec', '''N'''],
    ['rd_bank_prop', 'bank_prop_type', '''R'''],
    ['rd_owner_list', 'state', '''A'''],
    ['reports', 'doc_id', '0'],
    ['reports', 'report_id', '0'],
    ['reports', 'order_doc_id', '0'],
    ['rpt_templates', 'print_form_id', '0'],
    ['rpz_clients', 'in_use', '''Y'''],
    ['s_change_log', 'doc_id', '0'],
    ['s_change_log', 'user_id', '0'],
    ['s_group_members', 'user_id', '0'],
    ['s_group_members', 'group_id', '0'],
    ['s_perm_items', 'relation_kind', '1'],
    ['s_update_log', 'update_number', '0'],
    ['s_update_log', 'user_id', '0'],
    ['s_update_log', 'applied', '''N'''],
    ['s_update_log', 'imp_file_id', '0'],
    ['s_update_log', 'dc', '''KVB'''],
    ['sec_checks', 'order_desc_id', '0'],
    ['sec_checks', 'required', '0'],
    ['sec_checks', 'length', '0'],
    ['securities', 'isactive', '''Y'''],
    ['sql_descriptors', 'order_desc_id', '0'],
    ['sql_descriptors', 'num', '0'],
    ['transforms', 'ext', '''xml'''],
    ['transforms', 'dos', '''N'''],
    ['tranzit_contragents', 'exclude_group_send', '''N'''],
    ['tranzit_doc_agr_sell', 'agreed', '''N'''],
    ['tranzit_docs', 'is_current', '''Y'''],
    ['tranzit_docs', 'transfer_agent_contract', '''N'''],
    ['trzt_subscrlist', 'agreed', '''N'''],
    ['trzt_subscrlist', 'send_text_with_doc', '''Y'''],
    ['user_props', 'user_id', '0'],
    ['xml_schemas', 'isactive', '''Y''']];
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_namespace ns on ns.oid = rel.relnamespace
               where ns.nspname = current_schema()
                 and att.attgenerated = ''
                 and exists (select 1 from pg_attrdef ad where ad.adrelid = att.attrelid and ad.adnum = att.attnum)
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    return;
  end if;
  foreach d slice 1 in array defaults loop
    execute format('alter table %I alter column %I set default %s', d[1], d[2], d[3]);
  end loop;
end $$
go
