-- The documents of the send list with their report routes: information
-- requests 40 and 41, by order type and report form.
create view v_VL_SendList as
select
  s.doc_id,
  s.doc_num,
  s.doc_date,
  s.order_type_id,
  s.doc_status,
  s.reg_n,
  cr.DCC_Rep,
  cr.ID,
  t.EMail,
  t.DirPath,
  t.SendEnable,
  extract(year from s.doc_date)::integer as year,
  to_char(s.doc_date, 'MM') as month,
  to_char(s.doc_date, 'DD') as day,
  s.ON_FINISH
from
  v_VL_SoursDocs s
  left join VL_Cros_Reports cr on cr.Oder_Type = s.order_type_id and upper(cr.rep_form) = upper(s.REP_FORM)
  left join VL_ToSendList t on t.doc_id = s.doc_id and t.Cros_Reports_id = cr.ID
where
  s.order_type_id in ('40', '41')
