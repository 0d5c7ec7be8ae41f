-- The orders with their execution dates in the register and at the depository
-- and the reason an order was not executed.
create or replace view v_ui_orders as
select d.doc_id, d.doc_num, d.doc_date, d.doc_type, dt.description as doc_type_desc,
       d.doc_status, ds.description as doc_status_desc,
       d.keep_status, ks.description as keep_status_desc,
       od.order_type_id, oc.order_name,
       o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, o.execute_dt, o.expirat_dt,
       o.reg_n, o.reg_dt, o.rejected,
       o.abort_cause, o.oper_date as registrar_date, o.operday as oper_date
  from documents d
  inner join doc_types dt on dt.doc_type = d.doc_type
  inner join doc_status ds on ds.doc_status = d.doc_status
  inner join doc_keep_status ks on ks.keep_status = d.keep_status
  inner join orders o on o.doc_id = d.doc_id
  inner join order_descriptors od on od.order_desc_id = o.order_desc_id
  inner join order_codes oc on oc.order_type_id = od.order_type_id
