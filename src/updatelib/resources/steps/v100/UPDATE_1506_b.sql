-- The account of the register list of every corporate action marked for it
-- (CalcRegList 'Y') that has a list report (GS062, IS062, GS070): the report
-- with the largest report_id among those whose reference (or that of its order
-- 62, 63 or 40) is the action's reference. The account is the one of that
-- report's order; else the largest account of the action's own-owner rests
-- (second character 'L') of rest type 1; else the largest of its other rests of
-- that type; else 'not defined'. The report keeps the account, the action's
-- document records it (CALC_ACC) and loses its mark. An action without such a
-- report keeps its mark.
do $$
declare
  ca_row record;
  rep record;
  v_account varchar(12);
begin
  for ca_row in select c.corp_action_id, c.doc_id, c.reference from ol_corp_actions c where c.CalcRegList = 'Y'
                 order by c.corp_action_id
  loop
    select r.doc_id, o62.account_code, o63.depo_acc_code, o40.depo_acc_c
      into rep
      from reports r
      left join ol_order62 o62 on o62.doc_id = r.order_doc_id
      left join order63 o63 on o63.doc_id = r.order_doc_id
      left join order40 o40 on o40.doc_id = r.order_doc_id
     where r.out_form in ('GS062', 'IS062', 'GS070')
       and ca_row.reference = coalesce(r.reference, o62.corporate_action_reference_KVB, o63.reference,
                                       o40.corporate_action_reference_KVB)
     order by r.report_id desc nulls last, r.doc_id desc
     limit 1;
    if not found then
      continue;
    end if;
    v_account := coalesce(rep.account_code, rep.depo_acc_code, rep.depo_acc_c);
    if v_account is null then
      select max(s.depo_acc_c) into v_account
        from ol_corp_action_rests s
       where s.corp_action_id = ca_row.corp_action_id and s.rest_type = '1'
         and upper(substr(s.depo_acc_c, 2, 1)) = 'L';
    end if;
    if v_account is null then
      select max(s.depo_acc_c) into v_account
        from ol_corp_action_rests s
       where s.corp_action_id = ca_row.corp_action_id and s.rest_type = '1';
    end if;
    v_account := coalesce(v_account, 'not defined');
    update reports set account_code = v_account where doc_id = rep.doc_id;
    perform p_docs_info_add(ca_row.doc_id, 'CALC_ACC', v_account, 1);
    update ol_corp_actions set CalcRegList = 'N' where corp_action_id = ca_row.corp_action_id;
  end loop;
end
$$
