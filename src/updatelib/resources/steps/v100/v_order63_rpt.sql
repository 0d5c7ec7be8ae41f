-- The report view of order 63.
create view v_order63_rpt as
select o.doc_id, o.reference as referenc, ca.c_t_code, ca.c_t_name, o.security_code as security_c,
       sec.short_name as security_n, o.fixing_date as fix_dat, o.corp_type_code as corp_t_c,
       v.display_value as corp_t_n, o.depo_acc_code as depo_acc_c, o.base_on, o.issuer_code, o.issuer_name
  from order63 o
  left join ol_corp_actions ca on ca.reference = o.reference
  left join securities sec on sec.security_c = o.security_code
  left join v_partad_dict_evnt v on v.kvb_code = o.corp_type_code
